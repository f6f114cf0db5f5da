#include "main/setup_shell.hpp"

#include <memory>

#include "deskview/native.hpp"
#include "deskview/url.hpp"
#include "main/boot_language.hpp"
#include "main/download_slot.hpp"
#include "main/offline_page.hpp"
#include "main/page_scripts.hpp"
#include "main/window_title.hpp"
#include "main/script_quote.hpp"
#include "signin/signin_switch.hpp"
#include "signin/signout_watch.hpp"
#include "signin/startup_handoff.hpp"

std::string main_window_script(std::string_view start, std::string_view boot_language, std::string_view page_scripts) {
    std::string script = "window.__TR_PANEL_URL=";
    script += quote_script_value(start);
    script += ";\nwindow.__TR_BOOT_LANG=";
    script += quote_script_value(boot_language);
    script += ";\n";
    script += page_scripts;
    return script;
}

bool is_web_address(std::string_view address) {
    if (address.starts_with("http")) return true;
    const auto parsed = deskview::url::parse(address);
    return parsed && (parsed->scheme == "https" || parsed->scheme == "http");
}

std::expected<deskview::WindowAddress, std::string> main_window_address(std::string_view address) {
    if (!is_web_address(address)) return deskview::WindowAddress::local_page("index.html");
    const auto parsed = deskview::url::parse(address);
    if (!parsed) return std::unexpected(std::string("invalid start address"));
    return deskview::WindowAddress::web(parsed->serialize());
}

std::expected<void, std::string> setup_shell(deskview::App& app, SetupEnv env) {
    // One download record for the whole run; one registered earlier stays.
    app.manage(std::make_shared<DownloadSlot>());

    // The shared sign-in may open the platform's session address instead; the script and the offline
    // page keep the start address.
    const auto address = main_window_address(startup_handoff(env.start));
    if (!address) return std::unexpected(address.error());

    const deskview::AppConfig& config = app.config();
    const std::string boot_language =
        read_boot_language(boot_language_keys(config.publisher, config.product_name, config.identifier),
                           query_registry_tool);

    deskview::WindowOptions options;
    options.label = "main";
    options.address = *address;
    options.title = env.title;
    options.inner_size = {1280, 800};
    options.min_inner_size = deskview::LogicalSize{480, 360};
    options.maximized = true;
    options.visible = true;
    options.file_drop = false;
    options.initialization_script = main_window_script(env.start, boot_language, page_script_text());
    auto window = app.create_window(std::move(options));
    if (!window) return std::unexpected(window.error());

    if (is_web_address(env.start)) {
        OfflinePageHook hook{window_title(), env.start};
        // A request that cannot be posted leaves the webview's own error page; nothing to report.
        deskview::with_webview(*window, [hook = std::move(hook)](WebKitWebView* webview) mutable {
            install_offline_page(std::move(hook), webview);
        });
    }

    if (shared_signin_enabled()) {
        if (auto watching = attach_signout_watch(*window, env.start); !watching) return watching;
    }
    return {};
}
