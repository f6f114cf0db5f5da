#include "signin/signin_switch.hpp"

#include <cstdlib>

#include "signin/white_space.hpp"

bool shared_signin_enabled_value(std::optional<std::string_view> value) {
    if (!value) return true;
    const auto trimmed = trim_white_space(*value);
    return !(trimmed && *trimmed == "0");
}

bool shared_signin_enabled() {
    const char* value = std::getenv("TORVI_SHARED_SIGNIN");
    if (value == nullptr) return shared_signin_enabled_value(std::nullopt);
    return shared_signin_enabled_value(std::string_view(value));
}
