// The sign-in calls against a loopback HTTPS platform.
#include <gtest/gtest.h>

#include <string>

#include "loopback_platform.hpp"
#include "shared_signin/net.hpp"
#include "shared_signin/testing.hpp"

using namespace shared_signin;
using nlohmann::json;
using test_support::LoopbackPlatform;

namespace {

json reply(int status, const std::string& body) { return {{"status", status}, {"body", body}}; }

TEST(Http, TicketRepliesMapToErrors) {
    struct Case {
        json reply;
        std::optional<NetError> error;
    };
    const Case cases[] = {
        {reply(401, R"({"ticket":"0123456789abcdef"})"), NetError::refused},
        {reply(403, ""), NetError::refused},
        {reply(404, R"({"ticket":"0123456789abcdef"})"), NetError::unavailable},
        {reply(500, ""), NetError::unavailable},
        {{{"status", 302}, {"body", ""}, {"headers", {{"Location", "/api/sso/ticket2"}}}}, NetError::unavailable},
        {reply(200, ""), NetError::bad_reply},
        {reply(200, "{not json"), NetError::bad_reply},
        {reply(200, R"({"ticket":"0123456789abcdef"} x)"), NetError::bad_reply},
        {reply(200, R"({"ticket":"0123456789abcde"})"), NetError::bad_reply},
        {reply(200, R"({"ticket":1234567890123456789})"), NetError::bad_reply},
        {reply(200, R"(["ticket"])"), NetError::bad_reply},
        {reply(201, R"({"ticket":"0123456789abcdef"})"), std::nullopt},
        {reply(200, R"({"ticket":"0123456789abcdef","x":1})"), std::nullopt},
    };
    json script = json::array();
    for (const auto& c : cases) script.push_back(c.reply);
    LoopbackPlatform server(script);
    auto client = signin_http_client(server.platform());
    for (const auto& c : cases) {
        const auto ticket = issue_ticket(client, "access");
        if (c.error) {
            ASSERT_FALSE(ticket) << c.reply;
            EXPECT_EQ(ticket.error(), *c.error) << c.reply;
        } else {
            ASSERT_TRUE(ticket) << c.reply << " " << net_error_text(ticket.error());
            EXPECT_EQ(*ticket, "0123456789abcdef");
        }
    }
    // The redirect was not followed: one request per call, all to the ticket path.
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), std::size(cases));
    for (const auto& r : seen) EXPECT_EQ(r["path"], "/api/sso/ticket");
}

TEST(Http, ClientSessionFields) {
    struct Case {
        std::string body;
        bool ok;
    };
    const Case cases[] = {
        {R"({"user":{"id":"u-1"},"token":"at","refreshToken":"rt"})", true},
        {R"({"user":{"id":"u-1"},"token":"","refreshToken":""})", true},
        {R"({"user":{"id":""},"token":"at","refreshToken":"rt"})", false},
        {R"({"token":"at","refreshToken":"rt"})", false},
        {R"({"user":"u-1","token":"at","refreshToken":"rt"})", false},
        {R"({"user":{"id":7},"token":"at","refreshToken":"rt"})", false},
        {R"({"user":{"id":"u-1"},"token":"at"})", false},
        {R"({"user":{"id":"u-1"},"token":null,"refreshToken":"rt"})", false},
    };
    json script = json::array();
    for (const auto& c : cases) script.push_back(reply(200, c.body));
    LoopbackPlatform server(script);
    auto client = signin_http_client(server.platform());
    for (const auto& c : cases) {
        const auto session = redeem_ticket(client, "ticket-0123456789");
        EXPECT_EQ(session.has_value(), c.ok) << c.body;
        if (!session) {
            EXPECT_EQ(session.error(), NetError::bad_reply) << c.body;
        }
    }
    LoopbackPlatform good(json::array({reply(200, R"({"user":{"id":"u-1"},"token":"at","refreshToken":"rt"})")}));
    auto other = signin_http_client(good.platform());
    const auto session = redeem_ticket(other, "ticket-0123456789");
    ASSERT_TRUE(session);
    EXPECT_EQ(session->user_id, "u-1");
    EXPECT_EQ(session->token, "at");
    EXPECT_EQ(session->refresh_token, "rt");
}

