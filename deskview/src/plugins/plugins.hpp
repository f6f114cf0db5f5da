// The registrations of the command groups in this folder, called by register_plugins.
#pragma once
#include "plugin.hpp"

namespace deskview::detail {

void register_app_plugin(PluginRegistry& registry);
void register_path_plugin(PluginRegistry& registry);
void register_window_plugin(PluginRegistry& registry);
void register_webview_plugin(PluginRegistry& registry);
void register_image_plugins(PluginRegistry& registry);  // "image" and "resources", sharing one resource table

}  // namespace deskview::detail
