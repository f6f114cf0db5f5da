#include "signin/white_space.hpp"

#include <cstdint>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

std::optional<std::string_view> trim_white_space(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t at = 0;
    std::int32_t begin = -1;
    std::int32_t end = 0;
    while (at < length) {
        const std::int32_t start = at;
        UChar32 c;
        U8_NEXT(bytes, at, length, c);
        if (c < 0) return std::nullopt;
        if (!u_isUWhiteSpace(c)) {
            if (begin < 0) begin = start;
            end = at;
        }
    }
    if (begin < 0) return text.substr(0, 0);
    return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

bool is_blank(std::string_view text) {
    const auto trimmed = trim_white_space(text);
    return trimmed && trimmed->empty();
}
