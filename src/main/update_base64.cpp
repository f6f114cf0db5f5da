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

// For the fast path: the value of a character already shifted into its place in a group of four,
// or a flag bit above the 24 data bits for anything that is not a plain value.
constexpr std::uint32_t not_plain = 1u << 24;

constexpr std::array<std::uint32_t, 256> make_shifted(int shift) {
    std::array<std::uint32_t, 256> out{};
    for (int c = 0; c < 256; ++c)
        out[c] = table[c] >= 0 ? static_cast<std::uint32_t>(table[c]) << shift : not_plain;
    return out;
}

constexpr std::array<std::uint32_t, 256> shifted0 = make_shifted(18), shifted1 = make_shifted(12),
                                         shifted2 = make_shifted(6), shifted3 = make_shifted(0);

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
            std::uint8_t* dst = out.data() + o;
            while (i + 4 <= n) {
                const std::uint32_t v = shifted0[in[i]] | shifted1[in[i + 1]] | shifted2[in[i + 2]] | shifted3[in[i + 3]];
                if (v & not_plain) break;
                dst[0] = static_cast<std::uint8_t>(v >> 16);
                dst[1] = static_cast<std::uint8_t>(v >> 8);
                dst[2] = static_cast<std::uint8_t>(v);
                dst += 3;
                i += 4;
            }
            o = static_cast<std::size_t>(dst - out.data());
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
