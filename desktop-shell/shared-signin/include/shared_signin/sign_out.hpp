// Sign-out everywhere: ends the platform session of the stored record, removes the record and advances
// the signed-out stamp, all under the device lock.
#pragma once
#include <expected>

#include "shared_signin/context.hpp"

namespace shared_signin {

// True when a valid record was found (and signed out), false when there was none; busy or no-vault.
std::expected<bool, SignInError> sign_out_everywhere(SignInContext& context);

}  // namespace shared_signin
