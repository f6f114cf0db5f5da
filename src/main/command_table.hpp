// The application's commands as data: name, how it runs, and the function that runs it.
#pragma once
#include <cstddef>
#include <span>
#include <string_view>

#include "deskview/invoke.hpp"

enum class CommandKind {
    sync,   // runs inside the dispatcher on the main thread
    async,  // runs as a detached task on the async runtime
};

struct AppCommand {
    std::string_view name;
    CommandKind kind = CommandKind::sync;
    void (*run)(deskview::Invoke& call) = nullptr;
};

// The commands whose names are exactly `length` bytes long; empty for a length no name has.
std::span<const AppCommand> commands_of_length(std::size_t length);

// The command of exactly this name (bytes compared, case-sensitive), or nullptr.
const AppCommand* find_command(std::string_view name);
