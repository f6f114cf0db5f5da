// The "window" group: queries of a window's state, and the title-bar double-click. Every command
// takes an optional "label" (the window to ask about; the calling window when absent). Sizes and
// positions are physical pixels: the logical values times the window's scale factor.
#include "native_window.hpp"
#include "window_host.hpp"

namespace deskview::detail {
namespace {

using Answer = std::expected<Json, std::string>;

template <class F>
void on_window(Invoke& call, F query) {
    auto window = target_window(call);
    if (!window) return call.reject(window.error());
    answer(call, Answer(query(*window)));
}

// A Window query answered as it is.
template <class T>
void plain(Invoke& call, Result<T> (Window::*query)() const) {
    on_window(call, [&](const Window& w) -> Answer { return transform((w.*query)(), [](T v) { return Json(v); }); });
}

template <class T, class Make>
void scaled(Invoke& call, Result<T> (Window::*query)() const, Make make) {
    on_window(call, [&](const Window& w) -> Answer {
        auto scale = w.scale_factor();
        if (!scale) return std::unexpected(scale.error());
        return transform((w.*query)(), [&](const T& v) { return make(v, *scale); });
    });
}

template <class F>
void native(Invoke& call, F fn) {
    answer_native(call, [&](WebKitWebView*, GtkWindow* top) { return Json(fn(top)); });
}

Json size_json(const LogicalSize& s, double scale) { return physical_size(s.width, s.height, scale); }
Json position_json(const LogicalPosition& p, double scale) { return physical_position(p.x, p.y, scale); }

Json monitor_json(GdkMonitor* monitor) {
    if (!monitor) return nullptr;
    GdkRectangle area{}, work{};
    gdk_monitor_get_geometry(monitor, &area);
    gdk_monitor_get_workarea(monitor, &work);
    const double scale = gdk_monitor_get_scale_factor(monitor);
    const char* model = gdk_monitor_get_model(monitor);
    return Json{
        {"name", model ? Json(model) : Json(nullptr)},
        {"size", physical_size(area.width, area.height, scale)},
        {"position", physical_position(area.x, area.y, scale)},
        {"workArea",
         {{"position", physical_position(work.x, work.y, scale)}, {"size", physical_size(work.width, work.height, scale)}}},
        {"scaleFactor", scale},
    };
}

GdkDisplay* display_of(GtkWindow* top) { return gtk_widget_get_display(GTK_WIDGET(top)); }

void get_all_windows(Invoke& call) {
    Json labels = Json::array();
    for (const auto& window : call.app().windows()) labels.push_back(window.label());
    call.resolve(std::move(labels));
}

void current_monitor(Invoke& call) {
    native(call, [](GtkWindow* top) {
        GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(top));
        return gdk ? monitor_json(gdk_display_get_monitor_at_window(display_of(top), gdk)) : Json(nullptr);
    });
}

void primary_monitor(Invoke& call) {
    native(call, [](GtkWindow* top) { return monitor_json(gdk_display_get_primary_monitor(display_of(top))); });
}

void available_monitors(Invoke& call) {
    native(call, [](GtkWindow* top) {
        GdkDisplay* display = display_of(top);
        Json list = Json::array();
        for (int i = 0; i < gdk_display_get_n_monitors(display); ++i)
            list.push_back(monitor_json(gdk_display_get_monitor(display, i)));
        return list;
    });
}

// The monitor holding the physical point {x, y}, or null.
void monitor_from_point(Invoke& call) {
    auto x = call.arg_number("x");
    auto y = call.arg_number("y");
    if (!x) return call.reject(x.error());
    if (!y) return call.reject(y.error());
    native(call, [&](GtkWindow* top) {
        GdkDisplay* display = display_of(top);
        for (int i = 0; i < gdk_display_get_n_monitors(display); ++i) {
            GdkMonitor* monitor = gdk_display_get_monitor(display, i);
            GdkRectangle area{};
            gdk_monitor_get_geometry(monitor, &area);
            const double scale = gdk_monitor_get_scale_factor(monitor);
            if (*x >= area.x * scale && *x < (area.x + area.width) * scale && *y >= area.y * scale &&
                *y < (area.y + area.height) * scale)
                return monitor_json(monitor);
        }
        return Json(nullptr);
    });
}

void cursor_position(Invoke& call) {
    native(call, [](GtkWindow* top) {
        GdkSeat* seat = gdk_display_get_default_seat(display_of(top));
        GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
        int x = 0, y = 0;
        if (pointer) gdk_device_get_position(pointer, nullptr, &x, &y);
        return physical_position(x, y, gtk_widget_get_scale_factor(GTK_WIDGET(top)));
    });
}

void theme(Invoke& call) {
    native(call, [](GtkWindow* top) {
        GtkSettings* settings = gtk_settings_get_for_screen(gtk_widget_get_screen(GTK_WIDGET(top)));
        gboolean prefer_dark = FALSE;
        gchar* name = nullptr;
        g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name, nullptr);
        bool dark = prefer_dark || (name && g_str_has_suffix(name, "-dark"));
        g_free(name);
        return Json(dark ? "dark" : "light");
    });
}

