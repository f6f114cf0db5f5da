// The device lock: a cross-process mutex made of the file "device.lock" in the shared directory. Every
// writer of the record or the stamp holds it.
#pragma once
#include <chrono>
#include <expected>
#include <filesystem>
#include <string>

namespace shared_signin {

struct LockError {
    enum class Kind { timed_out, io };
    Kind kind;
    std::string text;  // the operating system's reason for an I/O failure
};

// Keeps the shared directory and its lock file open while held, so that the release can tell whether
// the name still stands for this holder's file.
class DeviceLock {
public:
    DeviceLock(DeviceLock&& other) noexcept;
    DeviceLock& operator=(DeviceLock&& other) noexcept;
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;
    ~DeviceLock();

    const std::filesystem::path& path() const { return path_; }
    bool held() const { return held_; }

private:
    friend std::expected<DeviceLock, LockError> acquire_device_lock(const std::filesystem::path& dir,
                                                                    std::chrono::milliseconds timeout);
    friend void release_device_lock(DeviceLock& lock);
    DeviceLock(std::filesystem::path path, int dir_fd, int file_fd)
        : path_(std::move(path)), held_(true), dir_fd_(dir_fd), file_fd_(file_fd) {}
    std::filesystem::path path_;
    bool held_;
    int dir_fd_ = -1;
    int file_fd_ = -1;
};

// Creates "device.lock" exclusively, polling every 40 ms until the timeout; a lock file modified more
// than 20 s ago is stale and removed. Breaking a stale file happens under an advisory lock on the
// directory, so that of several waiters only one replaces it.
std::expected<DeviceLock, LockError> acquire_device_lock(const std::filesystem::path& dir,
                                                         std::chrono::milliseconds timeout);

// While held: deletes the lock file when the name is still this holder's file (a holder past its 20 s
// may have been succeeded), ignoring a failure, and clears the flag; a second call does nothing.
void release_device_lock(DeviceLock& lock);

// A holder's claim lasts 20 s; a modification time in the future is never stale.
bool is_stale_lock(std::chrono::system_clock::time_point now, std::chrono::system_clock::time_point modified);

}  // namespace shared_signin
