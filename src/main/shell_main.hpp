// The program's start-up, and the two addresses the whole run shares.
#pragma once
#include <string_view>

// The built-in start address of this edition: https, the platform's application host, then the
// panel's path and query. Its scheme and host define the panel's host for every same-host check.
std::string_view panel_address();

// The address the main window is meant to open: the accepted first argument exactly as given, or
// panel_address(). Fixed by shell_main before the event loop runs; panel_address() until then.
std::string_view start_address();

// The whole start-up; gives the process's exit code.
int shell_main(int argc, char** argv);
