#include "shared_signin/record.hpp"

#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "shared_signin/shared_dir.hpp"

namespace shared_signin {
namespace {

using nlohmann::json;

bool is_user_id_byte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool is_valid_user_id(std::string_view id) {
    if (id.empty() || id.size() > 64) return false;
    for (unsigned char c : id)
        if (!is_user_id_byte(c)) return false;
    return true;
}

bool is_valid_token(std::string_view token) {
    return token.size() >= 16 && token.size() <= 4096 && is_token_text(token);
}

std::optional<std::uint8_t> as_version(const json& value) {
    if (value.is_number_unsigned() && value.get<std::uint64_t>() <= 255)
        return static_cast<std::uint8_t>(value.get<std::uint64_t>());
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        const auto n = value.get<std::int64_t>();
        if (n >= 0 && n <= 255) return static_cast<std::uint8_t>(n);
    }
    return std::nullopt;
}

std::optional<std::int64_t> as_int64(const json& value) {
    if (value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(n);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    return std::nullopt;
}

std::optional<SharedRecord> from_fields(const json& v, const json& user_id, const json& token,
                                        const json* updated_at) {
    SharedRecord record;
    const auto version = as_version(v);
    if (!version || !user_id.is_string() || !token.is_string()) return std::nullopt;
    record.v = *version;
    record.user_id = user_id.get<std::string>();
    record.refresh_token = token.get<std::string>();
    if (updated_at) {
        const auto at = as_int64(*updated_at);
        if (!at) return std::nullopt;
        record.updated_at = *at;
    }
    return record;
}

std::optional<SharedRecord> from_object(const json& object) {
    const auto v = object.find("v");
    const auto user_id = object.find("user_id");
    const auto token = object.find("refresh_token");
    if (v == object.end() || user_id == object.end() || token == object.end()) return std::nullopt;
    const auto at = object.find("updated_at");
    return from_fields(*v, *user_id, *token, at == object.end() ? nullptr : &*at);
}

std::optional<SharedRecord> from_array(const json& array) {
    if (array.size() < 3 || array.size() > 4) return std::nullopt;
    return from_fields(array[0], array[1], array[2], array.size() == 4 ? &array[3] : nullptr);
}

}  // namespace

bool is_token_text(std::string_view text) {
    for (unsigned char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                        c == '-' || c == '.' || c == '/' || c == '=' || c == '_' || c == '~';
        if (!ok) return false;
    }
    return true;
}

bool is_valid_record(const SharedRecord& record) {
    return record.v == 1 && is_valid_user_id(record.user_id) && is_valid_token(record.refresh_token);
}

std::optional<SharedRecord> make_shared_record(std::string_view user_id, std::string_view refresh_token) {
    if (!is_valid_user_id(user_id) || !is_valid_token(refresh_token)) return std::nullopt;
    return SharedRecord{1, std::string(user_id), std::string(refresh_token), now_ms()};
}

std::string shared_record_json(const SharedRecord& record) {
    nlohmann::ordered_json object;
    object["v"] = record.v;
    object["user_id"] = record.user_id;
    object["refresh_token"] = record.refresh_token;
    object["updated_at"] = record.updated_at;
    try {
        return object.dump();
    } catch (const nlohmann::json::exception&) {
        return {};
    }
}

std::optional<SharedRecord> parse_shared_record(std::string_view text) {
    // The parser would skip a leading byte order mark, which is no JSON: such a text holds no record.
    if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
    // The parser takes a NUL for the end of the text, so what follows one would go unseen; no JSON text
    // holds a NUL anywhere.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    // The plain parser keeps the last of two equal member names; the stored form refuses such a text, so
    // the member names of the top-level object are watched while parsing.
    std::set<std::string> names;
    bool repeated = false;
    const json::parser_callback_t watch = [&](int depth, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::key && depth == 1 && !names.insert(parsed.get<std::string>()).second)
            repeated = true;
        return true;
    };
    const json value = json::parse(text.begin(), text.end(), watch, /*allow_exceptions=*/false);
    if (value.is_discarded() || repeated) return std::nullopt;
    std::optional<SharedRecord> record;
    if (value.is_object())
        record = from_object(value);
    else if (value.is_array())
        record = from_array(value);
    if (!record || !is_valid_record(*record)) return std::nullopt;
    return record;
}

}  // namespace shared_signin
