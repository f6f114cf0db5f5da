#include "signin/signin_platform.hpp"

#include <chrono>
#include <string>

#include "settings.hpp"

shared_signin::Platform signin_platform() {
    return shared_signin::Platform{"https://" + std::string(settings::app_host), std::string(settings::trust_cert_pem)};
}

shared_signin::SignInContext app_signin_context(std::filesystem::path dir) {
    const auto coordinates = shared_signin::vault_coordinates();
    return shared_signin::SignInContext{std::move(dir), std::string(coordinates.service),
                                        std::string(coordinates.user),
                                        shared_signin::signin_http_client(signin_platform()),
                                        std::chrono::seconds(3)};
}
