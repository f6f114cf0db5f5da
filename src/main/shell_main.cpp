#include "main/shell_main.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pthread.h>

#include "deskview/app.hpp"
#include "main/invoke_dispatch.hpp"
#include "main/setup_shell.hpp"
#include "main/start_address.hpp"
#include "main/window_title.hpp"
#include "manifest/app_context.hpp"
#include "signin/cli_modes.hpp"

namespace {

constexpr int fatal_exit = 101;
constexpr std::size_t context_stack_size = std::size_t{8} << 20;

// Sets the variable to "1" unless it is present, even with an empty value.
bool default_to_one(const char* name) {
    if (std::getenv(name) != nullptr) return true;
    if (setenv(name, "1", 0) == 0) return true;
    std::fprintf(stderr, "failed to set %s: %s\n", name, std::strerror(errno));
    return false;
}

struct ContextBuild {
    std::optional<AppContext> context;
};

void* build_context(void* argument) {
    auto* build = static_cast<ContextBuild*>(argument);
    try {
        build->context.emplace(build_app_context(AssetStore()));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "application context build failed: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "application context build failed\n");
    }
    return nullptr;
}

// Builds the application context on a thread with an 8 MiB stack and waits for it; nothing on
// failure, the messages already written.
std::optional<AppContext> build_context_on_own_thread() {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, context_stack_size);
    ContextBuild build;
    pthread_t thread;
    const int started = pthread_create(&thread, &attributes, build_context, &build);
    pthread_attr_destroy(&attributes);
    if (started != 0) {
        std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", std::strerror(started));
        return std::nullopt;
    }
    pthread_setname_np(thread, "app-context");
    pthread_join(thread, nullptr);
    if (!build.context) {
        std::fprintf(stderr, "the generated application context panicked during creation\n");
    }
    return std::move(build.context);
}

}  // namespace

int shell_main(int argc, char** argv) {
    // The command-line sign-in modes end the process before anything else happens.
    if (const auto code = run_signin_cli(argc, argv)) return *code;

    if (!default_to_one("WEBKIT_DISABLE_DMABUF_RENDERER")) return fatal_exit;
    if (!default_to_one("WEBKIT_DISABLE_COMPOSITING_MODE")) return fatal_exit;

    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    fix_start_address(arguments);
    SetupEnv env{window_title(), std::string(start_address())};

    std::optional<AppContext> context = build_context_on_own_thread();
    if (!context) return fatal_exit;

    try {
        deskview::AppConfig config = to_app_config(std::move(*context));
        config.invoke_handler = invoke_dispatch;
        config.setup = [env = std::move(env)](deskview::App& app) mutable { return setup_shell(app, std::move(env)); };
        // The App is never destroyed: detached threads (the sign-out watcher, the installer exit) hold
        // windows of it until the process ends, so the process ends here without running destructors.
        auto* app = new deskview::App(std::move(config));
        const int code = app->run();
        std::fflush(nullptr);
        std::_Exit(code);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "error while running torvi desktop shell: %s\n", error.what());
        return fatal_exit;
    }
}
