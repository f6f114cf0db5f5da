#include "main/offline_error_status.hpp"

#include <string_view>

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

namespace {

// Web error statuses the page can show.
enum Status : std::int32_t {
    unknown = 0,
    client_certificate = 3,
    certificate_invalid = 5,
    server_unreachable = 6,
    timeout = 7,
    invalid_server_response = 8,
    connection_reset = 10,
    disconnected = 11,
    cannot_connect = 12,
    host_name_not_resolved = 13,
    cancelled = offline_status_cancelled,
    redirect_failed = 15,
};

struct ErrorStatus {
    std::string_view domain;  // the error domain's quark name
    int code;
    std::int32_t status;
};

// Domains by their registered names, so the table is plain data.
constexpr ErrorStatus error_statuses[] = {
    {"g-resolver-error-quark", G_RESOLVER_ERROR_NOT_FOUND, host_name_not_resolved},
    {"g-resolver-error-quark", G_RESOLVER_ERROR_TEMPORARY_FAILURE, host_name_not_resolved},
    {"g-io-error-quark", G_IO_ERROR_HOST_NOT_FOUND, host_name_not_resolved},
    {"g-io-error-quark", G_IO_ERROR_CONNECTION_REFUSED, cannot_connect},
    {"g-io-error-quark", G_IO_ERROR_TIMED_OUT, timeout},
    {"g-io-error-quark", G_IO_ERROR_CONNECTION_CLOSED, connection_reset},
    {"g-io-error-quark", G_IO_ERROR_NOT_CONNECTED, disconnected},
    {"g-io-error-quark", G_IO_ERROR_HOST_UNREACHABLE, server_unreachable},
    {"g-io-error-quark", G_IO_ERROR_NETWORK_UNREACHABLE, server_unreachable},
    {"g-io-error-quark", G_IO_ERROR_CANCELLED, cancelled},
    {"g-tls-error-quark", G_TLS_ERROR_BAD_CERTIFICATE, certificate_invalid},
    {"g-tls-error-quark", G_TLS_ERROR_CERTIFICATE_REQUIRED, client_certificate},
    {"g-tls-error-quark", G_TLS_ERROR_NOT_TLS, invalid_server_response},
    {"soup-session-error-quark", SOUP_SESSION_ERROR_PARSING, invalid_server_response},
    {"soup-session-error-quark", SOUP_SESSION_ERROR_ENCODING, invalid_server_response},
    {"soup-session-error-quark", SOUP_SESSION_ERROR_TOO_MANY_REDIRECTS, redirect_failed},
    {"soup-session-error-quark", SOUP_SESSION_ERROR_REDIRECT_NO_LOCATION, redirect_failed},
    {"soup-session-error-quark", SOUP_SESSION_ERROR_REDIRECT_BAD_URI, redirect_failed},
    {"WebKitNetworkError", WEBKIT_NETWORK_ERROR_CANCELLED, cancelled},
    // A navigation given up by a policy decision (ignored, or turned into a download).
    {"WebKitPolicyError", WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE, cancelled},
    // A navigation to an address the view does not show (mailto:, tel:, an unknown scheme): given
    // up before it began, the page stays as it is.
    {"WebKitPolicyError", WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI, cancelled},
    // Media content: WebKit starts the load anew itself.
    {"WebKitPluginError", WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD, cancelled},
};

}  // namespace

std::int32_t offline_error_status(const GError* error) {
    if (!error) return unknown;
    const char* name = g_quark_to_string(error->domain);
    if (!name) return unknown;
    for (const ErrorStatus& entry : error_statuses)
        if (entry.code == error->code && entry.domain == name) return entry.status;
    return unknown;
}

std::int32_t offline_tls_status(GTlsCertificateFlags flags) {
    if (flags & G_TLS_CERTIFICATE_BAD_IDENTITY) return 1;
    if (flags & (G_TLS_CERTIFICATE_EXPIRED | G_TLS_CERTIFICATE_NOT_ACTIVATED)) return 2;
    if (flags & G_TLS_CERTIFICATE_REVOKED) return 4;
    return certificate_invalid;
}
