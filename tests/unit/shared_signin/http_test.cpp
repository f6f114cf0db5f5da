// The sign-in calls against a loopback HTTPS platform.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "loopback_platform.hpp"
#include "shared_signin/net.hpp"
#include "shared_signin/testing.hpp"

using namespace shared_signin;
using nlohmann::json;
using test_support::LoopbackPlatform;

namespace {

// One entry of a LoopbackPlatform script. The server hands the entries out in order, one to a
// request.
json reply(int status, const std::string& body) { return {{"status", status}, {"body", body}}; }

// A proxy on loopback that tunnels one CONNECT to 127.0.0.1 at the asked port, as a proxy of the
// user's environment would; it counts the tunnels it opened.
class TunnelProxy {
public:
    // Port 0 lets the system pick a free port, which getsockname then reports. The socket listens
    // before the constructor returns, so a client may connect at once even if the thread has not
    // reached accept yet.
    TunnelProxy() : listener_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener_, 4) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("proxy socket");
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~TunnelProxy() {
        ::shutdown(listener_, SHUT_RDWR);
        // The shutdown wakes a thread still waiting in accept when no client came. The listener is
        // closed only after the join, so its number cannot be reused while the thread still works
        // with it. With a client connected, the join waits until the relay ends.
        thread_.join();
        ::close(listener_);
    }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int tunnels() const { return tunnels_; }

private:
    // Runs on thread_ and serves a single connection; a second client would not be accepted.
    void serve() {
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) return;
        std::string request;
        char chunk[4096];
        // The request head may arrive in several pieces and ends with an empty line.
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::read(client, chunk, sizeof chunk);
            if (n <= 0) break;
            request.append(chunk, static_cast<std::size_t>(n));
        }
        // In "CONNECT localhost:8443 HTTP/1.1" the first colon stands before the port, and atoi
        // reads 8443 up to the space.
        const auto colon = request.find(':'), space = request.find(' ', colon);
        const int upstream = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in target{};
        target.sin_family = AF_INET;
        // The host in the request is ignored, so the tunnel cannot leave the machine.
        target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        target.sin_port = htons(static_cast<std::uint16_t>(std::atoi(request.substr(colon + 1, space).c_str())));
        if (request.starts_with("CONNECT ") &&
            ::connect(upstream, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0) {
            // Counted before the client is told, so the count is up to date by the time a reply
            // comes back through the tunnel.
            ++tunnels_;
            const std::string established = "HTTP/1.1 200 Connection established\r\n\r\n";
            if (::write(client, established.data(), established.size()) > 0) relay(client, upstream);
        }
        ::close(upstream);
        ::close(client);
    }
    // Copies bytes both ways without looking at them. TLS runs end to end between client and
    // platform, so the proxy needs no certificate. It ends when either side closes, when a write
    // falls short, or after 30 s without traffic.
    static void relay(int a, int b) {
        pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
        char chunk[16384];
        while (::poll(fds, 2, 30000) > 0) {
            for (int i = 0; i < 2; ++i) {
                // A hang-up is read as well: the read takes what is left and then returns 0, which
                // ends the relay.
                if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
                const ssize_t n = ::read(fds[i].fd, chunk, sizeof chunk);
                if (n <= 0 || ::write(fds[1 - i].fd, chunk, static_cast<std::size_t>(n)) != n) return;
            }
        }
    }

    int listener_;
    int port_ = 0;
    // Raised on the proxy's thread and read by the test's, hence atomic.
    std::atomic<int> tunnels_{0};
    std::thread thread_;
};

