// The framework command groups other than "event". No "menu" and no "tray" group is registered:
// their calls are answered "plugin menu not found" and "plugin tray not found".
#include "plugins.hpp"

namespace deskview::detail {

void register_plugins(PluginRegistry& registry) {
    register_app_plugin(registry);
    register_path_plugin(registry);
    register_window_plugin(registry);
    register_webview_plugin(registry);
    register_image_plugins(registry);
}

}  // namespace deskview::detail