TEST(Http, RefreshFields) {
    LoopbackPlatform server(json::array({reply(200, R"({"token":"at","refreshToken":"rt2"})"),
                                         reply(200, R"({"token":"at","refreshToken":5})"),
                                         reply(200, R"({"refreshToken":"rt2"})"), reply(401, "")}));
    auto client = signin_http_client(server.platform());
    const auto tokens = refresh_session(client, "rt1");
    ASSERT_TRUE(tokens);
    EXPECT_EQ(tokens->access_token, "at");
    EXPECT_EQ(tokens->refresh_token, "rt2");
    EXPECT_EQ(refresh_session(client, "rt1").error(), NetError::bad_reply);
    EXPECT_EQ(refresh_session(client, "rt1").error(), NetError::bad_reply);
    EXPECT_EQ(refresh_session(client, "rt1").error(), NetError::refused);
}

TEST(Http, RequestsCarryExactBodiesAndHeaders) {
    LoopbackPlatform server(json::array({reply(200, R"({"ticket":"0123456789abcdef"})")}));
    auto client = signin_http_client(server.platform());
    ASSERT_TRUE(issue_ticket(client, " access token "));
    (void)refresh_session(client, "rt-1/+=");
    (void)redeem_ticket(client, "tick\"et");
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 3u);
    const std::pair<std::string, std::string> expected[] = {
        {"/api/sso/ticket", R"({"panel":"oxel-desktop"})"},
        {"/api/auth/refresh", R"({"refreshToken":"rt-1/+="})"},
        {"/api/sso/client-session", R"({"ticket":"tick\"et"})"},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[i]["method"], "POST");
        EXPECT_EQ(seen[i]["path"], expected[i].first);
        EXPECT_EQ(seen[i]["body"], expected[i].second);
        EXPECT_EQ(seen[i]["headers"]["user-agent"], "TorviDesktop-Signin/0.1.0");
        EXPECT_EQ(seen[i]["headers"]["content-type"], "application/json");
        EXPECT_FALSE(seen[i]["headers"].contains("expect"));
    }
    EXPECT_EQ(seen[0]["headers"]["authorization"], "Bearer  access token ");
    EXPECT_FALSE(seen[1]["headers"].contains("authorization"));
    EXPECT_FALSE(seen[2]["headers"].contains("authorization"));
}

TEST(Http, TokenThatCannotBeAHeaderSendsNothing) {
    LoopbackPlatform server(json::array({reply(200, R"({"ticket":"0123456789abcdef"})")}));
    auto client = signin_http_client(server.platform());
    for (const std::string& token : {std::string("a\nb"), std::string("a\rb"), std::string("a\0b", 3), std::string("a\x01")}) {
        const auto ticket = issue_ticket(client, token);
        ASSERT_FALSE(ticket);
        EXPECT_EQ(ticket.error(), NetError::unavailable);
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST(Http, SilentPlatformGivesUpByTheTimeouts) {
    using std::chrono::milliseconds;
    LoopbackPlatform silent(json::array({{{"silent", true}}}));
    auto client = signin_http_client_for_tests(silent.platform(),
                                               {milliseconds(4000), milliseconds(300), milliseconds(8000)});
    EXPECT_EQ(issue_ticket(client, "a").error(), NetError::unavailable);

    // Headers in time, the body never: the body's own bound ends the read.
    LoopbackPlatform stalled(json::array({{{"status", 200}, {"body", "{}"}, {"stall_body", true}}}));
    auto other = signin_http_client_for_tests(stalled.platform(),
                                              {milliseconds(4000), milliseconds(8000), milliseconds(300)});
    EXPECT_EQ(issue_ticket(other, "a").error(), NetError::bad_reply);
}

TEST(Http, UnreachableOrUntrustedPlatformIsUnavailable) {
    LoopbackPlatform server(json::array({reply(200, R"({"ticket":"0123456789abcdef"})")}));
    // Without the extra certificate the platform's own is not trusted.
    auto untrusting = signin_http_client(Platform{server.base(), ""});
    EXPECT_EQ(issue_ticket(untrusting, "a").error(), NetError::unavailable);
    EXPECT_TRUE(server.requests().empty());

    auto nowhere = signin_http_client(Platform{"https://localhost:1", test_support::loopback_cert_pem()});
    EXPECT_EQ(issue_ticket(nowhere, "a").error(), NetError::unavailable);
}

}  // namespace