TEST(Http, TicketRepliesMapToErrors) {
    struct Case {
        json reply;
        std::optional<NetError> error;
    };
    // The status is judged before the body: 401 and 404 fail although they carry a good ticket,
    // while 201 passes like 200. With a good status, the body must be one JSON object and nothing
    // after it, and the ticket a string; 15 characters are too few, 16 are enough. The row with
    // "\0x" passes its length, 2, so that the zero byte is sent too.
    const Case cases[] = {
        {reply(401, R"({"ticket":"0123456789abcdef"})"), NetError::refused},
        {reply(403, ""), NetError::refused},
        {reply(404, R"({"ticket":"0123456789abcdef"})"), NetError::unavailable},
        {reply(500, ""), NetError::unavailable},
        {{{"status", 302}, {"body", ""}, {"headers", {{"Location", "/api/sso/ticket2"}}}}, NetError::unavailable},
        {reply(200, ""), NetError::bad_reply},
        {reply(200, "{not json"), NetError::bad_reply},
        {reply(200, R"({"ticket":"0123456789abcdef"} x)"), NetError::bad_reply},
        {reply(200, R"({"ticket":"0123456789abcdef"})" + std::string("\0x", 2)), NetError::bad_reply},
        {reply(200, R"({"ticket":"0123456789abcde"})"), NetError::bad_reply},
        {reply(200, R"({"ticket":1234567890123456789})"), NetError::bad_reply},
        {reply(200, R"(["ticket"])"), NetError::bad_reply},
        {reply(201, R"({"ticket":"0123456789abcdef"})"), std::nullopt},
        {reply(200, R"({"ticket":"0123456789abcdef","x":1})"), std::nullopt},
    };
    // The replies follow the order of the rows. A call that sent no request, or two, would shift
    // each later row onto the wrong reply.
    json script = json::array();
    for (const auto& c : cases) script.push_back(c.reply);
    LoopbackPlatform server(script);
    // One client makes all the calls, so a failed reply must also leave it fit for the next.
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

TEST(Http, BodyIsReadToSixtyFourKiB) {
    // Padded with white space to the size; only a body of more than 64 KiB is refused.
    const std::string ticket = R"({"ticket":"0123456789abcdef"})";
    // 65536 is 64 * 1024, the largest body still read; the other size is one byte more.
    for (const std::size_t size : {std::size_t(65536), std::size_t(65537)}) {
        // The ticket object is 29 bytes, so the first body gets 65507 spaces. White space after a
        // JSON value is allowed, which leaves the size as the only reason for a refusal.
        LoopbackPlatform server(json::array({reply(200, ticket + std::string(size - ticket.size(), ' '))}));
        auto client = signin_http_client(server.platform());
        const auto got = issue_ticket(client, "access");
        if (size <= 65536) {
            EXPECT_TRUE(got) << size;
        } else {
            ASSERT_FALSE(got) << size;
            EXPECT_EQ(got.error(), NetError::bad_reply);
        }
    }
}

TEST(Http, ParsingCountsAgainstTheReadLimit) {
    using std::chrono::steady_clock;
    const HttpReply in_time{200, R"({"ticket":"0123456789abcdef"})", true, steady_clock::now() + std::chrono::hours(1)};
    EXPECT_TRUE(read_json_reply(in_time));
    // A copy that differs in its deadline alone. Its body parses well, so bad_reply can come only
    // from the time limit.
    HttpReply late = in_time;
    late.read_by = steady_clock::now() - std::chrono::milliseconds(1);
    ASSERT_FALSE(read_json_reply(late));
    EXPECT_EQ(read_json_reply(late).error(), NetError::bad_reply);
}

TEST(Http, ClientSessionFields) {
    struct Case {
        std::string body;
        bool ok;
    };
    // The user id must be a string that is not empty. Both tokens must be strings too, but may be
    // empty; a missing field, a null or a number fails the whole session.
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
    // The first server has used up its replies, one to a row, so the check of the values gets a
    // server of its own.
    LoopbackPlatform good(json::array({reply(200, R"({"user":{"id":"u-1"},"token":"at","refreshToken":"rt"})")}));
    auto other = signin_http_client(good.platform());
    const auto session = redeem_ticket(other, "ticket-0123456789");
    ASSERT_TRUE(session);
    EXPECT_EQ(session->user_id, "u-1");
    EXPECT_EQ(session->token, "at");
    EXPECT_EQ(session->refresh_token, "rt");
}

TEST(Http, RefreshFields) {
    // Used in this order: a good pair, a refresh token that is a number, a reply without an access
    // token, and a 401. The first three have status 200, so the middle two fail on their fields
    // and the last on its status.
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
    // One reply is scripted for three calls. The results of the other two are dropped, since this
    // test is about what was sent.
    LoopbackPlatform server(json::array({reply(200, R"({"ticket":"0123456789abcdef"})")}));
    auto client = signin_http_client(server.platform());
    ASSERT_TRUE(issue_ticket(client, " access token "));
    (void)refresh_session(client, "rt-1/+=");
    (void)redeem_ticket(client, "tick\"et");
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 3u);
    // The bodies are compared as text, so spacing and escapes count as well: the slashes in
    // rt-1/+= stay as they are, and the quote in the ticket is escaped.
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
        // An Expect header would announce that the client waits for an interim reply before it
        // sends the body.
        EXPECT_FALSE(seen[i]["headers"].contains("expect"));
    }
    // The token's own spaces are kept: the two after Bearer are the separator and the token's
    // first character.
    EXPECT_EQ(seen[0]["headers"]["authorization"], "Bearer  access token ");
    // These two calls carry their credential in the body, so no access token goes along.
    EXPECT_FALSE(seen[1]["headers"].contains("authorization"));
    EXPECT_FALSE(seen[2]["headers"].contains("authorization"));
}

