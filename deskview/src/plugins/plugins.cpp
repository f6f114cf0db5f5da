// The framework command groups other than "event". No "tray" group is registered: its calls are
// answered "plugin tray not found".
#include "plugins.hpp"

namespace deskview::detail {

void register_plugins(PluginRegistry& registry) {
    register_app_plugin(registry);
    register_path_plugin(registry);
    register_window_plugin(registry);
    register_webview_plugin(registry);
    auto resources = std::make_shared<ResourceTable>();
    register_image_plugins(registry, resources);
    register_menu_plugin(registry, resources);
}

}  // namespace deskview::detail
