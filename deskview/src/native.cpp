/*
 * Runs fn at once on the main thread; elsewhere it posts a task that finds the window again by
 * label, as it may have closed meanwhile. There true means queued, not run.
 */
#include "deskview/native.hpp"

#include "app_impl.hpp"

namespace deskview {

bool with_webview(const Window& window, std::function<void(WebKitWebView*)> fn) {
    detail::AppImpl& impl = window.app().impl();
    if (impl.on_main_thread()) {
        detail::WindowHost* host = impl.find_window(window.label());
        if (!host) return false;
        fn(host->view());
        return true;
    }
    if (!impl.window_exists(window.label())) return false;
    return impl.main_queue.post([&impl, label = window.label(), fn = std::move(fn)] {
        if (detail::WindowHost* host = impl.find_window(label)) fn(host->view());
    });
}

}  // namespace deskview
