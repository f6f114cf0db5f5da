#include "signin/signout_watch.hpp"

#include <chrono>
#include <system_error>
#include <thread>

#include "deskview/url.hpp"
#include "shared_signin/shared_dir.hpp"
#include "shared_signin/stamp.hpp"
#include "signin/last_seen.hpp"
#include "signin/signin_log.hpp"

bool check_signed_out_elsewhere(const WatchedWindow& window, std::string_view start) {
    const std::int64_t stamp = shared_signin::read_signed_out_at(shared_signin::signin_dir());
    if (stamp > last_seen_signed_out_at.load()) {
        last_seen_signed_out_at.exchange(stamp);
        signin_log("signed out elsewhere: clearing this app's cookies and showing the sign-in wall");
        window.clear_browsing_data();
        if (const auto address = deskview::url::parse(start)) return window.navigate(address->serialize());
    }
    return window.answers();
}

bool check_signed_out_elsewhere(const SignoutWatch& watch) {
    const deskview::Window& main = watch.window;
    const WatchedWindow window{
        [&] { (void)main.clear_all_browsing_data(); },
        [&](const std::string& address) { return main.navigate(address).has_value(); },
        [&] { return main.url().has_value(); },
    };
    return check_signed_out_elsewhere(window, watch.start);
}

void signout_focus_handler(const SignoutWatch& watch) {
    (void)check_signed_out_elsewhere(watch);
}

void signout_watcher(SignoutWatch watch) {
    do {
        std::this_thread::sleep_for(std::chrono::seconds(1) + std::chrono::nanoseconds(500'000'000));
    } while (check_signed_out_elsewhere(watch));
}

std::expected<void, std::string> attach_signout_watch(const deskview::Window& main, std::string_view start) {
    (void)main.on_focus_gained([watch = SignoutWatch{main, std::string(start)}] { signout_focus_handler(watch); });
    try {
        std::thread(signout_watcher, SignoutWatch{main, std::string(start)}).detach();
    } catch (const std::system_error& error) {
        return std::unexpected(std::string("failed to spawn the sign-out watcher thread: ") + error.what());
    }
    return {};
}
