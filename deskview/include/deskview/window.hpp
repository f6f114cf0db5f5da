// Windows with one webview each. A Window is a small handle (the label and the app); every
// operation may be called from any thread: it runs inline on the main thread and is posted to the
// main thread from any other, the caller waiting for its answer. An operation on a window that
// no longer exists answers an error.
#pragma once
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace deskview {

class App;

struct LogicalSize {
    double width = 0;
    double height = 0;
};

struct LogicalPosition {
    double x = 0;
    double y = 0;
};

// What a webview shows first: a local page of the app's asset store ("index.html") or a web address.
struct WindowAddress {
    bool local = false;
    std::string value;  // asset path for a local page, the address otherwise
    static WindowAddress local_page(std::string path) { return {true, std::move(path)}; }
    static WindowAddress web(std::string address) { return {false, std::move(address)}; }
};

struct WindowOptions {
    std::string label;
    WindowAddress address = WindowAddress::local_page("index.html");
    std::string title;
    LogicalSize inner_size{800, 600};
    std::optional<LogicalSize> min_inner_size;
    bool maximized = false;
    bool visible = true;
    bool focused = true;
    bool decorations = true;
    bool resizable = true;
    bool center = false;
    bool file_drop = true;            // the webview's native file dropping
    std::string initialization_script;  // main frame only, runs after the page API, before the page's own scripts
};

template <class T>
using Result = std::expected<T, std::string>;

class Window {
public:
    Window(App* app, std::string label) : app_(app), label_(std::move(label)) {}

    const std::string& label() const { return label_; }
    App& app() const { return *app_; }

    Result<std::string> url() const;  // the webview's current address
    Result<void> navigate(const std::string& address) const;
    Result<void> show() const;
    Result<void> hide() const;
    Result<void> close() const;
    Result<void> set_focus() const;
    Result<void> maximize() const;
    Result<void> unmaximize() const;
    Result<void> toggle_maximize() const;
    Result<void> set_fullscreen(bool on) const;
    Result<void> set_decorations(bool on) const;
    Result<void> set_inner_size(LogicalSize size) const;
    Result<void> set_title(const std::string& title) const;
    Result<void> center() const;

    Result<std::string> title() const;
    Result<bool> is_maximized() const;
    Result<bool> is_fullscreen() const;
    Result<bool> is_focused() const;
    Result<bool> is_visible() const;
    Result<bool> is_decorated() const;
    Result<bool> is_minimized() const;
    Result<bool> is_resizable() const;
    Result<LogicalSize> inner_size() const;        // logical pixels
    Result<LogicalSize> outer_size() const;
    Result<LogicalPosition> inner_position() const;
    Result<LogicalPosition> outer_position() const;
    Result<double> scale_factor() const;

    // Removes every kind of website data (cookies, storage, caches) of the app's webviews.
    Result<void> clear_all_browsing_data() const;

    // Calls fn on the main thread whenever the window gains focus.
    Result<void> on_focus_gained(std::function<void()> fn) const;

private:
    App* app_;
    std::string label_;
};

}  // namespace deskview
