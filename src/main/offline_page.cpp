#include "main/offline_page.hpp"

#include <webkit2/webkit2.h>

#include "main/offline_error_status.hpp"
#include "main/offline_page_text.hpp"

namespace {

constexpr const char* hook_key = "torvi-offline-page-hook";

// A page loaded from a string with "about:blank" as its base: its origin is opaque, so it is
// never taken for the platform's own page.
void show_offline_page(WebKitWebView* view, std::int32_t status) {
    const auto* hook = static_cast<const OfflinePageHook*>(g_object_get_data(G_OBJECT(view), hook_key));
    if (!hook) return;
    const std::string html = offline_page_html(*hook, status);
    webkit_web_view_load_html(view, html.c_str(), "about:blank");
}

gboolean on_load_failed(WebKitWebView* view, WebKitLoadEvent, gchar*, GError* error, gpointer) {
    const std::int32_t status = offline_error_status(error);
    // Handled, so that WebKit shows no error page of its own either: the page stays as it is.
    if (status == offline_status_cancelled) return TRUE;
    show_offline_page(view, status);
    return TRUE;
}

gboolean on_load_failed_with_tls_errors(WebKitWebView* view, gchar*, GTlsCertificate*, GTlsCertificateFlags errors,
                                        gpointer) {
    show_offline_page(view, offline_tls_status(errors));
    return TRUE;
}

}  // namespace

void install_offline_page(OfflinePageHook hook, WebKitWebView* webview) {
    if (!webview) return;
    // The webview owns the hook; both handlers stay connected for its whole life.
    g_object_set_data_full(G_OBJECT(webview), hook_key, new OfflinePageHook(std::move(hook)),
                           [](gpointer data) { delete static_cast<OfflinePageHook*>(data); });
    g_signal_connect(webview, "load-failed", G_CALLBACK(on_load_failed), nullptr);
    g_signal_connect(webview, "load-failed-with-tls-errors", G_CALLBACK(on_load_failed_with_tls_errors), nullptr);
}
