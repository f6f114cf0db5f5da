// One window and its webview: the GTK window, the WebKitWebView with its user content (page API,
// initialization script), the calls its web process sends, and every reaction of the window in one
// place. Main thread only.
#pragma once
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "deskview/window.hpp"
#include "gobject_ptr.hpp"
#include "top_document.hpp"

namespace deskview::detail {

struct AppImpl;

// Whether the window is in any of the given states (maximized, full screen, ...); a window without a
// GdkWindow yet is in none.
bool window_in_state(GtkWindow* window, GdkWindowState states);

class WindowHost {
public:
    WindowHost(AppImpl& app, const WindowOptions& options, const std::string& page_api_script);
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    const std::string& label() const { return label_; }
    GtkWindow* window() const { return window_.get(); }
    WebKitWebView* view() const { return view_.get(); }
    // The address the view reports: a load it has started may already show here while the old
    // document still runs, so no call is judged by it.
    std::string current_url() const;

    void run_script(const std::string& script);
    // Asks for a new content size. The window manager confirms it some time later; until then the
    // requested size (within the minimum size) is the one to centre.
    void request_size(int width, int height);
    // The content size the window has or is about to get.
    void content_size(int& width, int& height) const;
    void add_focus_listener(std::function<void()> listener);
    // Puts bar (a GtkMenuBar, or nullptr for none) above the webview in place of the one before; the
    // window grows or shrinks by the difference, so the webview keeps its size.
    void set_menu_bar(GtkWidget* bar);
    int menu_bar_height() const { return bar_height_; }
    // Stops every reaction of the window; for a window that is gone.
    void detach() { connections_.clear(); }
    // Counts a call dropped for a wrong invoke key; true while it is one of the first few, which
    // are logged one by one.
    bool note_forged_call();
    // The document the window shows at the top (see top_document.hpp).
    TopDocument& top_document() { return top_document_; }

private:
    static void on_destroy(GtkWidget*, gpointer self);
    static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    void set_min_size();
    static gboolean on_message(WebKitWebView*, WebKitUserMessage* message, gpointer self);

    AppImpl& app_;
    std::string label_;
    bool destroyed_ = false;
    int min_width_ = 0;
    int min_height_ = 0;
    GtkWidget* box_ = nullptr;  // the menu bar slot above the webview
    GtkWidget* bar_ = nullptr;
    int bar_height_ = 0;
    std::optional<std::pair<int, int>> requested_size_;  // until a configure event reports it
    GPtr<GtkWindow> window_;
    GPtr<WebKitUserContentManager> content_;
    GPtr<WebKitWebView> view_;
    std::vector<std::function<void()>> focus_listeners_;
    std::uint64_t forged_logged_ = 0;
    TopDocument top_document_;
    std::vector<SignalConnection> connections_;  // last: disconnected first
};

}  // namespace deskview::detail
