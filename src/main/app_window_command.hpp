// A second instance of the program, started on an address of the panel's host.
#pragma once
#include <expected>
#include <string>
#include <string_view>

#include "deskview/invoke.hpp"

void torvi_open_app_window(deskview::Invoke& call);

// The argument for the second instance: the address in its normalised form when it is https on
// the panel's host; else the rejection text.
std::expected<std::string, std::string> second_instance_address(std::string_view url);

// Starts the running program's own executable with one argument, standard streams inherited,
// neither waited for nor left behind as a zombie. The error is the system's text.
std::expected<void, std::string> start_own_executable(const std::string& argument);
