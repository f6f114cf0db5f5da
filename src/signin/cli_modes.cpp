#include "signin/cli_modes.hpp"

#include "signin/cli_flags.hpp"

#include <cstdio>
#include <string>
#include <string_view>

#include "shared_signin/context.hpp"
#include "shared_signin/sign_out.hpp"
#include "signin/signin_platform.hpp"

namespace {

void print(std::FILE* stream, const std::string& line) {
    std::fputs(line.c_str(), stream);
    std::fflush(stream);
}

int sign_out_mode() {
    auto context = shared_signin::signin_context(signin_platform());
    const auto result = shared_signin::sign_out_everywhere(context);
    if (!result) {
        print(stderr, "shared sign-in: sign-out failed (" + shared_signin::signin_error_text(result.error()) + ")\n");
        return 2;
    }
    print(stdout, std::string("shared sign-in: signed out (") + (*result ? "record removed" : "no record") + ")\n");
    return 0;
}

}  // namespace

std::optional<int> run_signin_cli(int argc, char** argv) {
    switch (signin_cli_mode(argc, argv)) {
        case SigninCliMode::state: return signin_state_mode();
        case SigninCliMode::sign_out: return sign_out_mode();
        case SigninCliMode::none: break;
    }
    return std::nullopt;
}
