// The web error status that the offline page shows for a failed navigation, the same number on
// every platform the shell runs on.
#pragma once
#include <cstdint>

#include <gio/gio.h>

// Status 14: the navigation was cancelled, or given up by policy (also for an address the view does
// not show); nothing is shown for it.
inline constexpr std::int32_t offline_status_cancelled = 14;

// The status for a load error from GLib, libsoup or WebKit; 0 (unknown) when the table lacks it.
std::int32_t offline_error_status(const GError* error);

// The status for certificate errors of a TLS connection.
std::int32_t offline_tls_status(GTlsCertificateFlags flags);
