// Runs a program to its end and collects what it wrote.
#pragma once
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace test_support {

struct Finished {
    // Stays -1 until the process has been waited for; then its exit code, or 128 plus the number
    // of the signal that ended it.
    int code = -1;
    std::string out, err;
};

// argv[0] is also the name the program is started with; `program` is looked up on PATH. An env value of
// nullopt removes the variable.
inline Finished run(const std::string& program, const std::vector<std::string>& argv, const std::string& input = {},
                    const std::map<std::string, std::optional<std::string>>& env = {}) {
    std::vector<std::string> env_text;
    // Inherited variables named in `env` are left out first, so an override does not appear twice:
    // {"TORVI_SHARED_SIGNIN", "0"} drops the inherited value, and the loop below adds the new one.
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (!env.contains(entry.substr(0, entry.find('=')))) env_text.push_back(entry);
    }
    for (const auto& [name, value] : env)
        if (value) env_text.push_back(name + "=" + *value);
    // These hold pointers into env_text and argv_copy, so both vectors must be complete before the
    // pointers are taken. argv is copied because the spawn call wants non-const strings.
    std::vector<char*> envp, args;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argv_copy = argv;
    for (auto& a : argv_copy) args.push_back(a.data());
    args.push_back(nullptr);

    int in[2], out[2], err[2];
    if (::pipe(in) || ::pipe(out) || ::pipe(err)) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // Closed after the dup2 actions, which still need them. A child that kept in[1] would hold its
    // own standard input open and never reach its end.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    pid_t pid;
    const int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // With the child's ends closed here, its exit brings end of file on both output pipes, which
    // is what ends the loop below.
    for (int fd : {in[0], out[1], err[1]}) ::close(fd);
    // posix_spawnp returns the error number instead of setting errno.
    if (rc != 0) throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
    if (!input.empty()) [[maybe_unused]] auto n = ::write(in[1], input.data(), input.size());
    ::close(in[1]);
    Finished done;
    // Both streams are watched together, so a child that fills one pipe is not left blocked while
    // the parent waits on the other.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&done.out, &done.err};
    int open = 2;
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            // A closed pipe with no data left may report just POLLHUP; the read then returns 0 and
            // the stream is retired.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char chunk[4096];
            const ssize_t n = ::read(fds[i].fd, chunk, sizeof chunk);
            if (n > 0) {
                sinks[i]->append(chunk, static_cast<std::size_t>(n));
            } else {
                ::close(fds[i].fd);
                // poll skips negative descriptors, so the other stream can go on alone.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The shell's convention: a child ended by SIGKILL, signal 9, gives 137.
    done.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return done;
}

}  // namespace test_support
