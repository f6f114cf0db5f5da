#include "main/command_table.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "main/commands.hpp"

namespace {

// One line per command; owners of a command add its line here.
constexpr AppCommand table[] = {
    {"tts_available", CommandKind::sync, tts_available},
    {"tts_speak", CommandKind::sync, tts_speak},
    {"tts_stop", CommandKind::sync, tts_stop},
    {"torvi_gate_open", CommandKind::sync, torvi_gate_open},
    {"torvi_gate_show", CommandKind::sync, torvi_gate_show},
    {"torvi_app_ready", CommandKind::sync, torvi_app_ready},
    {"torvi_open_app_window", CommandKind::sync, torvi_open_app_window},
    {"torvi_update_begin", CommandKind::sync, torvi_update_begin},
    {"torvi_update_chunk", CommandKind::sync, torvi_update_chunk},
    {"torvi_update_install", CommandKind::sync, torvi_update_install},
    {"torvi_window_ctl", CommandKind::async, torvi_window_ctl},
    {"torvi_open_window", CommandKind::async, torvi_open_window},
    {"torvi_signin_mint", CommandKind::async, torvi_signin_mint},
    {"torvi_signin_share", CommandKind::async, torvi_signin_share},
    {"torvi_signin_state", CommandKind::sync, torvi_signin_state},
    {"torvi_signin_forget", CommandKind::async, torvi_signin_forget},
    {"torvi_signin_forget_here", CommandKind::async, torvi_signin_forget_here},
};

constexpr std::size_t count = std::size(table);

constexpr std::size_t longest = [] {
    std::size_t n = 0;
    for (const AppCommand& c : table) n = std::max(n, c.name.size());
    return n;
}();

// The table ordered by name length, and where each length begins in it, so that a lookup is one
// index step and then only the few names of the right length.
constexpr std::array<AppCommand, count> by_length = [] {
    std::array<AppCommand, count> sorted{};
    // An insertion sort: the standard's stable sort is not usable at compile time.
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t at = i;
        while (at > 0 && sorted[at - 1].name.size() > table[i].name.size()) {
            sorted[at] = sorted[at - 1];
            --at;
        }
        sorted[at] = table[i];
    }
    return sorted;
}();

constexpr std::array<std::size_t, longest + 2> starts = [] {
    std::array<std::size_t, longest + 2> at{};
    for (std::size_t length = 0; length <= longest + 1; ++length) {
        at[length] = static_cast<std::size_t>(
            std::ranges::find_if(by_length, [&](const AppCommand& c) { return c.name.size() >= length; }) -
            by_length.begin());
    }
    return at;
}();

}  // namespace

std::span<const AppCommand> commands_of_length(std::size_t length) {
    if (length > longest) return {};
    return std::span<const AppCommand>(by_length).subspan(starts[length], starts[length + 1] - starts[length]);
}

const AppCommand* find_command(std::string_view name) {
    for (const AppCommand& c : commands_of_length(name.size())) {
        if (std::memcmp(c.name.data(), name.data(), name.size()) == 0) return &c;
    }
    return nullptr;
}
