#include "main/update_install.hpp"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "deskview/app.hpp"
#include "main/update_name.hpp"

extern char** environ;

namespace {

std::string os_text(int error) { return std::system_category().message(error); }

// posix_spawn's attributes and file actions, released when they go.
struct SpawnSetup {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attr{};
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

std::expected<void, std::string> spawn_detached(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    SpawnSetup setup;
    // Output and errors to the null device; standard input stays the program's.
    posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, STDOUT_FILENO, STDERR_FILENO);
    // The installer outlives this process: it gets none of the descriptors that libraries opened
    // here without close-on-exec.
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
    // The installer starts with a clean signal state, whatever this process blocks or ignores.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&setup.attr, &none);
    posix_spawnattr_setsigdefault(&setup.attr, &defaults);
    posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attr, argv.data(), environ);
    if (rc != 0) return std::unexpected(os_text(rc));
    // Not waited for here, but collected when it ends so that no zombie stays behind.
    try {
        std::thread([pid] {
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No reaper: the finished installer stays a zombie until this process ends, 0.9 s later.
    }
    return {};
}

}  // namespace

std::expected<void, std::string> start_installer(const std::filesystem::path& file) {
    const std::string path = file.string();
    switch (installer_start(file.filename().string())) {
        case InstallerStart::windows:
            // They would be started through "cmd", which this system does not have: a program of that
            // name found on PATH would run instead. Nothing is looked up or started.
            return std::unexpected(std::string("Windows installers cannot run on this system"));
        case InstallerStart::itself: {
            // The file was just written by us and is not executable yet.
            struct stat st{};
            if (::stat(path.c_str(), &st) == 0) ::chmod(path.c_str(), (st.st_mode & 07777) | S_IXUSR);
            return spawn_detached(path, {});  // holds a slash, so it is never looked up on PATH
        }
        case InstallerStart::xdg_open:
            return spawn_detached("xdg-open", {path});
    }
    return std::unexpected(os_text(EINVAL));
}

void exit_after_installer(deskview::App& app) {
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    if (!app.post_to_main([&app] { app.exit(0); })) std::_Exit(0);
}
