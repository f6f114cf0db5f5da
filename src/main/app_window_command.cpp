#include "main/app_window_command.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "deskview/url.hpp"
#include "main/own_page.hpp"
#include "main/start_address.hpp"

namespace {

std::string system_text(int error) {
    return std::strerror(error);
}

// Writes the whole errno value to the pipe; only async-signal-safe calls.
void report_errno(int fd, int error) {
    const char* p = reinterpret_cast<const char*>(&error);
    std::size_t left = sizeof error;
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
}

}  // namespace

std::expected<void, std::string> start_own_executable(const std::string& argument) {
    char link_buffer[4096];
    const ssize_t link_length = readlink("/proc/self/exe", link_buffer, sizeof link_buffer - 1);
    if (link_length < 0) return std::unexpected(system_text(errno));
    link_buffer[link_length] = '\0';
    std::string program(link_buffer, static_cast<std::size_t>(link_length));
    std::string first = argument;
    char* argv[] = {program.data(), first.data(), nullptr};

    // A pipe that closes on exec carries the errno of a failed fork or exec back; end of file
    // without data means the program runs.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return std::unexpected(system_text(errno));

    // Two forks: the middle process ends at once and is reaped here, so the program becomes a child
    // of init and is never left as a zombie of this process.
    const pid_t middle = fork();
    if (middle < 0) {
        const int error = errno;
        close(report[0]);
        close(report[1]);
        return std::unexpected(system_text(error));
    }
    if (middle == 0) {
        const pid_t child = fork();
        if (child < 0) {
            report_errno(report[1], errno);
            _exit(1);
        }
        if (child > 0) _exit(0);
        // Only the standard streams are handed on: every other descriptor closes on exec.
        syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
        execv(argv[0], argv);
        report_errno(report[1], errno);
        _exit(127);
    }
    close(report[1]);
    int status = 0;
    while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    std::size_t got = 0;
    while (got < sizeof error) {
        const ssize_t n = read(report[0], reinterpret_cast<char*>(&error) + got, sizeof error - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    close(report[0]);
    if (got == sizeof error) return std::unexpected(system_text(error));
    return {};
}

std::expected<std::string, std::string> second_instance_address(std::string_view url) {
    const auto panel = deskview::url::parse(panel_address());
    if (!panel) return std::unexpected(std::string("torvi_open_app_window: no panel address"));
    const auto address = deskview::url::parse(url);
    if (!address) return std::unexpected(std::string("bad address"));
    if (!on_panel_host(*address, *panel)) return std::unexpected(std::string("foreign host refused"));
    return address->serialize();
}

void torvi_open_app_window(deskview::Invoke& call) {
    const auto url = call.arg_string("url");
    if (!url) return call.reject(url.error());
    const auto address = second_instance_address(*url);
    if (!address) return call.reject(address.error());
    if (auto started = start_own_executable(*address); !started) return call.reject(started.error());
    call.resolve(nullptr);
}
