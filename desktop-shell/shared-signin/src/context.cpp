/*
 * Turns sign-in errors into their text and builds the context the operations run on. The
 * one-argument builder only chooses the directory and passes it to the other, so both give the
 * same coordinates, client and timeout.
 */
#include "shared_signin/context.hpp"

#include "shared_signin/shared_dir.hpp"

namespace shared_signin {

std::string signin_error_text(const SignInError& error) {
    switch (error.kind) {
        case SignInError::Kind::busy: return "busy";
        case SignInError::Kind::refused: return "refused";
        case SignInError::Kind::no_vault: return "no-vault";
        case SignInError::Kind::text: return error.text;
    }
    return error.text;
}

SignInContext signin_context(const Platform& platform) { return signin_context(platform, signin_dir()); }

SignInContext signin_context(const Platform& platform, std::filesystem::path dir) {
    const auto [service, user] = vault_coordinates();
    // The coordinates are views, so they are copied into strings the context owns.
    return SignInContext{std::move(dir), std::string(service), std::string(user), signin_http_client(platform),
                         std::chrono::seconds(3)};
}

}  // namespace shared_signin
