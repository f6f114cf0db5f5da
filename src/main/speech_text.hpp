// The text, language and rate arguments handed to the speech tool.
#pragma once
#include <string>
#include <string_view>

// The rate for the tool's "-r" option in -100..100, in decimal, from the page's rate (1.0 normal).
std::string speech_rate_value(float rate);

// The language part of a tag: up to, not including, its first "-" or "_".
std::string_view speech_language_part(std::string_view lang);

// The text without its NUL characters: an argument of the tool ends at the first one.
std::string without_nul(std::string_view text);

// The first max_scalars Unicode scalar values of a UTF-8 text.
std::string_view speech_cut(std::string_view text, std::size_t max_scalars = 400);
