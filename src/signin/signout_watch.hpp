// The sign-out watch: when another app of the platform signs out everywhere (the signed-out stamp
// grows), this app clears its browsing data and sends the main window back to the start address. Two
// triggers run the same check: a watcher thread every 1.5 s and the main window gaining focus.
#pragma once
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "deskview/window.hpp"

// What a trigger owns: the main window and its own copy of the start address (before the hand-off).
struct SignoutWatch {
    deskview::Window window;
    std::string start;
};

// What the check does to the main window; each gives false when the window no longer answers.
struct WatchedWindow {
    std::function<void()> clear_browsing_data;            // its failure is ignored
    std::function<bool(const std::string&)> navigate;     // true when the request was accepted
    std::function<bool()> answers;                        // the address query succeeded
};

// Acts on a stamp newer than last_seen_signed_out_at. True: keep watching; false: the window is gone.
bool check_signed_out_elsewhere(const WatchedWindow& window, std::string_view start);
bool check_signed_out_elsewhere(const SignoutWatch& watch);

// The focus-gained listener: one check on the main thread, its result ignored.
void signout_focus_handler(const SignoutWatch& watch);

// The watcher thread's body: a check every 1.5 s, the first 1.5 s after start, until one gives false.
void signout_watcher(SignoutWatch watch);

// Attaches the focus handler and starts the detached watcher thread, each with its own watch. A focus
// listener that cannot be registered is ignored; a thread that cannot start is an error.
std::expected<void, std::string> attach_signout_watch(const deskview::Window& main, std::string_view start);
