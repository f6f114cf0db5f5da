// The registrations of the command groups in this folder, called by register_plugins.
#pragma once
#include <map>
#include <memory>
#include <string_view>

#include "plugin.hpp"
#include "resource_table.hpp"

namespace deskview::detail {

void register_app_plugin(PluginRegistry& registry);
void register_path_plugin(PluginRegistry& registry);
void register_window_plugin(PluginRegistry& registry);
void register_webview_plugin(PluginRegistry& registry);
// "image" and "resources", and "menu", share one resource table: the resources group closes images,
// menus and items alike.
void register_image_plugins(PluginRegistry& registry, const std::shared_ptr<ResourceTable>& table);
void register_menu_plugin(PluginRegistry& registry, const std::shared_ptr<ResourceTable>& table);

// A group whose commands work on the resource table.
using TableCommand = void (*)(Invoke& call, ResourceTable& table);
using TableCommands = std::map<std::string_view, TableCommand, std::less<>>;

inline PluginHandler with_table(const TableCommands& commands, std::shared_ptr<ResourceTable> table) {
    return [&commands, table = std::move(table)](std::string_view command, Invoke& call) {
        auto it = commands.find(command);
        if (it == commands.end()) return false;
        it->second(call, *table);
        return true;
    };
}

}  // namespace deskview::detail
