#include "signin/cli_flags.hpp"

#include <string_view>

SigninCliMode signin_cli_mode(int argc, char** argv) {
    bool state = false, sign_out = false;
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        state = state || arg == "--torvi-signin-state";
        sign_out = sign_out || arg == "--torvi-signout";
    }
    return state ? SigninCliMode::state : sign_out ? SigninCliMode::sign_out : SigninCliMode::none;
}
