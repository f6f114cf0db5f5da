// The offline page of the main window: a failed navigation shows a small built-in page that
// names the platform, shows the error code and goes back to the start address.
#pragma once
#include <string>

typedef struct _WebKitWebView WebKitWebView;

struct OfflinePageHook {
    std::string title;  // the window title, shown as the page's title and heading
    std::string retry;  // the address the page goes back to (a copy of the start address)
};

// Turns the webview's own error page off and shows the offline page on every failed
// navigation for the rest of the webview's life. Main thread only.
void install_offline_page(OfflinePageHook hook, WebKitWebView* webview);
