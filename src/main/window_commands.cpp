#include "main/window_commands.hpp"

#include <chrono>
#include <thread>

#include "deskview/invoke.hpp"
#include "main/window_rules.hpp"

namespace {

// The window manager applies leaving full screen and restoring some time after they are asked for,
// and a resize asked for before that is lost; so "size" lets them take effect (for a bounded time)
// first. This runs on a worker thread, never on the main loop.
template <class Done>
void settle(Done done) {
    using namespace std::chrono_literals;
    const auto until = std::chrono::steady_clock::now() + 1s;
    while (!done() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(10ms);
}

deskview::Result<void> run(WindowOp op, const deskview::Window& window, std::optional<double> width,
                           std::optional<double> height) {
    switch (op) {
        case WindowOp::size: {
            (void)window.set_fullscreen(false);
            (void)window.unmaximize();
            settle([&] { return !window.is_fullscreen().value_or(false) && !window.is_maximized().value_or(false); });
            const deskview::LogicalSize size = resize_size(width, height);
            auto sized = window.set_inner_size(size);
            if (sized) (void)window.center();
            return sized;
        }
        case WindowOp::close:
            return window.close();
        case WindowOp::front:
            (void)window.show();
            return window.set_focus();
        case WindowOp::framed:
            return window.set_decorations(true);
        case WindowOp::frameless:
            return window.set_decorations(false);
        case WindowOp::maximize:
            return window.maximize();
        case WindowOp::fullscreen:
            return window.set_fullscreen(true);
    }
    return {};
}

}  // namespace

void torvi_window_ctl(deskview::Invoke& call) {
    const auto op_name = call.arg_string("op");
    if (!op_name) return call.reject(op_name.error());
    const auto width = call.arg_opt_number("width");
    if (!width) return call.reject(width.error());
    const auto height = call.arg_opt_number("height");
    if (!height) return call.reject(height.error());

    const auto op = window_op(*op_name);
    if (!op) return call.reject("torvi_window_ctl: unknown op");
    const auto done = run(*op, call.window(), *width, *height);
    if (!done) return call.reject(done.error());
    call.resolve(nullptr);
}
