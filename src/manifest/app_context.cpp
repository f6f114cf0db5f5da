#include "manifest/app_context.hpp"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "deskview/url.hpp"
#include "manifest/window_icon.hpp"
#include "settings.hpp"

EMBEDDED_BUNDLE(permission_manifests)

AppContext build_app_context(AssetStore assets) {
    ManifestConfig config = manifest_config();
    AppIdentity identity = app_identity(config.product_name.value_or(""), config.version);
    PermissionAuthority permissions = build_permission_authority(
        embedded::permission_manifests, {settings::app_host, settings::sibling_host, settings::domain});
    const bool app_manifest_present = permissions.manifests.contains(std::string(app_manifest_key));
    return AppContext{std::move(config), std::move(assets), default_window_icon(), std::move(identity),
                      std::move(permissions), app_manifest_present};
}

namespace {

// "host[:port]" of the build settings to the bare host name, as the URL parser gives it.
std::string host_name(std::string_view host) {
    const auto parsed = deskview::url::parse("https://" + std::string(host) + "/");
    if (!parsed || !parsed->host) throw std::runtime_error("bad host in the build settings: " + std::string(host));
    return *parsed->host;
}

}  // namespace

std::vector<std::string> trusted_host_names(std::string_view app_host, std::string_view sibling_host) {
    std::vector<std::string> names;
    for (std::string_view host : {app_host, sibling_host}) {
        std::string name = host_name(host);
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
    }
    return names;
}

deskview::AppConfig to_app_config(AppContext context) {
    deskview::AppConfig app;
    app.identifier = context.config.identifier;
    app.product_name = context.config.product_name.value_or("");
    app.version = context.config.version;
    app.publisher = context.config.publisher;
    auto assets = std::make_shared<const AssetStore>(std::move(context.assets));
    assets->prepare();
    app.assets = [assets](std::string_view path) { return assets->get_asset(path); };
    app.default_window_icon = context.default_window_icon;
    app.permissions = std::move(context.permissions.acl);
    app.trusted_hosts = trusted_host_names(settings::app_host, settings::sibling_host);
    app.trusted_cert_pem = std::string(settings::trust_cert_pem);
    return app;
}
