// A scripted HTTPS platform in a child process (loopback_platform.py), with the build's loopback
// certificate, for tests of the sign-in calls.
#pragma once
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shared_signin/net.hpp"

// POSIX leaves it to the program to declare this. It is handed to the child, which so inherits the
// test's environment.
extern char** environ;

namespace test_support {

// Read anew at each call. A file that can't be opened gives an empty string, not an error.
inline std::string loopback_cert_pem() {
    std::ifstream in(LOOPBACK_CERT_PATH);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Owns the child and the read end of its standard output. The child's first line is a JSON object
// with its port, and each later line is taken as one request.
class LoopbackPlatform {
public:
    // Blocks until the child reports its port, so a constructed object has a usable base(). The
    // port comes from that report even when the caller asked for a fixed one.
    explicit LoopbackPlatform(const nlohmann::json& script, int port = 0) {
        int fds[2];
        if (::pipe(fds) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        // Named variables, because argv keeps pointers into both strings until the child is
        // started.
        const std::string port_text = std::to_string(port), script_text = script.dump();
        const char* argv[] = {"python3", LOOPBACK_PLATFORM_SCRIPT, LOOPBACK_CERT_PATH, LOOPBACK_KEY_PATH,
                              port_text.c_str(), script_text.c_str(), nullptr};
        const int rc = posix_spawnp(&pid_, "python3", &actions, nullptr, const_cast<char**>(argv), environ);
        // The parent then drops its copy of the write end. While it stayed open, the child's death
        // would not show as end of file, and next_line would wait out its deadline.
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = fds[0];
        if (rc != 0) throw std::runtime_error("cannot start the loopback platform");
        const auto ready = next_line(std::chrono::seconds(30));
        if (!ready) throw std::runtime_error("the loopback platform did not start");
        port_ = nlohmann::json::parse(*ready).at("port").get<int>();
    }
    // The wait reaps the child and makes sure that it is gone before a later instance asks for the
    // same fixed port.
    ~LoopbackPlatform() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        ::close(out_);
    }
    // A copy would kill the same process and close the same descriptor a second time.
    LoopbackPlatform(const LoopbackPlatform&) = delete;
    LoopbackPlatform& operator=(const LoopbackPlatform&) = delete;

    std::string base() const { return "https://localhost:" + std::to_string(port_); }
    shared_signin::Platform platform() const { return {base(), loopback_cert_pem()}; }

    // The next request the platform received, waiting up to the deadline.
    std::optional<nlohmann::json> next_request(std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
        const auto line = next_line(deadline);
        if (!line) return std::nullopt;
        return nlohmann::json::parse(*line);
    }
    // The requests received so far. A request is logged before it is answered, so once a call has
    // returned, every request it made is here.
    std::vector<nlohmann::json> requests() {
        // Requests are consumed as they are read: a second call returns just those that came in
        // since the first.
        std::vector<nlohmann::json> all;
        while (auto r = next_request(std::chrono::milliseconds(0))) all.push_back(*r);
        return all;
    }

private:
    std::optional<std::string> next_line(std::chrono::milliseconds deadline) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        for (;;) {
            // The buffer is searched before the clock matters, so lines that arrived in one read
            // all come out even with a deadline of 0.
            if (const auto nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            // Worked out again on each pass, so a line that arrives in pieces doesn't extend the
            // deadline. The clamp to 0 matters because poll takes a negative timeout as "wait
            // forever".
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(std::max<long>(0, left.count()))) <= 0) return std::nullopt;
            char chunk[4096];
            const ssize_t n = ::read(out_, chunk, sizeof chunk);
            // End of file: the child has closed its output, and waiting longer would bring
            // nothing.
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int port_ = 0;
    // What was read beyond the last line returned. After a read of one full line and half of the
    // next, the half stays here until a later read completes it.
    std::string buffer_;
};

}  // namespace test_support
