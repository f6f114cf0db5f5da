// The "webview" group. Each window holds one webview under the window's own label; commands take
// an optional "label" (the webview; the calling one when absent).
#include "native_window.hpp"

namespace deskview::detail {
namespace {

void get_all_webviews(Invoke& call) {
    Json list = Json::array();
    for (const auto& window : call.app().windows())
        list.push_back(Json{{"label", window.label()}, {"windowLabel", window.label()}});
    call.resolve(std::move(list));
}

// The webview's place inside its window.
void webview_position(Invoke& call) {
    answer_native(call, [](WebKitWebView* view, GtkWindow* top) {
        int x = 0, y = 0;
        gtk_widget_translate_coordinates(GTK_WIDGET(view), GTK_WIDGET(top), 0, 0, &x, &y);
        return physical_position(x, y, gtk_widget_get_scale_factor(GTK_WIDGET(view)));
    });
}

void webview_size(Invoke& call) {
    answer_native(call, [](WebKitWebView* view, GtkWindow*) {
        GtkAllocation area{};
        gtk_widget_get_allocation(GTK_WIDGET(view), &area);
        return physical_size(area.width, area.height, gtk_widget_get_scale_factor(GTK_WIDGET(view)));
    });
}

// The web inspector belongs to development builds; a release build leaves it shut.
void internal_toggle_devtools(Invoke& call) {
    answer_native(call, [](WebKitWebView* view, GtkWindow*) {
#ifndef NDEBUG
        webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view), TRUE);
        WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
        if (webkit_web_inspector_get_web_view(inspector))
            webkit_web_inspector_close(inspector);
        else
            webkit_web_inspector_show(inspector);
#else
        (void)view;
#endif
        return Json(nullptr);
    });
}

const CommandTable commands{
    {"get_all_webviews", get_all_webviews},
    {"webview_position", webview_position},
    {"webview_size", webview_size},
    {"internal_toggle_devtools", internal_toggle_devtools},
};

}  // namespace

void register_webview_plugin(PluginRegistry& registry) { registry.add("webview", table_handler(commands)); }

}  // namespace deskview::detail
