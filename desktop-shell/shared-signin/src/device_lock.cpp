#include "shared_signin/device_lock.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <thread>

#include "shared_dir_fd.hpp"

namespace shared_signin {
namespace {

using namespace std::chrono;
constexpr char lock_name[] = "device.lock";

system_clock::time_point modified_time(const struct stat& st) {
    return system_clock::time_point(duration_cast<system_clock::duration>(seconds(st.st_mtim.tv_sec) +
                                                                          nanoseconds(st.st_mtim.tv_nsec)));
}

}  // namespace

DeviceLock::DeviceLock(DeviceLock&& other) noexcept
    : path_(std::move(other.path_)), held_(std::exchange(other.held_, false)) {}

DeviceLock& DeviceLock::operator=(DeviceLock&& other) noexcept {
    if (this != &other) {
        release_device_lock(*this);
        path_ = std::move(other.path_);
        held_ = std::exchange(other.held_, false);
    }
    return *this;
}

DeviceLock::~DeviceLock() { release_device_lock(*this); }

void release_device_lock(DeviceLock& lock) {
    if (!lock.held_) return;
    ::unlink(lock.path_.c_str());
    lock.held_ = false;
}

bool is_stale_lock(system_clock::time_point now, system_clock::time_point modified) {
    return now > modified && now - modified > seconds(20);
}

std::expected<DeviceLock, LockError> acquire_device_lock(const std::filesystem::path& dir, milliseconds timeout) {
    auto dir_fd = open_shared_dir(dir, /*create=*/true);
    if (!dir_fd) return std::unexpected(LockError{LockError::Kind::io, dir_fd.error()});
    const auto start = steady_clock::now();
    for (;;) {
        const int fd = ::openat(dir_fd->get(), lock_name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            const std::string pid = std::to_string(::getpid()) + "\n";
            [[maybe_unused]] const auto written = ::write(fd, pid.data(), pid.size());
            ::close(fd);
            return DeviceLock(dir / lock_name);
        }
        if (errno != EEXIST) {
            return std::unexpected(LockError{LockError::Kind::io, std::generic_category().message(errno)});
        }
        struct stat st {};
        const bool known = ::fstatat(dir_fd->get(), lock_name, &st, AT_SYMLINK_NOFOLLOW) == 0;
        // A stale file is removed and the lock tried again at once; one that cannot be removed is waited
        // on like a fresh one rather than retried in a busy loop.
        if (known && is_stale_lock(system_clock::now(), modified_time(st)) &&
            (::unlinkat(dir_fd->get(), lock_name, 0) == 0 || errno == ENOENT)) {
            if (steady_clock::now() - start < timeout) continue;
            return std::unexpected(LockError{LockError::Kind::timed_out, {}});
        }
        const auto elapsed = steady_clock::now() - start;
        if (elapsed >= timeout) return std::unexpected(LockError{LockError::Kind::timed_out, {}});
        // The last attempt comes at the timeout, not up to one poll after it.
        std::this_thread::sleep_for(std::min<steady_clock::duration>(milliseconds(40), timeout - elapsed));
    }
}

}  // namespace shared_signin
