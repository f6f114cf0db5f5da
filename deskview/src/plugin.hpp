// The framework's command groups ("plugins"): a call with the key "plugin:NAME|CMD" goes to the one
// handler registered under NAME, with CMD as its command. Internal to deskview.
#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "deskview/invoke.hpp"

namespace deskview::detail {

// Handles one command of a group: answers the call (now, or later from any thread after moving the
// Invoke out) and gives true, or gives false for a command the group does not have, which the
// framework answers "Command {key} not found". Runs on the main thread.
using PluginHandler = std::function<bool(std::string_view command, Invoke& call)>;

class PluginRegistry {
public:
    // One handler per name; a second add() under a used name replaces nothing and gives false.
    bool add(std::string name, PluginHandler handler);
    // The handler of NAME, or nullptr (the framework then answers "plugin NAME not found").
    const PluginHandler* find(std::string_view name) const;

private:
    std::map<std::string, PluginHandler, std::less<>> handlers_;
};

// The "event" group (events.cpp).
void register_event_plugin(PluginRegistry& registry);

// Every other group, from src/plugins/: its registrations are listed in src/plugins/plugins.cpp.
void register_plugins(PluginRegistry& registry);

// Splits "plugin:NAME|CMD" into NAME and CMD; nothing for a key of another form.
struct PluginKey {
    std::string_view plugin;
    std::string_view command;
};
std::optional<PluginKey> split_plugin_key(std::string_view key);

}  // namespace deskview::detail
