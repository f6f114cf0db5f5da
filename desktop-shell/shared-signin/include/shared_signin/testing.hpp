// Hooks for tests only; production code never uses them.
#pragma once
#include <chrono>
#include <expected>
#include <optional>
#include <string>

#include "shared_signin/context.hpp"
#include "shared_signin/net.hpp"

namespace shared_signin {

struct HttpTimeouts {
    std::chrono::milliseconds connect{4000};
    std::chrono::milliseconds headers{8000};
    std::chrono::milliseconds body{8000};
};

// A client like signin_http_client's with shorter timeouts, so that tests of a silent server end soon.
HttpClient signin_http_client_for_tests(const Platform& platform, HttpTimeouts timeouts);

// What the record read gets from the credential store: the matching item's secret and the transfer
// session it came through, "dh-ietf1024-sha256-aes128-cbc-pkcs7" or "plain"; both empty when no item
// matches.
struct VaultSecretRead {
    std::optional<std::string> secret;
    std::string algorithm;
};
std::expected<VaultSecretRead, std::string> read_vault_secret_for_tests(const SignInContext& context);

}  // namespace shared_signin
