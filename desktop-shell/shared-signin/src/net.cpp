#include "shared_signin/net.hpp"

namespace shared_signin {
namespace {

using nlohmann::json;

// The call's reply as a JSON value, or its NetError.
std::expected<json, NetError> call(HttpClient& client, std::string_view path, const json& body,
                                   std::optional<std::string_view> bearer = std::nullopt) {
    auto reply = client.post_json(path, body, bearer);
    if (!reply) return std::unexpected(reply.error());
    return read_json_reply(*reply);
}

const json* field(const json& reply, const char* name) {
    if (!reply.is_object()) return nullptr;
    const auto it = reply.find(name);
    return it == reply.end() ? nullptr : &*it;
}

const std::string* string_field(const json& reply, const char* name) {
    const json* value = field(reply, name);
    return value && value->is_string() ? value->get_ptr<const std::string*>() : nullptr;
}

}  // namespace

std::string_view net_error_text(NetError error) {
    switch (error) {
        case NetError::refused: return "refused";
        case NetError::unavailable: return "unavailable";
        case NetError::bad_reply: return "bad-reply";
    }
    return "unavailable";
}

std::expected<json, NetError> read_json_reply(const HttpReply& reply) {
    if (reply.status == 401 || reply.status == 403) return std::unexpected(NetError::refused);
    if (reply.status < 200 || reply.status > 299) return std::unexpected(NetError::unavailable);
    if (!reply.body_complete) return std::unexpected(NetError::bad_reply);
    // The parser takes a NUL for the end of the text; no JSON text holds one anywhere.
    if (reply.body.find('\0') != std::string::npos) return std::unexpected(NetError::bad_reply);
    json value = json::parse(reply.body, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded() || std::chrono::steady_clock::now() > reply.read_by)
        return std::unexpected(NetError::bad_reply);
    return value;
}

std::expected<SessionTokens, NetError> refresh_session(HttpClient& client, std::string_view refresh_token) {
    const auto reply = call(client, "/api/auth/refresh", json{{"refreshToken", refresh_token}});
    if (!reply) return std::unexpected(reply.error());
    const std::string* token = string_field(*reply, "token");
    const std::string* refresh = string_field(*reply, "refreshToken");
    if (!token || !refresh) return std::unexpected(NetError::bad_reply);
    return SessionTokens{*token, *refresh};
}

std::expected<std::string, NetError> issue_ticket(HttpClient& client, std::string_view access_token) {
    const auto reply = call(client, "/api/sso/ticket", json{{"panel", "oxel-desktop"}}, access_token);
    if (!reply) return std::unexpected(reply.error());
    const std::string* ticket = string_field(*reply, "ticket");
    if (!ticket || ticket->size() < 16) return std::unexpected(NetError::bad_reply);
    return *ticket;
}

std::expected<ClientSession, NetError> redeem_ticket(HttpClient& client, std::string_view ticket) {
    const auto reply = call(client, "/api/sso/client-session", json{{"ticket", ticket}});
    if (!reply) return std::unexpected(reply.error());
    const json* user = field(*reply, "user");
    const std::string* id = user ? string_field(*user, "id") : nullptr;
    const std::string* token = string_field(*reply, "token");
    const std::string* refresh = string_field(*reply, "refreshToken");
    if (!id || id->empty() || !token || !refresh) return std::unexpected(NetError::bad_reply);
    return ClientSession{*id, *token, *refresh};
}

}  // namespace shared_signin
