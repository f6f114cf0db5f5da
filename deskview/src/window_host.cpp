#include "window_host.hpp"

#include <algorithm>
#include <tuple>
#include <utility>

#include "app_impl.hpp"
#include "ipc.hpp"
#include "web_process_messages.hpp"

namespace deskview::detail {

namespace {

void add_top_frame_script(WebKitUserContentManager* content, const std::string& source) {
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

}  // namespace

bool window_in_state(GtkWindow* window, GdkWindowState states) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    return gdk && (gdk_window_get_state(gdk) & states);
}

WindowHost::WindowHost(AppImpl& app, const WindowOptions& options, const std::string& page_api_script)
    : app_(app), label_(options.label) {
    window_ = GPtr<GtkWindow>::retain(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL)));
    GtkWindow* window = window_.get();

    content_ = GPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    add_top_frame_script(content_.get(), page_api_script);
    if (!options.initialization_script.empty()) add_top_frame_script(content_.get(), options.initialization_script);

    view_ = GPtr<WebKitWebView>::retain(WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app.context().get(),
                                                                     "user-content-manager", content_.get(), nullptr)));
    if (!options.file_drop) gtk_drag_dest_unset(GTK_WIDGET(view_.get()));
    // Back loads the page afresh: a document kept in the page cache would come back with listeners
    // the window forgot when it left.
    webkit_settings_set_enable_page_cache(webkit_web_view_get_settings(view_.get()), FALSE);
    box_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_end(GTK_BOX(box_), GTK_WIDGET(view_.get()), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window), box_);

    gtk_window_set_title(window, options.title.c_str());
    gtk_window_set_default_size(window, static_cast<int>(options.inner_size.width), static_cast<int>(options.inner_size.height));
    if (options.min_inner_size) {
        min_width_ = static_cast<int>(options.min_inner_size->width);
        min_height_ = static_cast<int>(options.min_inner_size->height);
        set_min_size();
    }
    gtk_window_set_decorated(window, options.decorations);
    gtk_window_set_resizable(window, options.resizable);
    if (options.center) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    if (!options.focused) gtk_window_set_focus_on_map(window, FALSE);
    if (app.default_icon) gtk_window_set_icon(window, app.default_icon.get());
    if (options.maximized) gtk_window_maximize(window);

    connections_.emplace_back(window, "destroy", G_CALLBACK(on_destroy), this);
    connections_.emplace_back(window, "focus-in-event", G_CALLBACK(on_focus_in), this);
    connections_.emplace_back(window, "configure-event", G_CALLBACK(on_configure), this);
    connections_.emplace_back(view_.get(), "load-changed", G_CALLBACK(on_load_changed), this);
    connections_.emplace_back(view_.get(), "user-message-received", G_CALLBACK(on_message), this);

    const std::string address =
        options.address.local ? local_page_address(options.address.value) : options.address.value;
    webkit_web_view_load_uri(view_.get(), address.c_str());

    gtk_widget_show(GTK_WIDGET(view_.get()));
    gtk_widget_show(box_);
    if (options.visible) {
        if (options.focused)
            gtk_window_present(window);
        else
            gtk_widget_show(GTK_WIDGET(window));
    }
}

WindowHost::~WindowHost() {
    connections_.clear();
    if (!destroyed_) gtk_widget_destroy(GTK_WIDGET(window_.get()));
}

std::string WindowHost::current_url() const {
    const char* uri = webkit_web_view_get_uri(view_.get());
    return uri ? uri : "";
}

void WindowHost::run_script(const std::string& script) {
    webkit_web_view_evaluate_javascript(view_.get(), script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

void WindowHost::request_size(int width, int height) {
    width = std::max(width, min_width_);
    height = std::max(height, min_height_) + bar_height_;
    requested_size_.emplace(width, height);
    gtk_window_resize(window_.get(), width, height);
}

void WindowHost::content_size(int& width, int& height) const {
    if (requested_size_) {
        std::tie(width, height) = *requested_size_;
        return;
    }
    gtk_window_get_size(window_.get(), &width, &height);
}

void WindowHost::set_min_size() {
    GdkGeometry geometry{};
    geometry.min_width = min_width_;
    geometry.min_height = min_height_ + bar_height_;
    gtk_window_set_geometry_hints(window_.get(), nullptr, &geometry, GDK_HINT_MIN_SIZE);
}

void WindowHost::set_menu_bar(GtkWidget* bar) {
    if (bar_) gtk_widget_destroy(bar_);
    bar_ = bar;
    int height = 0;
    if (bar) {
        gtk_box_pack_start(GTK_BOX(box_), bar, FALSE, FALSE, 0);
        gtk_widget_show_all(bar);
        gtk_widget_get_preferred_height(bar, nullptr, &height);
    }
    const int grow = height - std::exchange(bar_height_, height);
    if (min_width_ || min_height_) set_min_size();
    if (grow == 0 || window_in_state(window_.get(), GdkWindowState(GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN))) return;
    int width = 0, total = 0;
    content_size(width, total);
    requested_size_.emplace(width, total + grow);
    gtk_window_resize(window_.get(), width, total + grow);
}

void WindowHost::add_focus_listener(std::function<void()> listener) { focus_listeners_.push_back(std::move(listener)); }

bool WindowHost::note_forged_call() {
    if (forged_logged_ >= forged_reported_singly) return false;
    ++forged_logged_;
    return true;
}

void WindowHost::on_destroy(GtkWidget*, gpointer self) {
    auto* host = static_cast<WindowHost*>(self);
    host->destroyed_ = true;
    const std::string label = host->label_;
    // Hands this host over for deletion; nothing of it is used after this line.
    host->app_.window_destroyed(label);
}

gboolean WindowHost::on_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
    auto* host = static_cast<WindowHost*>(self);
    // A listener may add listeners; call a copy.
    auto listeners = host->focus_listeners_;
    for (auto& listener : listeners) listener();
    return FALSE;
}

gboolean WindowHost::on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self) {
    auto* host = static_cast<WindowHost*>(self);
    if (host->requested_size_ && *host->requested_size_ == std::pair(event->width, event->height))
        host->requested_size_.reset();
    return FALSE;
}

void WindowHost::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    auto* host = static_cast<WindowHost*>(self);
    // A new document has its own page API and no listeners yet. Its commit comes from the web process
    // that runs it before any of its calls; calls of the document it replaced that arrive after it
    // are no top document's (top_document.hpp), whichever process sent them.
    if (event != WEBKIT_LOAD_COMMITTED) return;
    host->top_document_.committed();
    host->app_.events.forget_page(host->label_);
}

gboolean WindowHost::on_message(WebKitWebView*, WebKitUserMessage* message, gpointer self) {
    auto* host = static_cast<WindowHost*>(self);
    return receive_message(host->app_, *host, message);
}

}  // namespace deskview::detail
