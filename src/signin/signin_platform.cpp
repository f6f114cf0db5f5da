#include "signin/signin_platform.hpp"

#include <string>

#include "settings.hpp"

shared_signin::Platform signin_platform() {
    return shared_signin::Platform{"https://" + std::string(settings::app_host), std::string(settings::trust_cert_pem)};
}

shared_signin::SignInContext app_signin_context(std::filesystem::path dir) {
    return shared_signin::signin_context(signin_platform(), std::move(dir));
}
