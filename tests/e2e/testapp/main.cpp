// The framework's test program: opens one window on a local page or a web address, with a small
// permission table and a few test commands:
//   test_echo    (sync)  logs "testapp: test_echo PAYLOAD" and answers the payload's "value"
//                        (or rejects with its "reject" text); raw bytes come back as an array
//                        of numbers
//   test_async   (async) answers {"value": ..., "main_thread": false, "title": T} from the worker
//                        pool, T being the calling window's title asked from there
//   test_clear   (async) clears all browsing data from the worker pool
//   test_length  (sync)  answers the length of "data": the raw bytes, or the string's bytes
//   test_open    (async) opens a second window {"label", "url"} from the worker pool; answers
//                        null or the framework's error
//   test_exit    (sync)  asks the app, from another thread, to exit with "code"
//   test_declined        allowed by the table, handled by nobody
//   test_announce (sync) announces a new document with a fresh token on the calling window's view,
//                        as the web process extension does when a document is made: the calling
//                        document keeps running but is the window's top document no more (as the
//                        document of another web process would be, whose late calls arrive after
//                        its successor was announced)
// Options: --url ADDRESS | --local PATH, --label LABEL, --trust HOST (repeatable; default localhost
// and 127.0.0.1; --trust-none for none), --emit NAME (emits {"n": i} natively every 100 ms),
// --init-script JS, --fail-setup TEXT (the setup step fails with TEXT), --size WxH, --min-size WxH,
// --maximized, --no-file-drop, --print-key (after setup: "testapp: invoke key KEY", for tests that
// post to the channel with the run's key themselves). After setup: "testapp: drop target on|off"
// (the webview's own).
// Loads are logged: "testapp: loaded URI", "testapp: load failed URI: MESSAGE"; the end of the
// loop: "testapp: exit CODE".
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "deskview/app.hpp"
#include "deskview/native.hpp"
#include "embedded.hpp"

EMBEDDED_BUNDLE(testapp_pages)

namespace {

struct Options {
    deskview::WindowAddress address = deskview::WindowAddress::local_page("index.html");
    std::string label = "main";
    std::vector<std::string> trusted{"localhost", "127.0.0.1"};
    std::string emit;
    std::string init_script;
    std::string fail_setup;
    std::optional<deskview::LogicalSize> size;
    std::optional<deskview::LogicalSize> min_size;
    bool maximized = false;
    bool file_drop = true;
    bool print_key = false;
};

std::optional<deskview::LogicalSize> parse_size(const std::string& text) {
    double width = 0, height = 0;
    if (std::sscanf(text.c_str(), "%lfx%lf", &width, &height) != 2) return std::nullopt;
    return deskview::LogicalSize{width, height};
}

Options parse_options(int argc, char** argv) {
    Options options;
    bool trust_given = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "testapp: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--url") options.address = deskview::WindowAddress::web(next());
        else if (arg == "--local") options.address = deskview::WindowAddress::local_page(next());
        else if (arg == "--label") options.label = next();
        else if (arg == "--trust") {
            if (!trust_given) options.trusted.clear();
            trust_given = true;
            options.trusted.push_back(next());
        } else if (arg == "--trust-none") {
            trust_given = true;
            options.trusted.clear();
        } else if (arg == "--emit") options.emit = next();
        else if (arg == "--init-script") options.init_script = next();
        else if (arg == "--fail-setup") options.fail_setup = next();
        else if (arg == "--size") options.size = parse_size(next());
        else if (arg == "--min-size") options.min_size = parse_size(next());
        else if (arg == "--maximized") options.maximized = true;
        else if (arg == "--no-file-drop") options.file_drop = false;
        else if (arg == "--print-key") options.print_key = true;
        else {
            std::fprintf(stderr, "testapp: unknown option %s\n", arg.c_str());
            std::exit(2);
        }
    }
    return options;
}

std::string read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

