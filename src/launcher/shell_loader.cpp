// The program's start-up as the program file itself carries it: the command-line sign-in modes, and
// otherwise the window side, loaded from the module next to the program only now. Loading GTK and WebKit
// takes most of a process's start, which the command-line modes never need.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "main/shell_main.hpp"
#include "signin/cli_modes.hpp"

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

}  // namespace

int shell_main(int argc, char** argv) {
    if (const auto code = run_signin_cli(argc, argv)) return *code;
    const std::string module_path = program_dir() + "/" + TORVI_SHELL_MODULE;
    void* module = ::dlopen(module_path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!module) {
        std::fprintf(stderr, "error while running torvi desktop shell: %s\n", ::dlerror());
        return fatal_exit;
    }
    using Entry = int (*)(int, char**);
    const auto entry = reinterpret_cast<Entry>(::dlsym(module, "torvi_shell_module_main"));
    if (!entry) {
        std::fprintf(stderr, "error while running torvi desktop shell: %s\n", ::dlerror());
        return fatal_exit;
    }
    return entry(argc, argv);
}
