#include "web_context.hpp"

#include <cstdio>

#include "local_scheme.hpp"

namespace deskview::detail {

namespace {

std::string xdg_folder(const char* base, const std::string& identifier) {
    std::string folder = base;
    if (!identifier.empty()) folder += "/" + identifier;
    return folder;
}

void trust_certificate(WebKitWebContext* context, const AppConfig& config) {
    if (config.trusted_cert_pem.empty() || config.trusted_hosts.empty()) return;
    GError* error = nullptr;
    auto cert = GPtr<GTlsCertificate>::adopt(g_tls_certificate_new_from_pem(config.trusted_cert_pem.c_str(), -1, &error));
    if (!cert) {
        std::fprintf(stderr, "deskview: the trusted certificate does not parse: %s\n", error ? error->message : "");
        g_clear_error(&error);
        return;
    }
    for (const std::string& host : config.trusted_hosts)
        webkit_web_context_allow_tls_certificate_for_host(context, cert.get(), host.c_str());
}

}  // namespace

std::string local_page_address(std::string_view asset_path) {
    while (asset_path.starts_with('/')) asset_path.remove_prefix(1);
    return std::string(local_scheme) + "://localhost/" + std::string(asset_path);
}

bool is_local_address(std::string_view address) {
    return address.starts_with(std::string(local_scheme) + ":");
}

WebContext::WebContext(const AppConfig& config) : assets_(config.assets) {
    const std::string data_dir = xdg_folder(g_get_user_data_dir(), config.identifier);
    const std::string cache_dir = xdg_folder(g_get_user_cache_dir(), config.identifier);
    data_manager_ = GPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
        "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
    context_ = GPtr<WebKitWebContext>::adopt(webkit_web_context_new_with_website_data_manager(data_manager_.get()));
    // Cookies are kept in memory unless given a file; they belong with the rest of the webview data.
    const std::string cookies = data_dir + "/cookies.sqlite";
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(data_manager_.get()),
                                                 cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);

    register_local_scheme(context_.get(), &assets_);
    trust_certificate(context_.get(), config);
}

}  // namespace deskview::detail
