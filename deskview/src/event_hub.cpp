/*
 * Keeps two unrelated registries. Page listeners are ordered (event, id) pairs per window and take
 * no lock, while handlers inside the process sit in a map by id that mutex_ guards. The page side
 * yields just ids, which delivery_script turns into JavaScript; notify calls the process side
 * directly.
 */
#include "event_hub.hpp"

#include <memory>

namespace deskview::detail {

void EventHub::add_page_listener(const std::string& window, const std::string& event, std::uint64_t id) {
    pages_[window].emplace(event, id);
}

void EventHub::remove_page_listener(const std::string& window, const std::string& event, std::uint64_t id) {
    auto it = pages_.find(window);
    if (it != pages_.end()) it->second.erase({event, id});
}

void EventHub::forget_page(const std::string& window) { pages_.erase(window); }

std::vector<std::uint64_t> EventHub::page_listeners(const std::string& window, const std::string& event) const {
    std::vector<std::uint64_t> ids;
    auto it = pages_.find(window);
    if (it == pages_.end()) return ids;
    // Pairs sort by event, then id, so {event, 0} is the lowest key of an event: from (a,7),
    // (b,2), (b,5), asking for b starts at (b,2) and gives 2, 5.
    for (auto entry = it->second.lower_bound({event, 0}); entry != it->second.end() && entry->first == event; ++entry)
        ids.push_back(entry->second);
    return ids;
}

std::uint64_t EventHub::listen(std::string event, std::function<void(const Json&)> handler) {
    std::lock_guard lock(mutex_);
    std::uint64_t id = next_id_++;
    listeners_.emplace(id, Listener{std::move(event), std::make_shared<std::function<void(const Json&)>>(std::move(handler))});
    return id;
}

void EventHub::unlisten(std::uint64_t id) {
    std::lock_guard lock(mutex_);
    listeners_.erase(id);
}

void EventHub::notify(const std::string& event, const Json& payload) {
    // Shared copies keep a handler alive if it is unlistened meanwhile; it may then still run
    // once. Handlers may call listen or unlisten, as mutex_ is free by then.
    std::vector<std::shared_ptr<std::function<void(const Json&)>>> matching;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, listener] : listeners_)
            if (listener.event == event) matching.push_back(listener.handler);
    }
    for (const auto& handler : matching) (*handler)(payload);
}

std::string delivery_script(const std::vector<std::uint64_t>& ids, std::string_view event, const Json& payload) {
    // Invalid UTF-8 is replaced, where a plain dump would throw.
    const auto text = [](const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); };
    return "window.__DESKVIEW__&&window.__DESKVIEW__.__deliver(" + text(Json(ids)) + "," + text(Json(std::string(event))) +
           "," + text(payload) + ");";
}

}  // namespace deskview::detail
