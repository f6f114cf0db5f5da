#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

#include "main/command_table.hpp"

namespace {

// A name that differs from a command by case, a blank or one letter is another name, unless it
// happens to be a command of its own.
TEST(CommandTable, NamesMatchExactlyAndNothingElse) {
    for (std::size_t length = 0; length <= 32; ++length) {
        for (const AppCommand& command : commands_of_length(length)) {
            const std::string name(command.name);
            ASSERT_EQ(find_command(name), &command) << name;
            std::string upper = name;
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            for (const std::string& other : {upper, name + " ", " " + name, name.substr(0, name.size() - 1),
                                             name.substr(1), name + "_"}) {
                const AppCommand* found = find_command(other);
                EXPECT_TRUE(found == nullptr || found->name == other) << other;
            }
        }
    }
    using namespace std::string_view_literals;
    for (std::string_view unknown : {""sv, "oxel_devtools"sv, "oxel_private_window"sv, "oxel_set_options"sv,
                                     "torvi_gate_opem"sv, "torvi_gate_open\0"sv, "plugin:event|listen"sv}) {
        EXPECT_EQ(find_command(unknown), nullptr) << unknown;
    }
}

TEST(CommandTable, EveryCommandIsListedOnceWithItsKind) {
    struct Expected {
        const char* name;
        CommandKind kind;
    };
    const Expected expected[] = {
        {"tts_available", CommandKind::sync},
        {"tts_speak", CommandKind::sync},
        {"tts_stop", CommandKind::sync},
        {"torvi_gate_open", CommandKind::sync},
        {"torvi_gate_show", CommandKind::sync},
        {"torvi_app_ready", CommandKind::sync},
        {"torvi_open_app_window", CommandKind::sync},
        {"torvi_update_begin", CommandKind::sync},
        {"torvi_update_chunk", CommandKind::sync},
        {"torvi_update_install", CommandKind::sync},
        {"torvi_signin_state", CommandKind::sync},
        {"torvi_window_ctl", CommandKind::async},
        {"torvi_open_window", CommandKind::async},
        {"torvi_signin_mint", CommandKind::async},
        {"torvi_signin_share", CommandKind::async},
        {"torvi_signin_forget", CommandKind::async},
        {"torvi_signin_forget_here", CommandKind::async},
    };
    std::size_t listed = 0;
    for (std::size_t length = 0; length <= 32; ++length) listed += commands_of_length(length).size();
    EXPECT_EQ(listed, std::size(expected));
    for (const auto& e : expected) {
        const AppCommand* command = find_command(e.name);
        ASSERT_NE(command, nullptr) << e.name;
        EXPECT_EQ(command->kind, e.kind) << e.name;
        EXPECT_NE(command->run, nullptr) << e.name;
    }
}

}  // namespace
