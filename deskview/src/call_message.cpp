#include "call_message.hpp"

#include <glib.h>
#include <sys/random.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace deskview::detail {

CallMessage parse_call_message(std::string_view text) {
    CallMessage message;
    const auto key_end = text.find('\n');
    if (key_end == std::string_view::npos) return message;
    message.key = text.substr(0, key_end);
    text.remove_prefix(key_end + 1);
    const auto command_end = text.find('\n');
    Json command = Json::parse(text.substr(0, command_end), nullptr, false);
    if (command.is_string()) message.command = command.get<std::string>();
    if (command_end == std::string_view::npos) return message;
    text.remove_prefix(command_end + 1);
    if (text.starts_with('j'))
        message.json = text.substr(1);
    else if (text.starts_with('b'))
        message.base64 = text.substr(1);
    return message;
}

namespace {

template <std::size_t Bytes>
std::string random_hex() {
    std::array<unsigned char, Bytes> bits{};
    std::size_t filled = 0;
    while (filled < bits.size()) {
        ssize_t got = getrandom(bits.data() + filled, bits.size() - filled, 0);
        if (got < 0) {
            std::perror("deskview: getrandom");
            std::abort();
        }
        filled += static_cast<std::size_t>(got);
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string key;
    key.reserve(bits.size() * 2);
    for (unsigned char b : bits) {
        key += digits[b >> 4];
        key += digits[b & 15];
    }
    return key;
}

}  // namespace

std::string make_invoke_key() { return random_hex<32>(); }

std::string make_document_token() { return random_hex<16>(); }

bool invoke_key_matches(std::string_view expected, std::optional<std::string_view> given) {
    if (!given || given->size() != expected.size() || expected.empty()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < expected.size(); ++i)
        diff |= static_cast<unsigned char>(expected[i] ^ (*given)[i]);
    return diff == 0;
}

std::expected<std::variant<Json, Bytes>, std::string> decode_payload(const CallMessage& message) {
    if (message.base64) {
        auto bytes = decode_base64(*message.base64);
        if (!bytes) return std::unexpected(std::string("the call's bytes are not valid Base64"));
        return std::variant<Json, Bytes>{std::move(*bytes)};
    }
    if (!message.json) return std::variant<Json, Bytes>{Json::object()};
    Json value = Json::parse(*message.json, nullptr, false);
    if (value.is_discarded()) return std::unexpected(std::string("the call's payload is not valid JSON"));
    return std::variant<Json, Bytes>{std::move(value)};
}

std::optional<Bytes> decode_base64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    Bytes out(text.size() / 4 * 3 + 3);
    gint state = 0;
    guint save = 0;
    gsize written = g_base64_decode_step(text.data(), text.size(), out.data(), &state, &save);
    out.resize(written);
    return out;
}

std::string loggable_command(std::string_view command) {
    std::string out;
    for (char c : command.substr(0, 80)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    return out;
}

}  // namespace deskview::detail
