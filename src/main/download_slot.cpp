#include "main/download_slot.hpp"

DownloadSlot::Guard::Guard(DownloadSlot& slot)
    : slot_(&slot), lock_(slot.mutex_), uncaught_at_start_(std::uncaught_exceptions()) {}

DownloadSlot::Guard::Guard(Guard&& other) noexcept
    : slot_(other.slot_), lock_(std::move(other.lock_)), uncaught_at_start_(other.uncaught_at_start_) {}

DownloadSlot::Guard::~Guard() {
    // More exceptions in flight than when the lock was taken: the holder is unwinding, and the
    // record may be half changed.
    if (lock_.owns_lock() && std::uncaught_exceptions() > uncaught_at_start_) slot_->poisoned_ = true;
}

std::expected<DownloadSlot::Guard, std::string> DownloadSlot::lock() {
    Guard guard(*this);
    if (poisoned_) return std::unexpected(std::string("state poisoned"));
    return guard;
}

bool DownloadSlot::poisoned() const {
    std::lock_guard lock(mutex_);
    return poisoned_;
}
