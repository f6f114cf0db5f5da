// Window operations: each runs on the main thread against the window's host (app_impl.hpp).
#include "deskview/window.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "app_impl.hpp"

namespace deskview {

namespace {

using detail::WindowHost;
using detail::window_in_state;

template <class T, class Op>
Result<T> on_host(const Window& window, Op op) {
    return detail::with_host<T>(window.app(), window.label(), op);
}

template <class Op>
Result<void> act(const Window& window, Op op) {
    return on_host<void>(window, [&](WindowHost& host) -> Result<void> {
        op(host);
        return {};
    });
}

// The window with its frame on the screen; before the window has a GdkWindow, the position and
// size GTK keeps for it stand in.
GdkRectangle outer_frame(WindowHost& host) {
    GdkRectangle frame{};
    if (GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(host.window()))) {
        gdk_window_get_frame_extents(gdk, &frame);
        return frame;
    }
    gtk_window_get_position(host.window(), &frame.x, &frame.y);
    gtk_window_get_size(host.window(), &frame.width, &frame.height);
    return frame;
}

}  // namespace

Result<std::string> Window::url() const {
    return on_host<std::string>(*this, [](WindowHost& host) -> Result<std::string> { return host.current_url(); });
}

Result<void> Window::navigate(const std::string& address) const {
    return act(*this, [&](WindowHost& host) { webkit_web_view_load_uri(host.view(), address.c_str()); });
}

Result<void> Window::show() const {
    return act(*this, [](WindowHost& host) { gtk_widget_show(GTK_WIDGET(host.window())); });
}

Result<void> Window::hide() const {
    return act(*this, [](WindowHost& host) { gtk_widget_hide(GTK_WIDGET(host.window())); });
}

Result<void> Window::close() const {
    return act(*this, [](WindowHost& host) { gtk_window_close(host.window()); });
}

Result<void> Window::set_focus() const {
    return act(*this, [](WindowHost& host) { gtk_window_present(host.window()); });
}

Result<void> Window::maximize() const {
    return act(*this, [](WindowHost& host) { gtk_window_maximize(host.window()); });
}

Result<void> Window::unmaximize() const {
    return act(*this, [](WindowHost& host) { gtk_window_unmaximize(host.window()); });
}

Result<void> Window::toggle_maximize() const {
    return act(*this, [](WindowHost& host) {
        if (gtk_window_is_maximized(host.window()))
            gtk_window_unmaximize(host.window());
        else
            gtk_window_maximize(host.window());
    });
}

Result<void> Window::set_fullscreen(bool on) const {
    return act(*this, [on](WindowHost& host) {
        if (on)
            gtk_window_fullscreen(host.window());
        else
            gtk_window_unfullscreen(host.window());
    });
}

Result<void> Window::set_decorations(bool on) const {
    return act(*this, [on](WindowHost& host) { gtk_window_set_decorated(host.window(), on); });
}

Result<void> Window::set_inner_size(LogicalSize size) const {
    return act(*this, [size](WindowHost& host) {
        host.request_size(static_cast<int>(size.width), static_cast<int>(size.height));
    });
}

Result<void> Window::set_title(const std::string& title) const {
    return act(*this, [&](WindowHost& host) { gtk_window_set_title(host.window(), title.c_str()); });
}

