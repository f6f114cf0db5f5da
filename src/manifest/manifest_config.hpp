// The application's built-in configuration: the values this edition sets. Everything else is the
// framework's default (no windows from the configuration, the page API in every page, no content
// security policy, no frozen prototype).
#pragma once
#include <optional>
#include <string>
#include <vector>

struct ManifestConfig {
    std::optional<std::string> product_name;
    std::string version;
    std::string identifier;              // also names the webview data folders
    std::optional<std::string> publisher;
    std::string frontend_dist;           // relative to the manifest; build time only
    std::vector<std::string> bundle_icons;  // absolute paths on the build machine; build time only
};

ManifestConfig manifest_config();
