// Who listens to which event: the pages' listeners by window (main thread only) and the
// listeners inside the process (any thread).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "deskview/json.hpp"

namespace deskview::detail {

class EventHub {
public:
    // Page listeners; main thread only.
    void add_page_listener(const std::string& window, const std::string& event, std::uint64_t id);
    void remove_page_listener(const std::string& window, const std::string& event, std::uint64_t id);
    void forget_page(const std::string& window);  // a new document, or the window is gone
    std::vector<std::uint64_t> page_listeners(const std::string& window, const std::string& event) const;

    // Listeners inside the process; any thread.
    std::uint64_t listen(std::string event, std::function<void(const Json&)> handler);
    void unlisten(std::uint64_t id);
    // Calls every listener of event, outside the lock.
    void notify(const std::string& event, const Json& payload);

private:
    std::map<std::string, std::set<std::pair<std::string, std::uint64_t>>> pages_;  // window -> (event, id)

    struct Listener {
        std::string event;
        std::shared_ptr<std::function<void(const Json&)>> handler;
    };
    std::mutex mutex_;
    std::uint64_t next_id_ = 1;
    std::map<std::uint64_t, Listener> listeners_;
};

// The script that hands an event to the page API's listeners with the given ids.
std::string delivery_script(const std::vector<std::uint64_t>& ids, std::string_view event, const Json& payload);

}  // namespace deskview::detail
