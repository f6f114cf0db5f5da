// The application: configuration, event loop on the GTK main thread, windows, events, managed
// state and the async runtime. One App per process; every member may be called from any thread
// unless it says otherwise.
#pragma once
#include <any>
#include <cstdio>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "deskview/acl.hpp"
#include "deskview/invoke.hpp"
#include "deskview/json.hpp"
#include "deskview/window.hpp"

namespace deskview {

struct Icon {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    const std::uint8_t* rgba = nullptr;  // width * height * 4 bytes, rows top to bottom; constant data
};

// Gives the bytes of a local page by asset path ("/index.html"), or nothing.
using AssetSource = std::function<std::optional<std::vector<std::uint8_t>>(std::string_view path)>;

// The application's own commands: true when it takes the call (and answers it, now or later, having
// moved the Invoke out); false when it knows no such command, and the framework answers
// "Command {} not found".
using InvokeHandler = std::function<bool(Invoke& call)>;

// Runs once on the main thread when the loop is ready, before any window exists. An error ends the
// process with the setup-failure message and code 101.
using SetupHandler = std::function<std::expected<void, std::string>(App& app)>;

struct AppConfig {
    std::string identifier;    // names the webview data folders under XDG data and cache
    std::string product_name;
    std::string version;       // "1.0.0"
    std::optional<std::string> publisher;
    AssetSource assets;
    Icon default_window_icon;
    Acl permissions;
    std::vector<std::string> trusted_hosts;  // host names (no port) for which trusted_cert_pem is accepted
    std::string trusted_cert_pem;
    InvokeHandler invoke_handler;
    SetupHandler setup;
};

namespace detail {
struct AppImpl;

// A blocking job and its continuation (App::spawn_blocking_then). The continuation gets the job's future
// exactly once: after the job ran, or, when the job is dropped unrun, at destruction with the promise
// broken.
template <class R, class Done>
class BlockingThen {
public:
    BlockingThen(std::packaged_task<R()> task, Done done)
        : done_(std::move(done)), future_(task.get_future()), task_(std::move(task)) {}
    ~BlockingThen() {
        task_ = {};  // an unrun job's promise breaks here
        finish();
    }
    BlockingThen(const BlockingThen&) = delete;
    BlockingThen& operator=(const BlockingThen&) = delete;

    void run() {
        task_();
        finish();
    }

private:
    void finish() noexcept {
        if (!std::exchange(pending_, false)) return;
        try {
            done_(std::move(future_));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "deskview: a task failed: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "deskview: a task failed\n");
        }
    }

    Done done_;
    std::future<R> future_;
    std::packaged_task<R()> task_;
    bool pending_ = true;
};
}  // namespace detail

class App {
public:
    explicit App(AppConfig config);  // makes the per-run invoke key
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Runs the event loop on the calling (main) thread until it ends; gives the exit code:
    // 0 when the last window closed, or the code given to exit(). When the loop cannot start at all
    // (no display), throws std::runtime_error: the framework cannot be built, a fatal start-up error.
    int run();
    void exit(int code);  // from any thread

    const AppConfig& config() const;
    const std::string& invoke_key() const;

    // Windows. create_window fails with a clear error for a label already in use.
    Result<Window> create_window(WindowOptions options);
    std::optional<Window> get_window(std::string_view label);
    std::vector<Window> windows();

    // Emits an event to the listeners of every webview, then to the listeners inside the process.
    void emit(std::string_view event, Json payload);
    // A listener inside the process; gives an id for unlisten.
    std::uint64_t listen(std::string_view event, std::function<void(const Json&)> handler);
    void unlisten(std::uint64_t id);

    // Managed state: one value per type, registered once (a second manage() of the same type
    // changes nothing and gives false). The value is shared; it guards itself.
    template <class T>
    bool manage(std::shared_ptr<T> value) {
        return manage_any(typeid(T), std::static_pointer_cast<void>(std::move(value)));
    }
    template <class T>
    std::shared_ptr<T> state() {
        return std::static_pointer_cast<T>(state_any(typeid(T)));
    }

    // The async runtime: detached tasks on the worker pool, and blocking jobs on a separate pool
    // whose future rethrows what the job threw (a failed join). A task may own move-only values
    // (an Invoke, say). A detached task that throws writes one line to stderr.
    void spawn(std::move_only_function<void()> task);
    template <class F>
    auto spawn_blocking(F&& job) -> std::future<decltype(job())> {
        using R = decltype(job());
        std::packaged_task<R()> task(std::forward<F>(job));
        auto future = task.get_future();
        post_blocking([task = std::move(task)]() mutable { task(); });
        return future;
    }
    // A blocking job with a continuation, for a task that must not hold a worker while the job runs:
    // done(std::future<R>) runs on the blocking thread right after the job, with the future ready
    // (get() gives the result or rethrows what the job threw; a job dropped unrun gives a broken
    // promise). done may own move-only values; if it throws, one line goes to stderr.
    template <class F, class Done>
    void spawn_blocking_then(F&& job, Done&& done) {
        using R = decltype(job());
        auto state = std::make_unique<detail::BlockingThen<R, std::decay_t<Done>>>(
            std::packaged_task<R()>(std::forward<F>(job)), std::forward<Done>(done));
        post_blocking([state = std::move(state)]() mutable { state->run(); });
    }

    // Runs fn on the main thread: inline when already there, else posted and waited for; fn does not
    // run when the loop does not run (before run(), or after it ended).
    void run_on_main(std::function<void()> fn);
    // Posts fn to the main thread without waiting; false when the loop no longer runs.
    bool post_to_main(std::function<void()> fn);
    bool on_main_thread() const;

    detail::AppImpl& impl() { return *impl_; }

private:
    bool manage_any(std::type_index type, std::shared_ptr<void> value);
    std::shared_ptr<void> state_any(std::type_index type);
    void post_blocking(std::move_only_function<void()> job);

    std::unique_ptr<detail::AppImpl> impl_;
};

// The version of this framework, as the app plugin reports it.
std::string_view framework_version();

}  // namespace deskview
