// The framework side of the IPC benchmark: one deskview window on an address, with the commands
// "bench_noop" and "bench_done" allowed for https://localhost:8443, and beside the framework's channel
// a bare WebKitGTK script message handler "bare" on the same webview, which answers null.
// - N = 0: the page sends blocks of calls to either side in turn (one call after another within a
//   block); "bench_done" prints the median round trip of each, the gap between consecutive arrivals of
//   one kind, as "ipc_median_us VALUE" (the framework: page API, web process checks, permission check,
//   dispatch) and "bare_median_us VALUE", and exits. Both sides run in the same processes at the same
//   time, so what the machine does to one run moves both alike.
// - N > 0: after N + 1 "bench_noop" calls it prints how much the process's resident memory grew from
//   the second call to the last as "rss_growth_kib VALUE" (the page may send other messages in
//   between, such as forged calls), and exits.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "arrival_gaps.hpp"
#include "deskview/app.hpp"
#include "deskview/native.hpp"

namespace {

// The process's resident memory in KiB, from /proc/self/status.
long resident_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6);
    return -1;
}

std::string read_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

deskview::Acl permission_table() {
    using namespace deskview;
    auto label = GlobPattern::compile("main");
    auto remote = UrlPattern::compile("https://localhost:8443");
    if (!label || !remote) {
        std::fprintf(stderr, "deskview_ipc: bad permission pattern\n");
        std::exit(2);
    }
    Acl acl;
    for (const char* command : {"bench_noop", "bench_done"})
        acl.allowed[command] = {{ExecutionContext{false, *remote}, {*label}, {}, std::nullopt}};
    return acl;
}

constexpr int framework_kind = 0;
constexpr int bare_kind = 1;

gboolean on_bare_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
    static_cast<bench::InterleavedGaps*>(data)->arrive(bare_kind);
    JSCValue* answer = jsc_value_new_null(jsc_value_get_context(value));
    webkit_script_message_reply_return_value(reply, answer);
    g_object_unref(answer);
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: deskview_ipc CERT.pem N ADDRESS\n");
        return 2;
    }
    const long count = std::atol(argv[2]);
    const std::string address = argv[3];
    long arrivals = 0;
    long second_rss = 0;
    bench::InterleavedGaps gaps;

    deskview::AppConfig config;
    config.identifier = "ir.deskview.bench";
    config.product_name = "deskview bench";
    config.version = "1.0.0";
    config.permissions = permission_table();
    config.trusted_hosts = {"localhost", "127.0.0.1"};
    config.trusted_cert_pem = read_file(argv[1]);
    config.invoke_handler = [&](deskview::Invoke& call) {
        if (call.command() == "bench_done") {
            std::printf("ipc_median_us %.2f\nbare_median_us %.2f\n", gaps.median(framework_kind), gaps.median(bare_kind));
            std::fflush(stdout);
            call.resolve(nullptr);
            call.app().exit(0);
            return true;
        }
        if (call.command() != "bench_noop") return false;
        gaps.arrive(framework_kind);
        if (++arrivals == 2) second_rss = resident_kib();
        call.resolve(nullptr);
        if (count > 0 && arrivals == count + 1) {
            std::printf("rss_growth_kib %ld\n", resident_kib() - second_rss);
            std::fflush(stdout);
            call.app().exit(0);
        }
        return true;
    };
    config.setup = [&](deskview::App& app) -> std::expected<void, std::string> {
        deskview::WindowOptions window;
        window.label = "main";
        window.address = deskview::WindowAddress::web(address);
        window.title = "deskview bench";
        auto created = app.create_window(window);
        if (!created) return std::unexpected(created.error());
        // Runs inline on the main thread, before the page can post anything.
        deskview::with_webview(*created, [&gaps](WebKitWebView* view) {
            WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(view);
            webkit_user_content_manager_register_script_message_handler_with_reply(manager, "bare", nullptr);
            g_signal_connect(manager, "script-message-with-reply-received::bare", G_CALLBACK(on_bare_message), &gaps);
        });
        return {};
    };
    deskview::App app(std::move(config));
    return app.run();
}
