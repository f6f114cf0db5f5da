// The setup step: runs once on the main thread when the event loop is ready, and builds the main
// window.
#pragma once
#include <expected>
#include <string>
#include <string_view>

#include "deskview/app.hpp"

struct SetupEnv {
    std::string title;
    std::string start;  // the start address
};

// The main window's initialization script: the start address and the boot language as quoted
// strings, then the page scripts.
std::string main_window_script(std::string_view start, std::string_view boot_language, std::string_view page_scripts);

// Whether an address opens as a web address: it begins with "http", or it parses as an http or
// https address (so also in capitals or after blanks, as a start address may be written).
bool is_web_address(std::string_view address);

// What the main window opens for an address: the parsed address for a web address, "invalid
// start address" when that does not parse, else the local page "index.html".
std::expected<deskview::WindowAddress, std::string> main_window_address(std::string_view address);

std::expected<void, std::string> setup_shell(deskview::App& app, SetupEnv env);