template <class T>
T must(std::expected<T, std::string> value) {
    if (!value) {
        std::fprintf(stderr, "testapp: %s\n", value.error().c_str());
        std::exit(2);
    }
    return std::move(*value);
}

deskview::Acl permission_table() {
    using namespace deskview;
    std::vector<GlobPattern> windows{must(GlobPattern::compile("main")), must(GlobPattern::compile("test-*"))};
    std::vector<AllowedCommand> entries;
    entries.push_back({ExecutionContext{true, std::nullopt}, windows, {}, std::nullopt});
    for (const char* remote : {"https://localhost:8443", "https://127.0.0.1:8443"})
        entries.push_back({ExecutionContext{false, must(UrlPattern::compile(remote))}, windows, {}, std::nullopt});
    Acl acl;
    for (const char* key : {"test_echo", "test_async", "test_length", "test_open", "test_exit", "test_clear", "test_declined", "test_announce", "plugin:event|listen",
                            "plugin:event|unlisten", "plugin:event|emit", "plugin:event|emit_to", "plugin:nothing|here",
                            "plugin:menu|create_default", "plugin:menu|set_as_app_menu"})
        acl.allowed[key] = entries;
    return acl;
}

bool handle(deskview::Invoke& call) {
    const std::string& name = call.command();
    if (name == "test_echo") {
        std::fprintf(stderr, "testapp: test_echo %s\n", call.is_raw() ? "(bytes)" : call.json().dump().c_str());
        if (call.is_raw()) {
            call.resolve(deskview::Json(call.bytes()));
            return true;
        }
        if (auto reject = call.arg_opt_string("reject"); reject && *reject) {
            call.reject(**reject);
            return true;
        }
        auto value = call.arg_json("value");
        if (!value) call.reject(value.error());
        else call.resolve(*value);
        return true;
    }
    if (name == "test_async") {
        deskview::App& app = call.app();
        app.spawn([&app, call = std::move(call)]() mutable {
            deskview::Json answer = {{"value", call.json().value("value", deskview::Json())},
                                     {"main_thread", app.on_main_thread()},
                                     {"title", call.window().title().value_or("(no window)")}};
            call.resolve(std::move(answer));
        });
        return true;
    }
    if (name == "test_clear") {
        call.app().spawn([call = std::move(call)]() mutable {
            auto cleared = call.window().clear_all_browsing_data();
            if (cleared)
                call.resolve(nullptr);
            else
                call.reject(cleared.error());
        });
        return true;
    }
    if (name == "test_open") {
        call.app().spawn([call = std::move(call)]() mutable {
            auto label = call.arg_string("label");
            auto url = call.arg_string("url");
            if (!label || !url) return call.reject(!label ? label.error() : url.error());
            deskview::WindowOptions window;
            window.label = *label;
            window.address = deskview::WindowAddress::web(*url);
            window.title = "deskview testapp " + *label;
            auto created = call.app().create_window(window);
            if (created)
                call.resolve(nullptr);
            else
                call.reject(created.error());
        });
        return true;
    }
    if (name == "test_exit") {
        auto code = call.arg_u64("code");
        if (!code) {
            call.reject(code.error());
            return true;
        }
        deskview::App& app = call.app();
        call.resolve(nullptr);
        std::thread([&app, code = static_cast<int>(*code)] { app.exit(code); }).detach();
        return true;
    }
    if (name == "test_announce") {
        deskview::with_webview(call.window(), [](WebKitWebView* view) {
            // The extension's message (deskview/src/web_process_messages.hpp) with a token no document has.
            WebKitUserMessage* message = webkit_user_message_new("deskview-document", g_variant_new_string("announced-by-testapp"));
            g_object_ref_sink(message);
            gboolean handled = FALSE;
            g_signal_emit_by_name(view, "user-message-received", message, &handled);
            g_object_unref(message);
        });
        call.resolve(nullptr);
        return true;
    }
    if (name == "test_length") {
        if (call.is_raw()) {
            call.resolve(call.bytes().size());
            return true;
        }
        auto data = call.arg_string("data");
        if (!data) call.reject(data.error());
        else call.resolve(data->size());
        return true;
    }
    return false;
}

