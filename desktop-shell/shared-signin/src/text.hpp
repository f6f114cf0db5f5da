// Small text helpers of the library.
#pragma once
#include <string_view>

namespace shared_signin {

bool is_utf8(std::string_view text);
// Trims every character with the Unicode White_Space property at both ends (the text must be UTF-8).
std::string_view trim_unicode_space(std::string_view text);

}  // namespace shared_signin