Result<void> Window::center() const {
    return act(*this, [](WindowHost& host) {
        GtkWindow* window = host.window();
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
        GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
        GdkMonitor* monitor = gdk ? gdk_display_get_monitor_at_window(display, gdk) : gdk_display_get_primary_monitor(display);
        if (!monitor) monitor = gdk_display_get_monitor(display, 0);
        if (!monitor) return;
        GdkRectangle area;
        gdk_monitor_get_workarea(monitor, &area);
        // The window's place is that of its frame: centre the content size (the one just asked for,
        // when a resize is pending) plus what the frame adds around the content now.
        int width = 0, height = 0;
        host.content_size(width, height);
        if (gdk) {
            GdkRectangle frame;
            gdk_window_get_frame_extents(gdk, &frame);
            int content_width = 0, content_height = 0;
            gdk_window_get_geometry(gdk, nullptr, nullptr, &content_width, &content_height);
            width += std::max(0, frame.width - content_width);
            height += std::max(0, frame.height - content_height);
        }
        gtk_window_move(window, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
    });
}

Result<std::string> Window::title() const {
    return on_host<std::string>(*this, [](WindowHost& host) -> Result<std::string> {
        const char* title = gtk_window_get_title(host.window());
        return std::string(title ? title : "");
    });
}

Result<bool> Window::is_maximized() const {
    return on_host<bool>(*this, [](WindowHost& host) -> Result<bool> { return gtk_window_is_maximized(host.window()) != 0; });
}

Result<bool> Window::is_fullscreen() const {
    return on_host<bool>(*this, [](WindowHost& host) -> Result<bool> {
        return window_in_state(host.window(), GDK_WINDOW_STATE_FULLSCREEN);
    });
}

Result<bool> Window::is_focused() const {
    return on_host<bool>(*this, [](WindowHost& host) -> Result<bool> { return gtk_window_is_active(host.window()) != 0; });
}

Result<bool> Window::is_visible() const {
    return on_host<bool>(*this, [](WindowHost& host) -> Result<bool> {
        return gtk_widget_get_visible(GTK_WIDGET(host.window())) != 0;
    });
}

Result<bool> Window::is_decorated() const {
    return on_host<bool>(*this, [](WindowHost& host) -> Result<bool> { return gtk_window_get_decorated(host.window()) != 0; });
}

Result<bool> Window::is_minimized() const {
    return on_host<bool>(*this, [](WindowHost& host) -> Result<bool> {
        return window_in_state(host.window(), GDK_WINDOW_STATE_ICONIFIED);
    });
}

Result<bool> Window::is_resizable() const {
    return on_host<bool>(*this, [](WindowHost& host) -> Result<bool> { return gtk_window_get_resizable(host.window()) != 0; });
}

Result<LogicalSize> Window::inner_size() const {
    return on_host<LogicalSize>(*this, [](WindowHost& host) -> Result<LogicalSize> {
        GtkAllocation allocation;
        gtk_widget_get_allocation(GTK_WIDGET(host.view()), &allocation);
        if (!gtk_widget_get_realized(GTK_WIDGET(host.view()))) {
            int width = 0, height = 0;
            gtk_window_get_size(host.window(), &width, &height);
            return LogicalSize{double(width), double(height - host.menu_bar_height())};
        }
        return LogicalSize{double(allocation.width), double(allocation.height)};
    });
}

Result<LogicalSize> Window::outer_size() const {
    return on_host<LogicalSize>(*this, [](WindowHost& host) -> Result<LogicalSize> {
        const GdkRectangle frame = outer_frame(host);
        return LogicalSize{double(frame.width), double(frame.height)};
    });
}

Result<LogicalPosition> Window::inner_position() const {
    return on_host<LogicalPosition>(*this, [](WindowHost& host) -> Result<LogicalPosition> {
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(host.window()));
        int x = 0, y = 0;
        if (gdk)
            gdk_window_get_origin(gdk, &x, &y);
        else
            gtk_window_get_position(host.window(), &x, &y);
        return LogicalPosition{double(x), double(y)};
    });
}

Result<LogicalPosition> Window::outer_position() const {
    return on_host<LogicalPosition>(*this, [](WindowHost& host) -> Result<LogicalPosition> {
        const GdkRectangle frame = outer_frame(host);
        return LogicalPosition{double(frame.x), double(frame.y)};
    });
}

Result<double> Window::scale_factor() const {
    return on_host<double>(*this, [](WindowHost& host) -> Result<double> {
        return double(gtk_widget_get_scale_factor(GTK_WIDGET(host.window())));
    });
}

namespace {

struct ClearWait {
    std::mutex mutex;
    std::condition_variable done_changed;
    bool done = false;
};

}  // namespace

Result<void> Window::clear_all_browsing_data() const {
    detail::AppImpl& impl = app().impl();
    // The caller on another thread waits until the data is gone; on the main thread it cannot wait.
    auto wait = impl.on_main_thread() ? nullptr : std::make_shared<ClearWait>();
    auto started = act(*this, [&impl, wait](WindowHost&) {
        auto* keep = wait ? new std::shared_ptr<ClearWait>(wait) : nullptr;
        webkit_website_data_manager_clear(
            impl.context().data_manager(), WEBKIT_WEBSITE_DATA_ALL, 0, nullptr,
            [](GObject* manager, GAsyncResult* result, gpointer data) {
                webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result, nullptr);
                auto* waiting = static_cast<std::shared_ptr<ClearWait>*>(data);
                if (!waiting) return;
                {
                    std::lock_guard lock((*waiting)->mutex);
                    (*waiting)->done = true;
                }
                (*waiting)->done_changed.notify_all();
                delete waiting;
            },
            keep);
    });
    if (!started || !wait) return started;
    std::unique_lock lock(wait->mutex);
    if (!wait->done_changed.wait_for(lock, std::chrono::seconds(30), [&] { return wait->done; }))
        return std::unexpected(std::string("clearing the browsing data did not finish"));
    return {};
}

Result<void> Window::on_focus_gained(std::function<void()> fn) const {
    return act(*this, [&](WindowHost& host) { host.add_focus_listener(std::move(fn)); });
}

}  // namespace deskview
