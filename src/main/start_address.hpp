// The two addresses the whole run shares: the panel address, and the start address the main window
// opens (the first command-line argument when it is an https address on the panel's host, else the
// panel address).
#pragma once
#include <span>
#include <string>
#include <string_view>

// The built-in start address of this edition: https, the platform's application host, then the
// panel's path and query. Its scheme and host define the panel's host for every same-host check.
std::string_view panel_address();

// The address the main window is meant to open: the accepted first argument exactly as given, or
// panel_address(). Fixed by start-up before the event loop runs; panel_address() until then.
std::string_view start_address();

// `arguments` are the command line without the program path; only the first one counts. An
// accepted argument is given back exactly as written, not in its normalised form.
std::string choose_start_address(std::span<const std::string_view> arguments, std::string_view panel);

// Chooses the run's start address from the command line once, at start-up, before any thread
// or window reads start_address().
void fix_start_address(std::span<const std::string_view> arguments);
