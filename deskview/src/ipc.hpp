// The IPC channel: a call from a page arrives from the web process extension (web-process/) as a user
// message with reply, carrying the identity of the document that made it; it is checked (permissions
// for that document) and goes to its handler; the answer settles the page's promise.
#pragma once
#include <webkit2/webkit2.h>

#include <optional>
#include <string>

#include "deskview/acl.hpp"
#include "deskview/invoke.hpp"

namespace deskview::detail {

struct AppImpl;
class WindowHost;

// Main thread: takes one user message of the web process extension; false for a message of
// another name.
bool receive_message(AppImpl& app, WindowHost& host, WebKitUserMessage* message);

// Main thread: the permission check, then the framework command group or the app's handler. A call
// whose payload could not be read (payload_error) passes the check first and is then rejected with it.
void dispatch_call(AppImpl& app, const Caller& caller, Invoke call, std::optional<std::string> payload_error = {});

}  // namespace deskview::detail
