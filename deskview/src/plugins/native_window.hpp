// The GTK side of a window for the window and webview groups, reached through its webview.
// Main thread only (the groups run there).
#pragma once
#include <gtk/gtk.h>

#include <cmath>
#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "deskview/json.hpp"
#include "deskview/native.hpp"
#include "plugin_support.hpp"

namespace deskview::detail {

// Runs fn with the window's webview and its toplevel GtkWindow; an error when the window is gone.
template <class T>
std::expected<T, std::string> with_native(const Window& window, std::function<T(WebKitWebView*, GtkWindow*)> fn) {
    std::optional<T> out;
    bool found = with_webview(window, [&](WebKitWebView* view) {
        GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
        if (GTK_IS_WINDOW(top)) out = fn(view, GTK_WINDOW(top));
    });
    if (!found || !out) return std::unexpected("window " + window.label() + " not found");
    return std::move(*out);
}

// Answers the call with fn(view, top) for the window that its "label" names (the calling one when absent).
template <class F>
void answer_native(Invoke& call, F fn) {
    auto window = target_window(call);
    if (!window) return call.reject(window.error());
    answer(call, with_native<Json>(*window, fn));
}

inline Json physical_size(double width, double height, double scale) {
    return Json{{"width", std::lround(width * scale)}, {"height", std::lround(height * scale)}};
}

inline Json physical_position(double x, double y, double scale) {
    return Json{{"x", std::lround(x * scale)}, {"y", std::lround(y * scale)}};
}

}  // namespace deskview::detail
