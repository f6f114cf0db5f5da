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
    explicit DeviceLock(std::filesystem::path path) : path_(std::move(path)), held_(true) {}
    std::filesystem::path path_;
    bool held_;
};

// Creates "device.lock" exclusively, polling every 40 ms until the timeout; a lock file modified more
// than 20 s ago is stale and removed.
std::expected<DeviceLock, LockError> acquire_device_lock(const std::filesystem::path& dir,
                                                         std::chrono::milliseconds timeout);

// Deletes the lock file while held (ignoring a failure) and clears the flag; a second call does nothing.
void release_device_lock(DeviceLock& lock);

// A holder's claim lasts 20 s; a modification time in the future is never stale.
bool is_stale_lock(std::chrono::system_clock::time_point now, std::chrono::system_clock::time_point modified);

}  // namespace shared_signin
