// The pieces of a call as the page API sends them, and the checks that need no webview.
#pragma once
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "deskview/invoke.hpp"

namespace deskview::detail {

// A call as the page API sends it: one text "KEY\nCOMMAND\nKIND PAYLOAD", COMMAND being a JSON string,
// KIND "j" for JSON text or "b" for Base64 bytes (no space between KIND and PAYLOAD).
struct CallMessage {
    std::optional<std::string_view> key;  // missing when the text has no newline at all
    std::string command;                  // empty when missing or not a JSON string
    std::optional<std::string_view> json;
    std::optional<std::string_view> base64;
};
CallMessage parse_call_message(std::string_view text);

// A fresh invoke key: 256 random bits from the kernel, as 64 lowercase hex digits.
std::string make_invoke_key();

// A fresh token for one document of a main frame: 128 random bits from the kernel, as 32 lowercase
// hex digits. Random, not counted, so that documents of different web processes never share one.
std::string make_document_token();

// Compares in time independent of where the texts differ. A missing key never matches.
bool invoke_key_matches(std::string_view expected, std::optional<std::string_view> given);

// The payload of a call: its JSON text (the empty object when there is none), or raw bytes when the
// page gave an ArrayBuffer or typed array. JSON text that does not parse, or bytes that are not
// Base64, is an error.
std::expected<std::variant<Json, Bytes>, std::string> decode_payload(const CallMessage& message);

// The page API sends raw bytes as standard Base64 text with padding (only the page API holding the
// invoke key gets here, so GLib's lenient decoder serves). Nothing when the length is no multiple of 4.
std::optional<Bytes> decode_base64(std::string_view text);

// The command name as it may appear in a log line: control characters replaced, at most 80 bytes.
std::string loggable_command(std::string_view command);

}  // namespace deskview::detail
