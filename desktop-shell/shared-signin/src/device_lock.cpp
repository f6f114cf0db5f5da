#include "shared_signin/device_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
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

LockError io_error(int error) { return LockError{LockError::Kind::io, std::generic_category().message(error)}; }

// The advisory lock on the shared directory. It serialises, among the processes of this library, the
// two steps that remove a lock file by name: breaking a stale one (from the staleness check to the new
// file) and a release (from the identity check to the removal). It is held for a few system calls only,
// so a contender gives up after a short, bounded wait.
class DirLock {
public:
    DirLock(int dir_fd, steady_clock::duration patience) : fd_(dir_fd) {
        const auto until = steady_clock::now() + patience;
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || steady_clock::now() >= until) return;
            std::this_thread::sleep_for(milliseconds(1));
        }
        held_ = true;
    }
    ~DirLock() {
        if (held_) ::flock(fd_, LOCK_UN);
    }
    DirLock(const DirLock&) = delete;
    DirLock& operator=(const DirLock&) = delete;
    bool held() const { return held_; }

private:
    int fd_;
    bool held_ = false;
};

// Creates the lock file exclusively and writes the process id into it; the error is errno.
std::expected<UniqueFd, int> create_lock_file(int dir_fd) {
    UniqueFd fd(::openat(dir_fd, lock_name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) return std::unexpected(errno);
    const std::string pid = std::to_string(::getpid()) + "\n";
    [[maybe_unused]] const auto written = ::write(fd.get(), pid.data(), pid.size());
    return fd;
}

// Whether the name in the directory is still the open file.
bool name_is_file(int dir_fd, int file_fd) {
    struct stat named {}, own {};
    return ::fstatat(dir_fd, lock_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(file_fd, &own) == 0 &&
           named.st_dev == own.st_dev && named.st_ino == own.st_ino;
}

}  // namespace

DeviceLock::DeviceLock(DeviceLock&& other) noexcept
    : path_(std::move(other.path_)),
      held_(std::exchange(other.held_, false)),
      dir_fd_(std::exchange(other.dir_fd_, -1)),
      file_fd_(std::exchange(other.file_fd_, -1)) {}

DeviceLock& DeviceLock::operator=(DeviceLock&& other) noexcept {
    if (this != &other) {
        release_device_lock(*this);
        path_ = std::move(other.path_);
        held_ = std::exchange(other.held_, false);
        dir_fd_ = std::exchange(other.dir_fd_, -1);
        file_fd_ = std::exchange(other.file_fd_, -1);
    }
    return *this;
}

DeviceLock::~DeviceLock() { release_device_lock(*this); }

void release_device_lock(DeviceLock& lock) {
    if (!lock.held_) return;
    {
        // Should another process keep the directory's lock far beyond its few steps, the identity check
        // alone still decides.
        DirLock guard(lock.dir_fd_, seconds(1));
        if (name_is_file(lock.dir_fd_, lock.file_fd_)) ::unlinkat(lock.dir_fd_, lock_name, 0);
    }
    // The file stays open until here, so a successor's file cannot have been given its inode.
    ::close(std::exchange(lock.file_fd_, -1));
    ::close(std::exchange(lock.dir_fd_, -1));
    lock.held_ = false;
}

bool is_stale_lock(system_clock::time_point now, system_clock::time_point modified) {
    return now > modified && now - modified > seconds(20);
}

std::expected<DeviceLock, LockError> acquire_device_lock(const std::filesystem::path& dir, milliseconds timeout) {
    auto dir_fd = open_shared_dir(dir, /*create=*/true);
    if (!dir_fd) return std::unexpected(LockError{LockError::Kind::io, dir_fd.error()});
    const auto start = steady_clock::now();
    const auto held = [&](UniqueFd file) { return DeviceLock(dir / lock_name, dir_fd->release(), file.release()); };
    for (;;) {
        auto file = create_lock_file(dir_fd->get());
        if (file) return held(std::move(*file));
        if (file.error() != EEXIST) return std::unexpected(io_error(file.error()));
        {
            // A stale file is removed and the lock tried again at once; one that cannot be removed, or
            // that another waiter is replacing right now, is waited on like a fresh one rather than
            // retried in a busy loop.
            DirLock guard(dir_fd->get(), milliseconds(40));
            struct stat st {};
            if (guard.held() && ::fstatat(dir_fd->get(), lock_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                is_stale_lock(system_clock::now(), modified_time(st)) &&
                (::unlinkat(dir_fd->get(), lock_name, 0) == 0 || errno == ENOENT)) {
                if (steady_clock::now() - start >= timeout)
                    return std::unexpected(LockError{LockError::Kind::timed_out, {}});
                file = create_lock_file(dir_fd->get());
                if (file) return held(std::move(*file));
                if (file.error() != EEXIST) return std::unexpected(io_error(file.error()));
            }
        }
        const auto elapsed = steady_clock::now() - start;
        if (elapsed >= timeout) return std::unexpected(LockError{LockError::Kind::timed_out, {}});
        // The last attempt comes at the timeout, not up to one poll after it.
        std::this_thread::sleep_for(std::min<steady_clock::duration>(milliseconds(40), timeout - elapsed));
    }
}

}  // namespace shared_signin
