// Opens one window per argument LABEL=ADDRESS ("local:PATH" for a local page), titled
// "aclapp LABEL", 640 x 480, on the shell's configuration and permission table. It handles the
// application commands whose names begin with "torvi_" or "tts_" by answering {"handled": NAME};
// every other application command is left to the framework ("Command NAME not found").
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "deskview/app.hpp"
#include "embedded.hpp"
#include "manifest/app_context.hpp"

EMBEDDED_BUNDLE(aclapp_pages)

int main(int argc, char** argv) {
    std::vector<std::pair<std::string, deskview::WindowAddress>> windows;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto eq = arg.find('=');
        if (eq == std::string::npos || eq == 0) {
            std::fprintf(stderr, "usage: aclapp LABEL=ADDRESS...\n");
            return 2;
        }
        std::string address = arg.substr(eq + 1);
        windows.emplace_back(arg.substr(0, eq), address.starts_with("local:")
                                                    ? deskview::WindowAddress::local_page(address.substr(6))
                                                    : deskview::WindowAddress::web(address));
    }

    deskview::AppConfig config = to_app_config(build_app_context(AssetStore(embedded::aclapp_pages)));
    config.invoke_handler = [](deskview::Invoke& call) {
        const std::string& name = call.command();
        if (!name.starts_with("torvi_") && !name.starts_with("tts_")) return false;
        call.resolve(deskview::Json{{"handled", name}});
        return true;
    };
    config.setup = [windows](deskview::App& app) -> std::expected<void, std::string> {
        for (const auto& [label, address] : windows) {
            deskview::WindowOptions options;
            options.label = label;
            options.address = address;
            options.title = "aclapp " + label;
            options.inner_size = {640, 480};
            if (auto made = app.create_window(std::move(options)); !made) return std::unexpected(made.error());
        }
        return {};
    };
    deskview::App app(std::move(config));
    return app.run();
}
