/*
 * Runs tables of input and expected text through the URL helpers, then checks a session address
 * whose ticket and next page are both encoded as query values.
 */
#include <gtest/gtest.h>

#include "shared_signin/url.hpp"

using namespace shared_signin;

// Works byte by byte, so a lone 0xE2 becomes %E2 even though it is not valid UTF-8.
TEST(Url, PercentEncode) {
    const std::pair<std::string, std::string> cases[] = {
        {" /", "%20%2F"},
        {"\xE2", "%E2"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"", ""},
        {"a?b=c&d#", "a%3Fb%3Dc%26d%23"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(percent_encode(in), out) << in;
}

// Leading slashes shrink to one, because "//other.example/p" would otherwise read as an address on
// another host.
TEST(Url, PathAndQuery) {
    const std::pair<std::string, std::string> cases[] = {
        {"https://h.example/app/x?y=1#z", "/app/x?y=1#z"},
        {"https://h.example", "/"},
        {"https://h.example?a=1", "/?a=1"},
        {"https://h.example#f", "/#f"},
        {"https://h.example//other.example/p", "/other.example/p"},
        {"https://h.example///p", "/p"},
        {"  https://h.example/a \n", "/a"},
        {"word", "/"},
        {"app/x", "/x"},
        {"https://h.example:8443/app/morvane?standalone=1&sv=1.0.0.2", "/app/morvane?standalone=1&sv=1.0.0.2"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(path_and_query(in), out) << in;
}

// Encoding the "&" keeps sv inside next instead of making it a separate parameter.
TEST(Url, SsoSessionUrl) {
    EXPECT_EQ(sso_session_url("https://localhost:8443", "t k/1", "/app/morvane?standalone=1&sv=1.0.0.2"),
              "https://localhost:8443/api/sso/session?ticket=t%20k%2F1&next="
              "%2Fapp%2Fmorvane%3Fstandalone%3D1%26sv%3D1.0.0.2");
}
