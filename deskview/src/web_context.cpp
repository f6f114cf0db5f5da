#include "web_context.hpp"

#include <unistd.h>

#include <cstdio>

#include "local_scheme.hpp"
#include "web_process_messages.hpp"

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

// The extension lives in a folder of its own next to the program (WebKit loads every module of the
// folder); the modules of the program lie next to it too.
std::string web_process_extension_folder() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    const std::string program = n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
    const auto slash = program.rfind('/');
    return (slash == std::string::npos ? std::string(".") : program.substr(0, slash)) + "/" + web_process_folder;
}

void load_web_process_extension(WebKitWebContext* context, const std::string& invoke_key) {
    const std::string folder = web_process_extension_folder();
    if (!g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR))
        std::fprintf(stderr, "deskview: the web process extension is missing: %s\n", folder.c_str());
    webkit_web_context_set_web_extensions_directory(context, folder.c_str());
    webkit_web_context_set_web_extensions_initialization_user_data(context, g_variant_new_string(invoke_key.c_str()));
}

}  // namespace

std::string local_page_address(std::string_view asset_path) {
    while (asset_path.starts_with('/')) asset_path.remove_prefix(1);
    return std::string(local_scheme) + "://localhost/" + std::string(asset_path);
}

bool is_local_address(std::string_view address) {
    const std::string origin = std::string(local_scheme) + "://localhost";
    if (!address.starts_with(origin)) return false;
    address.remove_prefix(origin.size());
    return address.empty() || address.starts_with('/');
}

WebContext::WebContext(const AppConfig& config, const std::string& invoke_key) : assets_(config.assets) {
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
    load_web_process_extension(context_.get(), invoke_key);
}

}  // namespace deskview::detail
