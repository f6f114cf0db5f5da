// The App's insides. Members marked "main thread" are touched on the GTK main thread only.
#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <typeindex>
#include <vector>

#include "deskview/app.hpp"
#include "event_hub.hpp"
#include "gobject_ptr.hpp"
#include "main_queue.hpp"
#include "plugin.hpp"
#include "thread_pool.hpp"
#include "web_context.hpp"
#include "window_host.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

typedef struct _GMainLoop GMainLoop;

namespace deskview::detail {

struct AppImpl {
    AppImpl(App& owner, AppConfig config);

    App& app;
    const AppConfig config;
    const std::string invoke_key;
    std::thread::id main_thread;

    MainQueue main_queue;
    GMainLoop* loop = nullptr;       // while run() runs
    std::atomic<bool> exit_requested{false};
    std::atomic<int> exit_code{0};

    PluginRegistry plugins;           // filled by the constructor, read on the main thread
    const std::string page_api_script;
    std::unique_ptr<WebContext> web_context;  // main thread; made in run()
    GPtr<GdkPixbuf> default_icon;             // main thread; made in run()
    std::map<std::string, std::unique_ptr<WindowHost>, std::less<>> windows;  // main thread
    std::vector<std::unique_ptr<WindowHost>> closed;  // main thread: gone windows, deleted when idle
    unsigned closed_source = 0;
    EventHub events;
    // Applied to every window made from now on (the app menu's bar); main thread.
    std::function<void(WindowHost&)> dress_new_window;

    std::mutex state_mutex;
    std::map<std::type_index, std::shared_ptr<void>> state;

    ThreadPool workers;
    ThreadPool blocking;

    // Labels of the open windows, for lookups from any thread.
    mutable std::mutex labels_mutex;
    std::set<std::string, std::less<>> labels;

    bool on_main_thread() const { return std::this_thread::get_id() == main_thread; }
    WebContext& context() { return *web_context; }      // main thread, while run() runs
    bool window_exists(std::string_view label) const;
    WindowHost* find_window(std::string_view label);  // main thread
    void window_destroyed(const std::string& label);   // main thread
    void quit(int code);                               // main thread
    // Hands an event to the page listeners of one window; main thread.
    void deliver_to_page(const std::string& label, const std::string& event, const Json& payload);
};

// Runs op on the main thread with the window's host (inline there, else posted and waited for):
// an error when the window does not exist or the loop no longer runs.
template <class T, class Op>
Result<T> with_host(App& app, const std::string& label, Op op) {
    std::optional<Result<T>> out;
    app.run_on_main([&] {
        WindowHost* host = app.impl().find_window(label);
        if (!host)
            out = std::unexpected("window " + label + " not found");
        else
            out = op(*host);
    });
    if (!out) return std::unexpected(std::string("the event loop is not running"));
    return std::move(*out);
}

}  // namespace deskview::detail
