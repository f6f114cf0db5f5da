// Access to the native webview, for code that needs WebKitGTK itself (the offline page, say).
#pragma once
#include <functional>

#include <webkit2/webkit2.h>

#include "deskview/window.hpp"

namespace deskview {

// Runs fn with the window's WebKitWebView on the main thread (inline there, else posted without
// waiting). False when the window does not exist or the request cannot be posted.
bool with_webview(const Window& window, std::function<void(WebKitWebView*)> fn);

}  // namespace deskview