// A 16 x 16 window icon: a red square on blue.
const std::vector<std::uint8_t>& icon_pixels() {
    static const std::vector<std::uint8_t> pixels = [] {
        std::vector<std::uint8_t> rgba;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const bool inner = x >= 4 && x < 12 && y >= 4 && y < 12;
                rgba.insert(rgba.end(), {std::uint8_t(inner ? 255 : 0), 0, std::uint8_t(inner ? 0 : 255), 255});
            }
        return rgba;
    }();
    return pixels;
}

void log_loads(deskview::App& app, const std::string& label) {
    auto window = app.get_window(label);
    if (!window) return;
    deskview::with_webview(*window, [](WebKitWebView* view) {
        g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* v, WebKitLoadEvent event, gpointer) {
                             if (event == WEBKIT_LOAD_FINISHED)
                                 std::fprintf(stderr, "testapp: loaded %s\n", webkit_web_view_get_uri(v));
                         }),
                         nullptr);
        g_signal_connect(view, "load-failed",
                         G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer) -> gboolean {
                             std::fprintf(stderr, "testapp: load failed %s: %s\n", uri, error->message);
                             return FALSE;
                         }),
                         nullptr);
    });
}

}  // namespace

int main(int argc, char** argv) {
    setvbuf(stderr, nullptr, _IOLBF, 0);
    Options options = parse_options(argc, argv);

    deskview::AppConfig config;
    config.identifier = "ir.deskview.testapp";
    config.product_name = "deskview testapp";
    config.version = "1.0.0";
    config.assets = [](std::string_view path) -> std::optional<std::vector<std::uint8_t>> {
        while (path.starts_with('/')) path.remove_prefix(1);
        const embedded::File* file = embedded::testapp_pages.find(path);
        if (!file) return std::nullopt;
        return std::vector<std::uint8_t>(file->data, file->data + file->size);
    };
    config.default_window_icon = deskview::Icon{16, 16, icon_pixels().data()};
    config.permissions = permission_table();
    config.trusted_hosts = options.trusted;
    config.trusted_cert_pem = read_file(TESTAPP_CERT);
    config.invoke_handler = handle;
    config.setup = [&options](deskview::App& app) -> std::expected<void, std::string> {
        if (!options.fail_setup.empty()) return std::unexpected(options.fail_setup);
        deskview::WindowOptions window;
        window.label = options.label;
        window.address = options.address;
        window.title = "deskview testapp";
        window.initialization_script = options.init_script;
        if (options.size) window.inner_size = *options.size;
        window.min_inner_size = options.min_size;
        window.maximized = options.maximized;
        window.file_drop = options.file_drop;
        auto created = app.create_window(window);
        if (!created) return std::unexpected(created.error());
        log_loads(app, options.label);
        deskview::with_webview(*created, [](WebKitWebView* view) {
            const bool target = gtk_drag_dest_get_target_list(GTK_WIDGET(view)) != nullptr;
            std::fprintf(stderr, "testapp: drop target %s\n", target ? "on" : "off");
        });
        created->on_focus_gained([] { std::fprintf(stderr, "testapp: focus gained\n"); });
        if (options.print_key) std::fprintf(stderr, "testapp: invoke key %s\n", app.invoke_key().c_str());
        std::fprintf(stderr, "testapp: ready\n");
        return {};
    };

    deskview::App app(std::move(config));
    std::atomic<bool> done{false};
    std::thread emitter;
    if (!options.emit.empty()) {
        emitter = std::thread([&] {
            for (int n = 1; !done; ++n) {
                app.emit(options.emit, deskview::Json{{"n", n}});
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
    }
    int code = app.run();
    done = true;
    if (emitter.joinable()) emitter.join();
    std::fprintf(stderr, "testapp: exit %d\n", code);
    return code;
}
