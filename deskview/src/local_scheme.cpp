/*
 * Answers requests for the local scheme from an AssetSource callback. serve normalises the path,
 * asks the callback for the bytes and hands them to WebKit as a memory stream with a type guessed
 * from the extension. The callback reaches serve as the user data given at registration, so it is
 * read at each request and not copied.
 */
#include "local_scheme.hpp"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "gobject_ptr.hpp"
#include "web_context.hpp"

namespace deskview::detail {

// The first matching suffix wins and case counts: "/data.json" does not end in ".js" and gets
// application/json, while "/A.PNG" falls through to application/octet-stream.
std::string_view mime_type_for(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> types{{
        {".html", "text/html"},
        {".htm", "text/html"},
        {".js", "text/javascript"},
        {".mjs", "text/javascript"},
        {".css", "text/css"},
        {".json", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},
        {".wasm", "application/wasm"},
        {".txt", "text/plain"},
        {".webp", "image/webp"},
    }};
    for (const auto& [extension, type] : types)
        if (path.ends_with(extension)) return type;
    return "application/octet-stream";
}

namespace {

void serve(WebKitURISchemeRequest* request, gpointer data) {
    const auto* assets = static_cast<const AssetSource*>(data);
    std::string path = webkit_uri_scheme_request_get_path(request);
    if (path.empty() || path == "/") path = "/index.html";
    // "/a%20b.html" becomes "/a b.html". An invalid escape gives null, and the path is then used
    // as it came.
    char* unescaped = g_uri_unescape_string(path.c_str(), nullptr);
    if (unescaped) {
        path = unescaped;
        g_free(unescaped);
    }
    std::optional<std::vector<std::uint8_t>> bytes;
    // An unset source counts as having no page, so the request fails with NOT_FOUND.
    if (*assets) bytes = (*assets)(path);
    if (!bytes) {
        GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no local page %s", path.c_str());
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    // The bytes are not copied: the GBytes points into this heap vector and deletes it when its
    // last reference goes. The stream holds a reference of its own, so the unref at the end drops
    // just this function's.
    auto* owned = new std::vector<std::uint8_t>(std::move(*bytes));
    GBytes* gbytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                                [](gpointer p) { delete static_cast<std::vector<std::uint8_t>*>(p); }, owned);
    auto stream = GPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(gbytes));
    const std::string type(mime_type_for(path));
    webkit_uri_scheme_request_finish(request, stream.get(), static_cast<gint64>(g_bytes_get_size(gbytes)), type.c_str());
    g_bytes_unref(gbytes);
}

}  // namespace

void register_local_scheme(WebKitWebContext* context, const AssetSource* assets) {
    const std::string scheme(local_scheme);
    // The cast only satisfies gpointer; serve reads the source as const again. No destroy callback
    // is given, so the context never frees it.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, const_cast<AssetSource*>(assets), nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    // Local: web pages may neither load nor navigate to it; only the app and its local pages do.
    webkit_security_manager_register_uri_scheme_as_local(security, scheme.c_str());
}

}  // namespace deskview::detail