// Maximizing needs a resizable window; a title-bar double-click on a fixed-size one does nothing.
void internal_toggle_maximize(Invoke& call) {
    on_window(call, [](const Window& w) -> Answer {
        auto resizable = w.is_resizable();
        if (!resizable) return std::unexpected(resizable.error());
        if (*resizable) {
            if (auto done = w.toggle_maximize(); !done) return std::unexpected(done.error());
        }
        return nullptr;
    });
}

// Notions of other platforms: a Linux window has no activity or scene.
void no_such_notion(Invoke& call) {
    on_window(call, [](const Window&) -> Answer { return nullptr; });
}

const CommandTable commands{
    {"activity_name", no_such_notion},
    {"available_monitors", available_monitors},
    {"current_monitor", current_monitor},
    {"cursor_position", cursor_position},
    {"get_all_windows", get_all_windows},
    {"inner_position", [](Invoke& c) { scaled(c, &Window::inner_position, position_json); }},
    {"inner_size", [](Invoke& c) { scaled(c, &Window::inner_size, size_json); }},
    {"internal_toggle_maximize", internal_toggle_maximize},
    {"is_always_on_top", [](Invoke& c) { native(c, [](GtkWindow* t) { return window_in_state(t, GDK_WINDOW_STATE_ABOVE); }); }},
    {"is_closable", [](Invoke& c) { native(c, [](GtkWindow* t) { return bool(gtk_window_get_deletable(t)); }); }},
    {"is_decorated", [](Invoke& c) { plain(c, &Window::is_decorated); }},
    {"is_enabled", [](Invoke& c) { native(c, [](GtkWindow* t) { return bool(gtk_widget_get_sensitive(GTK_WIDGET(t))); }); }},
    {"is_focused", [](Invoke& c) { plain(c, &Window::is_focused); }},
    {"is_fullscreen", [](Invoke& c) { plain(c, &Window::is_fullscreen); }},
    {"is_maximizable", [](Invoke& c) { plain(c, &Window::is_resizable); }},
    {"is_maximized", [](Invoke& c) { plain(c, &Window::is_maximized); }},
    {"is_minimizable", [](Invoke& c) { native(c, [](GtkWindow*) { return true; }); }},
    {"is_minimized", [](Invoke& c) { plain(c, &Window::is_minimized); }},
    {"is_resizable", [](Invoke& c) { plain(c, &Window::is_resizable); }},
    {"is_visible", [](Invoke& c) { plain(c, &Window::is_visible); }},
    {"monitor_from_point", monitor_from_point},
    {"outer_position", [](Invoke& c) { scaled(c, &Window::outer_position, position_json); }},
    {"outer_size", [](Invoke& c) { scaled(c, &Window::outer_size, size_json); }},
    {"primary_monitor", primary_monitor},
    {"scale_factor", [](Invoke& c) { plain(c, &Window::scale_factor); }},
    {"scene_identifier", no_such_notion},
    {"theme", theme},
    {"title", [](Invoke& c) { plain(c, &Window::title); }},
};

}  // namespace

void register_window_plugin(PluginRegistry& registry) { registry.add("window", table_handler(commands)); }

}  // namespace deskview::detail
