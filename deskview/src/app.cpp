#include "deskview/app.hpp"

#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "app_impl.hpp"
#include "call_message.hpp"
#include "embedded.hpp"

EMBEDDED_BUNDLE(deskview_js)

namespace deskview {

namespace detail {

namespace {

std::string page_api_with_key(const std::string& key) {
    constexpr std::string_view marker = "@DESKVIEW_INVOKE_KEY@";
    const embedded::File* file = embedded::deskview_js.find("page-api.js");
    std::string script(file ? file->text() : std::string_view{});
    if (auto at = script.find(marker); at != std::string::npos) script.replace(at, marker.size(), key);
    return script;
}

PluginRegistry framework_plugins() {
    PluginRegistry registry;
    register_event_plugin(registry);
    register_plugins(registry);
    return registry;
}

}  // namespace

AppImpl::AppImpl(App& owner, AppConfig app_config)
    : app(owner),
      config(std::move(app_config)),
      invoke_key(make_invoke_key()),
      main_thread(std::this_thread::get_id()),
      plugins(framework_plugins()),
      page_api_script(page_api_with_key(invoke_key)),
      workers(worker_threads()),
      blocking(blocking_threads()) {}

bool AppImpl::window_exists(std::string_view label) const {
    std::lock_guard lock(labels_mutex);
    return labels.contains(label);
}

WindowHost* AppImpl::find_window(std::string_view label) {
    auto it = windows.find(label);
    return it == windows.end() ? nullptr : it->second.get();
}

void AppImpl::window_destroyed(const std::string& label) {
    auto it = windows.find(label);
    if (it == windows.end()) return;
    std::unique_ptr<WindowHost> gone = std::move(it->second);
    windows.erase(it);
    {
        std::lock_guard lock(labels_mutex);
        labels.erase(label);
    }
    events.forget_page(label);
    // The window may go from inside one of its own signals (a call's handler closing it): the host is
    // deleted once that emission is over.
    gone->detach();
    if (!closed_source)
        closed_source = g_idle_add(
            [](gpointer self) -> gboolean {
                auto* impl = static_cast<AppImpl*>(self);
                impl->closed_source = 0;
                impl->closed.clear();
                return G_SOURCE_REMOVE;
            },
            this);
    closed.push_back(std::move(gone));
    if (windows.empty() && !exit_requested.exchange(true)) quit(0);
}

void AppImpl::deliver_to_page(const std::string& label, const std::string& event, const Json& payload) {
    WindowHost* host = find_window(label);
    if (!host) return;
    auto ids = events.page_listeners(label, event);
    if (!ids.empty()) host->run_script(detail::delivery_script(ids, event, payload));
}

void AppImpl::quit(int code) {
    exit_code = code;
    if (loop) g_main_loop_quit(loop);
}

}  // namespace detail

App::App(AppConfig config) : impl_(std::make_unique<detail::AppImpl>(*this, std::move(config))) {}

App::~App() = default;

int App::run() {
    detail::AppImpl& impl = *impl_;
    impl.main_thread = std::this_thread::get_id();
    if (!gtk_init_check(nullptr, nullptr)) throw std::runtime_error("cannot open the display");
    impl.web_context = std::make_unique<detail::WebContext>(impl.config, impl.invoke_key);
    const Icon& icon = impl.config.default_window_icon;
    if (icon.rgba && icon.width && icon.height) {
        impl.default_icon = detail::GPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_data(
            icon.rgba, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width), static_cast<int>(icon.height),
            static_cast<int>(icon.width * 4), nullptr, nullptr));
        gtk_window_set_default_icon(impl.default_icon.get());
    }

    impl.loop = g_main_loop_new(nullptr, FALSE);
    impl.main_queue.open();
    const unsigned setup_source = g_idle_add_full(
        G_PRIORITY_HIGH,
        [](gpointer data) -> gboolean {
            auto* self = static_cast<App*>(data);
            const SetupHandler& setup = self->impl().config.setup;
            if (setup) {
                auto done = setup(*self);
                if (!done) {
                    std::fprintf(stderr, "deskview: the setup step failed: %s\n", done.error().c_str());
                    std::fflush(stderr);
                    _exit(101);
                }
            }
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
    if (!impl.exit_requested)
        g_main_loop_run(impl.loop);
    else
        g_source_remove(setup_source);  // never ran: exit() came first

    impl.main_queue.close();
    impl.windows.clear();
    if (impl.closed_source) g_source_remove(impl.closed_source);
    impl.closed_source = 0;
    impl.closed.clear();
    {
        std::lock_guard lock(impl.labels_mutex);
        impl.labels.clear();
    }
    g_main_loop_unref(impl.loop);
    impl.loop = nullptr;
    return impl.exit_code;
}

void App::exit(int code) {
    impl_->exit_requested = true;
    impl_->exit_code = code;
    post_to_main([this, code] { impl_->quit(code); });
}

const AppConfig& App::config() const { return impl_->config; }
const std::string& App::invoke_key() const { return impl_->invoke_key; }

Result<Window> App::create_window(WindowOptions options) {
    detail::AppImpl& impl = *impl_;
    Result<Window> out = std::unexpected(std::string("the event loop is not running"));
    auto body = [&] {
        if (!impl.loop || !impl.web_context) return;
        if (options.label.empty()) {
            out = std::unexpected(std::string("a window needs a label"));
            return;
        }
        if (impl.windows.contains(options.label)) {
            out = std::unexpected("a window with the label " + options.label + " already exists");
            return;
        }
        {
            std::lock_guard lock(impl.labels_mutex);
            impl.labels.insert(options.label);
        }
        auto& host = *impl.windows.emplace(options.label, std::make_unique<detail::WindowHost>(impl, options, impl.page_api_script))
                          .first->second;
        if (impl.dress_new_window) impl.dress_new_window(host);
        out = Window(this, options.label);
    };
    run_on_main(body);
    return out;
}

std::optional<Window> App::get_window(std::string_view label) {
    if (!impl_->window_exists(label)) return std::nullopt;
    return Window(this, std::string(label));
}

std::vector<Window> App::windows() {
    std::vector<Window> out;
    std::lock_guard lock(impl_->labels_mutex);
    for (const std::string& label : impl_->labels) out.emplace_back(this, label);
    return out;
}

void App::emit(std::string_view event, Json payload) {
    detail::AppImpl& impl = *impl_;
    const std::string name(event);
    const auto shared = std::make_shared<const Json>(std::move(payload));
    auto deliver = [&impl, name, shared] {
        for (const auto& [label, host] : impl.windows) impl.deliver_to_page(label, name, *shared);
        impl.events.notify(name, *shared);
    };
    if (impl.on_main_thread())
        deliver();
    else if (!impl.main_queue.post(deliver))
        impl.events.notify(name, *shared);  // no loop, no pages: the listeners inside the process still hear it
}

std::uint64_t App::listen(std::string_view event, std::function<void(const Json&)> handler) {
    return impl_->events.listen(std::string(event), std::move(handler));
}

void App::unlisten(std::uint64_t id) { impl_->events.unlisten(id); }

bool App::manage_any(std::type_index type, std::shared_ptr<void> value) {
    std::lock_guard lock(impl_->state_mutex);
    return impl_->state.emplace(type, std::move(value)).second;
}

std::shared_ptr<void> App::state_any(std::type_index type) {
    std::lock_guard lock(impl_->state_mutex);
    auto it = impl_->state.find(type);
    return it == impl_->state.end() ? nullptr : it->second;
}

void App::spawn(std::move_only_function<void()> task) {
    impl_->workers.push([task = std::move(task)]() mutable {
        try {
            task();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "deskview: a task failed: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "deskview: a task failed\n");
        }
    });
}

void App::post_blocking(std::move_only_function<void()> job) { impl_->blocking.push(std::move(job)); }

void App::run_on_main(std::function<void()> fn) {
    if (impl_->on_main_thread())
        fn();
    else
        detail::run_and_wait(impl_->main_queue, std::move(fn));
}

bool App::post_to_main(std::function<void()> fn) { return impl_->main_queue.post(std::move(fn)); }

bool App::on_main_thread() const { return impl_->on_main_thread(); }

std::string_view framework_version() { return "1.0.0"; }

}  // namespace deskview
