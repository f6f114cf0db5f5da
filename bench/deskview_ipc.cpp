// The framework side of the IPC benchmark: one deskview window on an address, with the command
// "bench_noop" allowed for https://localhost:8443. The command records when each call arrives and
// answers null; after N + 1 calls it prints the median gap between consecutive arrivals (one full
// round trip through the page API, the invoke key and permission checks and the dispatch, when the page
// sends them one after another) as "ipc_median_us VALUE", and how much the process's resident memory
// grew from the second call to the last as "rss_growth_kib VALUE" (the page may send other messages
// in between, such as forged calls), and exits.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "arrival_gaps.hpp"
#include "deskview/app.hpp"

namespace {

using bench::Clock;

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
    acl.allowed["bench_noop"] = {{ExecutionContext{false, *remote}, {*label}, {}, std::nullopt}};
    return acl;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: deskview_ipc CERT.pem N ADDRESS\n");
        return 2;
    }
    const long count = std::atol(argv[2]);
    const std::string address = argv[3];
    std::vector<Clock::time_point> arrivals;
    arrivals.reserve(count + 1);
    long second_rss = 0;

    deskview::AppConfig config;
    config.identifier = "ir.deskview.bench";
    config.product_name = "deskview bench";
    config.version = "1.0.0";
    config.permissions = permission_table();
    config.trusted_hosts = {"localhost", "127.0.0.1"};
    config.trusted_cert_pem = read_file(argv[1]);
    config.invoke_handler = [&](deskview::Invoke& call) {
        if (call.command() != "bench_noop") return false;
        arrivals.push_back(Clock::now());
        if (arrivals.size() == 2) second_rss = resident_kib();
        call.resolve(nullptr);
        if (static_cast<long>(arrivals.size()) == count + 1) {
            bench::print_median_gap(arrivals);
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
        return {};
    };
    deskview::App app(std::move(config));
    return app.run();
}
