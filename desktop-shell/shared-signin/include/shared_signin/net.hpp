// The platform's sign-in calls over HTTPS.
#pragma once
#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace shared_signin {

// Where the platform is: base is "https://" and its application host; trust_cert_pem is an extra PEM
// certificate trusted besides the system's (empty: none).
struct Platform {
    std::string base;
    std::string trust_cert_pem;
};

enum class NetError { refused, unavailable, bad_reply };
std::string_view net_error_text(NetError error);  // "refused", "unavailable", "bad-reply"

// A reply's status, and for a 2xx reply that was read, its body (at most 64 KiB), whether it arrived
// whole in time, and by when it must also have been parsed.
struct HttpReply {
    long status = 0;
    std::string body;
    bool body_complete = false;
    std::chrono::steady_clock::time_point read_by = std::chrono::steady_clock::time_point::max();
};

struct HttpTimeouts;

// A blocking HTTPS client for one platform: connect 4 s, 8 s until the reply's headers, 8 s for reading
// and parsing a 2xx body counted from the start of its read; a body of more than 64 KiB is not read to
// its end; User-Agent "TorviDesktop-Signin/0.1.0"; no redirects followed.
class HttpClient {
public:
    HttpClient(HttpClient&&) noexcept;
    HttpClient& operator=(HttpClient&&) noexcept;
    ~HttpClient();

    const std::string& base() const;

    // POSTs the body as compact JSON to base + path. A bearer token that cannot form a header value fails
    // as unavailable before anything is sent. With read_body false, the reply is left unread after its
    // status.
    std::expected<HttpReply, NetError> post_json(std::string_view path, const nlohmann::json& body,
                                                 std::optional<std::string_view> bearer = std::nullopt,
                                                 bool read_body = true);

private:
    friend HttpClient signin_http_client(const Platform& platform);
    friend HttpClient signin_http_client_for_tests(const Platform& platform, HttpTimeouts timeouts);
    HttpClient(Platform platform, const HttpTimeouts& timeouts);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

HttpClient signin_http_client(const Platform& platform);

// 401/403: refused; another non-2xx: unavailable; 2xx: the body as one JSON value with nothing but white
// space after it, parsed by the reply's read_by, else bad-reply.
std::expected<nlohmann::json, NetError> read_json_reply(const HttpReply& reply);

struct SessionTokens {
    std::string access_token;
    std::string refresh_token;
};

struct ClientSession {
    std::string user_id;
    std::string token;
    std::string refresh_token;
};

// POST /api/auth/refresh {"refreshToken"}: the new access and refresh tokens.
std::expected<SessionTokens, NetError> refresh_session(HttpClient& client, std::string_view refresh_token);
// POST /api/sso/ticket {"panel":"oxel-desktop"} with the access token as bearer: a ticket of 16 bytes or more.
std::expected<std::string, NetError> issue_ticket(HttpClient& client, std::string_view access_token);
// POST /api/sso/client-session {"ticket"}: the session the ticket stands for.
std::expected<ClientSession, NetError> redeem_ticket(HttpClient& client, std::string_view ticket);

}  // namespace shared_signin
