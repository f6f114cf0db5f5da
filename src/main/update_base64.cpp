#include "main/update_base64.hpp"

#include <array>

namespace {

constexpr std::int8_t invalid = -1;
constexpr std::int8_t skipped = -2;
constexpr std::int8_t end_mark = -3;

constexpr std::array<std::int8_t, 256> make_table() {
    std::array<std::int8_t, 256> table{};
    table.fill(invalid);
    for (int i = 0; i < 26; ++i) {
        table['A' + i] = static_cast<std::int8_t>(i);
        table['a' + i] = static_cast<std::int8_t>(26 + i);
    }
    for (int i = 0; i < 10; ++i) table['0' + i] = static_cast<std::int8_t>(52 + i);
    table['+'] = 62;
    table['/'] = 63;
    for (unsigned char c : {'\t', '\n', '\r', ' '}) table[c] = skipped;
    table['='] = end_mark;
    return table;
}

constexpr std::array<std::int8_t, 256> table = make_table();

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> decode_update_base64(std::string_view text) {
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::vector<std::uint8_t> out(n / 4 * 3 + 3);
    std::size_t o = 0;
    std::uint32_t bits = 0;
    int pending = 0;
    std::size_t i = 0;
    while (i < n) {
        // Fast path for whole groups of four plain characters on a byte boundary; pieces are large.
        if (pending == 0) {
            while (i + 4 <= n) {
                const int a = table[in[i]], b = table[in[i + 1]], c = table[in[i + 2]], d = table[in[i + 3]];
                if ((a | b | c | d) < 0) break;
                const auto v = static_cast<std::uint32_t>(a << 18 | b << 12 | c << 6 | d);
                out[o++] = static_cast<std::uint8_t>(v >> 16);
                out[o++] = static_cast<std::uint8_t>(v >> 8);
                out[o++] = static_cast<std::uint8_t>(v);
                i += 4;
            }
            if (i == n) break;
        }
        const std::int8_t value = table[in[i++]];
        if (value >= 0) {
            bits = (bits << 6) | static_cast<std::uint32_t>(value);
            pending += 6;
            if (pending >= 8) {
                pending -= 8;
                out[o++] = static_cast<std::uint8_t>(bits >> pending);
                bits &= (1u << pending) - 1;
            }
        } else if (value == end_mark) {
            break;
        } else if (value != skipped) {
            return std::unexpected(std::string("bad base64"));
        }
    }
    out.resize(o);
    return out;
}
