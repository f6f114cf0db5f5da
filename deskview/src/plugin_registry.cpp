/*
 * Keeps handlers in a map by name and splits call keys for the lookup.
 */
#include "plugin.hpp"

namespace deskview::detail {

bool PluginRegistry::add(std::string name, PluginHandler handler) {
    return handlers_.emplace(std::move(name), std::move(handler)).second;
}

const PluginHandler* PluginRegistry::find(std::string_view name) const {
    auto it = handlers_.find(name);
    return it == handlers_.end() ? nullptr : &it->second;
}

// The first bar splits, so "plugin:a|b|c" gives "a" and "b|c". Both views point into key's
// storage, which must outlive them.
std::optional<PluginKey> split_plugin_key(std::string_view key) {
    constexpr std::string_view prefix = "plugin:";
    if (!key.starts_with(prefix)) return std::nullopt;
    key.remove_prefix(prefix.size());
    auto bar = key.find('|');
    if (bar == std::string_view::npos) return std::nullopt;
    return PluginKey{key.substr(0, bar), key.substr(bar + 1)};
}

}  // namespace deskview::detail
