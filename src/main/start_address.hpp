// Which address the main window opens: the first command-line argument when it is an https
// address on the panel's host, else the panel address.
#pragma once
#include <span>
#include <string>
#include <string_view>

// `arguments` are the command line without the program path; only the first one counts. An
// accepted argument is given back exactly as written, not in its normalised form.
std::string choose_start_address(std::span<const std::string_view> arguments, std::string_view panel);

// Chooses the run's start address from the command line once, at start-up, before any thread
// or window reads start_address().
void fix_start_address(std::span<const std::string_view> arguments);
