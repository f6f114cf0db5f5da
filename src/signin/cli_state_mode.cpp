#include <cstdio>

#include "shared_signin/vault.hpp"
#include "signin/cli_modes.hpp"

// Only the credential store is read: the mode needs no directory, lock or HTTP client, and the module
// that carries it alone does not load the HTTP client's libraries.
int signin_state_mode() {
    const auto record = shared_signin::load_shared_record(shared_signin::vault_coordinates());
    const bool signed_in = record && record->has_value();
    std::fputs(signed_in ? "shared sign-in: signed in\n" : "shared sign-in: signed out\n", stdout);
    std::fflush(stdout);
    return 0;
}