TEST(Http, TokenThatCannotBeAHeaderSendsNothing) {
    // A good reply is ready, so a token that did get sent would come back as a ticket and fail the
    // check in the loop.
    LoopbackPlatform server(json::array({reply(200, R"({"ticket":"0123456789abcdef"})")}));
    auto client = signin_http_client(server.platform());
    // A line break would end the header and let the rest of the token start a new one. The string
    // with the zero byte is built with its length, 3, as it would otherwise stop after "a".
    for (const std::string& token : {std::string("a\nb"), std::string("a\rb"), std::string("a\0b", 3), std::string("a\x01")}) {
        const auto ticket = issue_ticket(client, token);
        ASSERT_FALSE(ticket);
        EXPECT_EQ(ticket.error(), NetError::unavailable);
    }
    // The error alone could also come from a failed connection; the empty list shows that the
    // tokens were stopped before a request was made.
    EXPECT_TRUE(server.requests().empty());
}

TEST(Http, SilentPlatformGivesUpByTheTimeouts) {
    using std::chrono::milliseconds;
    // Each half shortens one bound to 300 ms and leaves the others at several seconds, so the
    // bound under test is the one that ends the call.
    LoopbackPlatform silent(json::array({{{"silent", true}}}));
    auto client = signin_http_client_for_tests(silent.platform(),
                                               {milliseconds(4000), milliseconds(300), milliseconds(8000)});
    EXPECT_EQ(issue_ticket(client, "a").error(), NetError::unavailable);

    // Headers in time, the body never: the body's own bound ends the read.
    LoopbackPlatform stalled(json::array({{{"status", 200}, {"body", "{}"}, {"stall_body", true}}}));
    auto other = signin_http_client_for_tests(stalled.platform(),
                                              {milliseconds(4000), milliseconds(8000), milliseconds(300)});
    // A body cut off by time is a bad reply, whereas a platform that sends no headers is
    // unavailable.
    EXPECT_EQ(issue_ticket(other, "a").error(), NetError::bad_reply);
}

TEST(Http, CallsGoThroughTheEnvironmentsProxy) {
    LoopbackPlatform server(json::array({reply(200, R"({"ticket":"0123456789abcdef"})")}));
    // Declared before the client and so destroyed after it. The client's connection is then gone,
    // and the proxy's relay has ended, when the proxy joins its thread. The no_proxy variables are
    // cleared because they could exempt the loopback host.
    TunnelProxy proxy;
    ::setenv("https_proxy", proxy.address().c_str(), 1);
    ::unsetenv("no_proxy");
    ::unsetenv("NO_PROXY");
    // Made while https_proxy is set, so the proxy is in force whether the client reads the
    // environment now or at the call.
    auto client = signin_http_client(server.platform());
    const auto ticket = issue_ticket(client, "access");
    ::unsetenv("https_proxy");
    // Checked after the variable is unset, because a fatal failure leaves the test and would
    // otherwise pass the proxy on to later ones.
    ASSERT_TRUE(ticket) << net_error_text(ticket.error());
    EXPECT_EQ(*ticket, "0123456789abcdef");
    // A direct call would bring the same ticket; the count is what proves the way it went.
    EXPECT_EQ(proxy.tunnels(), 1);
}

TEST(Http, UnreachableOrUntrustedPlatformIsUnavailable) {
    LoopbackPlatform server(json::array({reply(200, R"({"ticket":"0123456789abcdef"})")}));
    // Without the extra certificate the platform's own is not trusted.
    auto untrusting = signin_http_client(Platform{server.base(), ""});
    EXPECT_EQ(issue_ticket(untrusting, "a").error(), NetError::unavailable);
    // The handshake fails before a request is sent, so the access token never reaches the
    // untrusted server.
    EXPECT_TRUE(server.requests().empty());

    // The certificate is the right one here and nothing is expected to listen on port 1, which
    // leaves the connection as the cause. Both failures give the same error.
    auto nowhere = signin_http_client(Platform{"https://localhost:1", test_support::loopback_cert_pem()});
    EXPECT_EQ(issue_ticket(nowhere, "a").error(), NetError::unavailable);
}

}  // namespace
