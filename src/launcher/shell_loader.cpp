// The program's start-up as the program file itself carries it. The file links nothing but the C and C++
// runtimes: it loads the module next to it that the run needs, the state mode, the sign-out mode or
// the window side, so that none pays for loading another's libraries (GTK and WebKit take most of a
// process's start).
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "main/shell_main.hpp"
#include "signin/cli_flags.hpp"

namespace {

constexpr int fatal_exit = 101;

std::string program_dir() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    const std::string text(path, static_cast<std::size_t>(n));
    const auto slash = text.rfind('/');
    return slash == std::string::npos ? "." : text.substr(0, slash);
}

int run_module(const char* file, const char* entry_name, int argc, char** argv) {
    const std::string path = program_dir() + "/" + file;
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    using Entry = int (*)(int, char**);
    const auto entry = module ? reinterpret_cast<Entry>(::dlsym(module, entry_name)) : nullptr;
    if (!entry) {
        std::fprintf(stderr, "error while running torvi desktop shell: %s\n", ::dlerror());
        return fatal_exit;
    }
    return entry(argc, argv);
}

}  // namespace

int shell_main(int argc, char** argv) {
    switch (signin_cli_mode(argc, argv)) {
        case SigninCliMode::state:
            return run_module(TORVI_SIGNIN_STATE_MODULE, "torvi_signin_state_module_main", argc, argv);
        case SigninCliMode::sign_out: return run_module(TORVI_SIGNIN_MODULE, "torvi_signin_module_main", argc, argv);
        case SigninCliMode::none: break;
    }
    return run_module(TORVI_SHELL_MODULE, "torvi_shell_module_main", argc, argv);
}
