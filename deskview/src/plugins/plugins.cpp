// The framework command groups other than "event": each group's registration is called here.
#include "plugin.hpp"

namespace deskview::detail {

void register_plugins(PluginRegistry& /*registry*/) {
    // The path, window, webview and app groups are added here as they land.
}

}  // namespace deskview::detail
