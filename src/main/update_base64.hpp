// The lenient Base64 decoder of the update pieces: the standard alphabet; tab, line feed, carriage
// return and space skipped; the first "=" ends the input; no padding required; leftover bits dropped.
#pragma once
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

// The decoded bytes, or "bad base64" for any other byte.
std::expected<std::vector<std::uint8_t>, std::string> decode_update_base64(std::string_view text);
