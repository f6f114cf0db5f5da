// What the app and its web process extension (web-process/) say to each other.
#pragma once
#include <cstdint>

namespace deskview::detail {

// The global of every frame through which its scripts post calls.
inline constexpr const char* channel_global = "__DESKVIEW_CHANNEL__";

// A new document in the main frame, "s": its token (make_document_token), sent when its window
// object is made, before any script of it runs and so before any call of it, on the same page.
inline constexpr const char* document_message_name = "deskview-document";

// A call with the run's invoke key, "(sss)": the calling document's address (empty in a frame), that
// document's token (empty in a frame, so a frame's call never matches the window's top document),
// and the message text. Answered with the reply text, "s".
inline constexpr const char* call_message_name = "deskview-call";

// A call without the run's key was dropped, "(st)": its command for the log, and how many such calls
// the page has dropped so far. Sent for the first forged_reported_singly calls, then at every power of two.
inline constexpr const char* forged_message_name = "deskview-forged";
inline constexpr std::uint64_t forged_reported_singly = 5;

// The folder next to the program where the extension lives; WebKit loads every module in it.
inline constexpr const char* web_process_folder = "deskview-web-process";

}  // namespace deskview::detail
