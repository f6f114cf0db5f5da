#include "main/speech_text.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include <unicode/utf8.h>

std::string speech_rate_value(float rate) {
    // In 32-bit floats throughout, as the tool's rate has always been computed.
    float r = rate < 0.1f ? 0.1f : rate;  // NaN compares false and stays NaN
    if (r > 2.0f) r = 2.0f;
    const float s = std::roundf((r - 1.0f) * 100.0f);
    std::int32_t value = 0;
    if (std::isnan(s))
        value = 0;
    else if (s >= 2147483648.0f)
        value = std::numeric_limits<std::int32_t>::max();
    else if (s < -2147483648.0f)
        value = std::numeric_limits<std::int32_t>::min();
    else
        value = static_cast<std::int32_t>(s);
    if (value > 100) value = 100;
    if (value < -100) value = -100;
    return std::to_string(value);
}

std::string_view speech_language_part(std::string_view lang) {
    return lang.substr(0, lang.find_first_of("-_"));
}

std::string without_nul(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\0') out += c;
    return out;
}

std::string_view speech_cut(std::string_view text, std::size_t max_scalars) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t at = 0;
    for (std::size_t count = 0; at < length && count < max_scalars; ++count) {
        UChar32 c;
        U8_NEXT(bytes, at, length, c);
        (void)c;
    }
    return text.substr(0, static_cast<std::size_t>(at));
}
