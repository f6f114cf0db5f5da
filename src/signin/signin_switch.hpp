// The on/off switch of the whole shared sign-in: the environment variable TORVI_SHARED_SIGNIN.
#pragma once
#include <optional>
#include <string_view>

// Read anew at every call: off only when the value is "0" once Unicode white space is trimmed at both
// ends; unset, not valid UTF-8, or anything else is on.
bool shared_signin_enabled();

// The same rule on a given value; nothing stands for an unset variable.
bool shared_signin_enabled_value(std::optional<std::string_view> value);
