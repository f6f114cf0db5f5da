// Trimming by the Unicode White_Space property, as the sign-in texts and the text to speak are judged.
#pragma once
#include <optional>
#include <string_view>

// The text without the White_Space characters at both ends; nothing when it is not valid UTF-8.
std::optional<std::string_view> trim_white_space(std::string_view text);

// True when the text is empty or White_Space only (a text that is not valid UTF-8 is not blank).
bool is_blank(std::string_view text);
