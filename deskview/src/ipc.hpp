// The IPC channel: a call from a page arrives as a script message with reply, is checked (invoke
// key, then permissions) and goes to its handler; the answer settles the page's promise.
#pragma once
#include <webkit2/webkit2.h>

#include <optional>
#include <string>
#include <string_view>

#include "deskview/acl.hpp"
#include "deskview/invoke.hpp"

namespace deskview::detail {

struct AppImpl;
class WindowHost;

// The name of the script message handler the page API posts to.
inline constexpr std::string_view channel_name = "deskview";

// Main thread: takes one message of the channel. A wrong or missing invoke key writes one line to
// stderr and the call is never answered.
void receive_call(AppImpl& app, WindowHost& host, JSCValue* message, WebKitScriptMessageReply* reply);

// Main thread: the permission check, then the framework command group or the app's handler. A call
// whose payload could not be read (payload_error) passes the check first and is then rejected with it.
void dispatch_call(AppImpl& app, const Caller& caller, Invoke call, std::optional<std::string> payload_error = {});

}  // namespace deskview::detail
