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

// What the main window opens for an address: the local page "index.html" for anything that does
// not begin with "http", else the parsed address; "invalid start address" when that does not parse.
std::expected<deskview::WindowAddress, std::string> main_window_address(std::string_view address);

std::expected<void, std::string> setup_shell(deskview::App& app, SetupEnv env);
