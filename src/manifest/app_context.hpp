// Everything the framework is built from besides code: configuration, identity, the local pages,
// the default window icon and the permission data. Built once at start-up, immutable afterwards.
//
// The framework's page API script is not part of the context: deskview owns it and injects it into
// every page of every webview by itself.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "deskview/app.hpp"
#include "manifest/app_identity.hpp"
#include "manifest/asset_store.hpp"
#include "manifest/manifest_config.hpp"
#include "manifest/permissions.hpp"

struct AppContext {
    ManifestConfig config;
    AssetStore assets;
    deskview::Icon default_window_icon;  // refers to constant data
    AppIdentity identity;
    PermissionAuthority permissions;
    bool app_manifest_present = false;  // the application's commands go through the check as well
};

// Runs on the context thread. Throws (std::runtime_error) when a compiled-in value does not parse:
// the version text, or a window or URL pattern of the permission data.
AppContext build_app_context(AssetStore assets);

// The framework's configuration from the context: identity, pages, icon, the allowed-command table
// and the trusted hosts of the build settings (application host and sibling host, without port).
// The caller adds the invoke handler and the setup step. Throws std::runtime_error when a host of
// the build settings does not parse.
deskview::AppConfig to_app_config(AppContext context);

// The host names (without port, as the URL parser gives them) for which the build's certificate is
// trusted, each once. Throws std::runtime_error for a host that does not parse.
std::vector<std::string> trusted_host_names(std::string_view app_host, std::string_view sibling_host);
