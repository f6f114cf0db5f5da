#include "main/boot_language.hpp"

#include <charconv>

#include <glib.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

std::vector<std::string> boot_language_keys(const std::optional<std::string>& publisher,
                                            std::string_view product_name, std::string_view identifier) {
    std::vector<std::string> candidates;
    if (publisher) candidates.push_back(*publisher);
    if (const auto dot = identifier.find('.'); dot != std::string_view::npos) {
        const std::string_view rest = identifier.substr(dot + 1);
        candidates.emplace_back(rest.substr(0, rest.find('.')));
    }
    std::vector<std::string> keys;
    for (const std::string& candidate : candidates) {
        keys.push_back("HKCU\\Software\\" + candidate + "\\" + std::string(product_name));
    }
    return keys;
}

std::optional<std::uint32_t> installer_language_value(std::string_view output) {
    // The last token between Unicode white space; a byte that is not UTF-8 counts as a non-space.
    const auto* bytes = reinterpret_cast<const uint8_t*>(output.data());
    const auto length = static_cast<int32_t>(output.size());
    std::string_view token;
    int32_t token_start = -1;
    for (int32_t i = 0; i < length;) {
        const int32_t at = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        const bool space = c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE);
        if (space && token_start >= 0) {
            token = output.substr(static_cast<std::size_t>(token_start), static_cast<std::size_t>(at - token_start));
            token_start = -1;
        } else if (!space && token_start < 0) {
            token_start = at;
        }
    }
    if (token_start >= 0) token = output.substr(static_cast<std::size_t>(token_start));
    if (token.starts_with('+')) token.remove_prefix(1);
    if (token.empty()) return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error != std::errc() || end != token.data() + token.size()) return std::nullopt;
    return value;
}

std::string_view language_of_identifier(std::uint32_t identifier) {
    switch (identifier & 0x3FF) {
    case 0x29: return "fa";
    case 0x09: return "en";
    case 0x01: return "ar";
    default: return "";
    }
}

std::string read_boot_language(const std::vector<std::string>& keys, const RegistryQuery& query) {
    for (const std::string& key : keys) {
        const auto output = query(key);
        if (!output) continue;
        if (const auto value = installer_language_value(*output)) return std::string(language_of_identifier(*value));
    }
    return {};
}

std::optional<std::string> query_registry_tool(const std::string& key) {
    std::string key_argument = key;
    char query[] = "query";
    char value_switch[] = "/v";
    char value_name[] = "Installer Language";
    char program[] = "reg";
    char* argv[] = {program, query, key_argument.data(), value_switch, value_name, nullptr};
    gchar* out = nullptr;
    gchar* err = nullptr;
    gint status = 0;
    GError* error = nullptr;
    const gboolean started = g_spawn_sync(
        nullptr, argv, nullptr, static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDIN_FROM_DEV_NULL),
        nullptr, nullptr, &out, &err, &status, &error);
    std::optional<std::string> result;
    if (started && out != nullptr) result = std::string(out);
    g_free(out);
    g_free(err);
    if (error != nullptr) g_error_free(error);
    return result;
}
