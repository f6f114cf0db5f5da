// The one download record of the run (the installer being handed over piece by piece), shared
// through the framework's managed state and guarded by a mutex that a failing holder poisons.
#pragma once
#include <cstdint>
#include <exception>
#include <expected>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

struct DownloadRecord {
    std::optional<std::filesystem::path> path;  // the installer file; none: no download in progress
    std::uint64_t total = 0;                    // the announced size; 0: none announced
    std::uint64_t received = 0;                 // bytes appended so far
};

class DownloadSlot {
public:
    // Holds the lock while it lives. When it is destroyed while an exception leaves the holder's
    // scope, the slot stays poisoned for the rest of the run.
    class Guard {
    public:
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        Guard(Guard&& other) noexcept;
        ~Guard();

        DownloadRecord& operator*() const { return slot_->record_; }
        DownloadRecord* operator->() const { return &slot_->record_; }

    private:
        friend class DownloadSlot;
        explicit Guard(DownloadSlot& slot);

        DownloadSlot* slot_;
        std::unique_lock<std::mutex> lock_;
        int uncaught_at_start_;
    };

    // The lock, or "state poisoned".
    std::expected<Guard, std::string> lock();
    bool poisoned() const;

private:
    mutable std::mutex mutex_;
    DownloadRecord record_;
    bool poisoned_ = false;  // read and written only under mutex_
};
