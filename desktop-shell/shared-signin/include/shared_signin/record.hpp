// The shared sign-in record: what every desktop app of the platform stores in the credential store.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shared_signin {

struct SharedRecord {
    std::uint8_t v = 1;
    std::string user_id;
    std::string refresh_token;
    std::int64_t updated_at = 0;

    bool operator==(const SharedRecord&) const = default;
};

// True when every byte is one of A-Z a-z 0-9 + - . / = _ ~ (also for the empty text).
bool is_token_text(std::string_view text);

// A valid record stamped with now_ms(), or nothing when the user id or the token breaks the rules.
std::optional<SharedRecord> make_shared_record(std::string_view user_id, std::string_view refresh_token);

// True when v is 1 and both texts follow the rules; updated_at is not looked at.
bool is_valid_record(const SharedRecord& record);

// The compact JSON text of the record; empty when it cannot be written.
std::string shared_record_json(const SharedRecord& record);

// The record a stored text holds (object or array form), or nothing when the text is not a valid record.
std::optional<SharedRecord> parse_shared_record(std::string_view text);

}  // namespace shared_signin
