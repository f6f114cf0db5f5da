// What every shared sign-in operation is given, and the error every operation reports.
#pragma once
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "shared_signin/net.hpp"

namespace shared_signin {

struct SignInError {
    enum class Kind { busy, refused, no_vault, text };
    Kind kind;
    std::string text;  // for Kind::text: "bad-token", "bad-ticket", "unavailable", "bad-reply"
};

// "busy", "refused", "no-vault" or the carried text.
std::string signin_error_text(const SignInError& error);

struct VaultCoordinates {
    std::string_view service;  // "ir.torvi.desktop.signin"
    std::string_view user;     // "shared"
};
VaultCoordinates vault_coordinates();

struct SignInContext {
    std::filesystem::path dir;
    std::string service;
    std::string user;
    HttpClient client;
    std::chrono::milliseconds lock_timeout;
};

// The shared directory, the coordinates, a new client for the platform and the 3 s lock timeout.
SignInContext signin_context(const Platform& platform);
// The same with the given directory in place of the shared one.
SignInContext signin_context(const Platform& platform, std::filesystem::path dir);

}  // namespace shared_signin
