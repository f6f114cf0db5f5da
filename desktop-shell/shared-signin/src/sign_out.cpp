#include "shared_signin/sign_out.hpp"

#include "shared_signin/device_lock.hpp"
#include "shared_signin/stamp.hpp"
#include "shared_signin/vault.hpp"

namespace shared_signin {

std::expected<bool, SignInError> sign_out_everywhere(SignInContext& context) {
    auto lock = acquire_device_lock(context.dir, context.lock_timeout);
    if (!lock) return std::unexpected(SignInError{SignInError::Kind::busy, {}});
    const auto record = load_shared_record(context);
    if (!record) return std::unexpected(SignInError{SignInError::Kind::no_vault, {}});
    const bool found = record->has_value();
    if (found) {
        // The platform's answer does not matter: the record goes either way.
        (void)context.client.post_json(
            "/api/auth/logout", nlohmann::json{{"everywhere", true}, {"refreshToken", (*record)->refresh_token}},
            std::nullopt, /*read_body=*/false);
    }
    if (!vault_delete(context)) return std::unexpected(SignInError{SignInError::Kind::no_vault, {}});
    write_signed_out_at(context.dir);
    return found;
}

}  // namespace shared_signin
