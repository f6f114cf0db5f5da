#include "manifest/manifest_config.hpp"

#ifndef TORVI_DESKTOP_ICONS_DIR
#error "the build defines TORVI_DESKTOP_ICONS_DIR"
#endif

ManifestConfig manifest_config() {
    ManifestConfig config;
    config.product_name = "Torvi-morvane";
    config.version = "1.0.0";
    config.identifier = "io.torvi.desktop.morvane";
    config.frontend_dist = "../dist-stub";
    for (const char* name : {"32x32.png", "128x128.png", "128x128@2x.png", "icon.png", "icon.ico"})
        config.bundle_icons.push_back(std::string(TORVI_DESKTOP_ICONS_DIR) + "/" + name);
    return config;
}
