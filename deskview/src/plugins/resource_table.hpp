// Objects that pages hold by number (images, menus and their items): their groups add them, the
// resources group closes them. One table per app; its ids start at 1 and are never reused within a run.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>
#include <utility>

namespace deskview::detail {

class ResourceTable {
public:
    template <class T>
    std::uint64_t add(std::shared_ptr<T> resource) {
        std::lock_guard lock(mutex_);
        auto id = next_id_++;
        resources_.emplace(id, Entry{typeid(T), std::move(resource)});
        return id;
    }

    // The resource under id when it is a T; nullptr otherwise.
    template <class T>
    std::shared_ptr<T> get(std::uint64_t id) const {
        std::lock_guard lock(mutex_);
        auto it = resources_.find(id);
        if (it == resources_.end() || it->second.type != typeid(T)) return nullptr;
        return std::const_pointer_cast<T>(std::static_pointer_cast<const T>(it->second.value));
    }

    // False when no resource has that id.
    bool close(std::uint64_t id) {
        std::lock_guard lock(mutex_);
        return resources_.erase(id) > 0;
    }

private:
    struct Entry {
        std::type_index type;
        std::shared_ptr<const void> value;
    };
    mutable std::mutex mutex_;
    std::uint64_t next_id_ = 1;
    std::map<std::uint64_t, Entry> resources_;
};

}  // namespace deskview::detail
