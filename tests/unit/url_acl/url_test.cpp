#include <gtest/gtest.h>

#include "deskview/url.hpp"

namespace {

using deskview::url::parse;

struct Case {
    const char* input;
    const char* written;  // nullptr: not an absolute URL
};

void PrintTo(const Case& c, std::ostream* out) { *out << '"' << c.input << '"'; }

class UrlWritesBack : public testing::TestWithParam<Case> {};

TEST_P(UrlWritesBack, AsABrowserWould) {
    const auto& c = GetParam();
    auto url = parse(c.input);
    if (!c.written) {
        EXPECT_FALSE(url) << c.input << " gave " << url->serialize();
        return;
    }
    ASSERT_TRUE(url) << c.input;
    EXPECT_EQ(url->serialize(), c.written) << c.input;
    // Writing back is stable: the normalised form parses to itself.
    auto again = parse(url->serialize());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->serialize(), c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UrlWritesBack,
    testing::Values(
        // capitals
        Case{"HTTPS://App.Torvi.EXAMPLE/Path/To?Q=A#F", "https://app.torvi.example/Path/To?Q=A#F"},
        Case{"https://EX%41MPLE.com", "https://example.com/"},
        // internationalised hosts
        Case{"https://bücher.de/a", "https://xn--bcher-kva.de/a"},
        Case{"https://BÜCHER.de/", "https://xn--bcher-kva.de/"},
        Case{"https://faß.de/", "https://xn--fa-hia.de/"},
        Case{"https://مثال.ایران/", "https://xn--mgbh0fb.xn--mgba3a4f16a/"},
        Case{"https://b%C3%BCcher.de/", "https://xn--bcher-kva.de/"},
        // ports
        Case{"https://example.com:443/x", "https://example.com/x"},
        Case{"http://example.com:80/", "http://example.com/"},
        Case{"ws://example.com:80/", "ws://example.com/"},
        Case{"wss://example.com:443/", "wss://example.com/"},
        Case{"ftp://example.com:21/", "ftp://example.com/"},
        Case{"http://example.com:443/", "http://example.com:443/"},
        Case{"https://localhost:8443", "https://localhost:8443/"},
        Case{"https://example.com:99999/", nullptr},
        // empty paths and dot segments
        Case{"https://example.com", "https://example.com/"},
        Case{"https://example.com?x", "https://example.com/?x"},
        Case{"https://example.com/a/./b/../c", "https://example.com/a/c"},
        Case{"https://example.com/a/%2e%2E/b/%2e", "https://example.com/b/"},
        Case{"https://example.com/a/..", "https://example.com/"},
        Case{"https://example.com/../../x", "https://example.com/x"},
        Case{"custom://Host/a/../b", "custom://Host/b"},
        Case{"custom://host", "custom://host"},
        // userinfo, query and fragment
        Case{"https://user:secret@example.com/", "https://user:secret@example.com/"},
        Case{"https://user:@example.com/", "https://user@example.com/"},
        Case{"https://a@b:c:d e@example.com/", "https://a%40b:c%3Ad%20e@example.com/"},
        Case{"https://u%zz@example.com/", "https://u%zz@example.com/"},
        Case{"https://example.com/p?a=1&b=%20#frag?x", "https://example.com/p?a=1&b=%20#frag?x"},
        // escapes are kept as written, as a browser keeps them
        Case{"https://example.com/%41%7e/%2F?q=%41%7e#%41", "https://example.com/%41%7e/%2F?q=%41%7e#%41"},
        // what a browser escapes when it writes the address back, per component
        Case{"https://example.com/a b\"<>`{}\x01\x7f\u00fc?q= \"<>'\u00fc{}#f \"<>`{}\u00fc",
             "https://example.com/a%20b%22%3C%3E%60%7B%7D%01%7F%C3%BC?q=%20%22%3C%3E%27%C3%BC{}#f%20%22%3C%3E%60{}%C3%BC"},
        Case{"custom://host/a b?q='", "custom://host/a%20b?q='"},
        Case{"https://example.com/%zz/50%?q=100%&r=%4#%", "https://example.com/%zz/50%?q=100%&r=%4#%"},
        Case{"data:text/plain,a b\u00fc", "data:text/plain,a b%C3%BC"},
        // special-scheme leniency of browsers
        Case{"https:example.com/x", "https://example.com/x"},
        Case{"https:\\\\example.com\\a\\b?c\\d", "https://example.com/a/b?c\\d"},
        Case{"  https://example.com/\t\n ", "https://example.com/"},
        // IPv4 and IPv6 hosts
        Case{"https://127.0.0.1:8443/", "https://127.0.0.1:8443/"},
        Case{"http://0x7f.1/", "http://127.0.0.1/"},
        Case{"http://1.2.3.256/", nullptr},
        Case{"https://[0:0::1]:8443/", "https://[::1]:8443/"},
        Case{"https://[2001:DB8::1]/", "https://[2001:db8::1]/"},
        Case{"https://[::1/", nullptr},
        Case{"https://[fe80::1%25eth0]/", nullptr},
        // opaque addresses
        Case{"data:text/plain,hi", "data:text/plain,hi"},
        Case{"mailto:A@B.example", "mailto:A@B.example"},
        Case{"file:///tmp/a/../b", "file:///tmp/b"},
        // not absolute URLs
        Case{"", nullptr}, Case{"example.com", nullptr}, Case{"/relative/path", nullptr},
        Case{"../up", nullptr}, Case{"//example.com/x", nullptr}, Case{"https://", nullptr},
        Case{"https://exa mple.com/", nullptr}, Case{"https://a<b/", nullptr}, Case{"1http://x/", nullptr}));

TEST(Url, ANulEndsNoHostAndIsEscapedElsewhere) {
    using namespace std::string_view_literals;
    EXPECT_FALSE(parse("https://example.com\0.other.example/"sv));
    EXPECT_FALSE(parse("https://user\0@example.com/"sv));
    const auto url = parse("https://example.com/a\0b?c\0#d\0e"sv);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->serialize(), "https://example.com/a%00b?c%00#d%00e");
}

TEST(Url, PartsAndOrigin) {
    auto url = parse("HTTPS://u:p@App.Example:8443/a/../b?q#f");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->scheme, "https");
    EXPECT_EQ(url->username, "u");
    EXPECT_EQ(url->password, "p");
    EXPECT_EQ(url->host, "app.example");
    EXPECT_EQ(url->port, 8443);
    EXPECT_EQ(url->path, "/b");
    EXPECT_EQ(url->query, "q");
    EXPECT_EQ(url->fragment, "f");
    EXPECT_EQ(url->origin(), "https://app.example:8443");

    // http and https differ in scheme and origin, on the same host and port.
    auto plain = parse("http://app.example:8443/");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->scheme, "http");
    EXPECT_NE(plain->origin(), url->origin());

    auto secure = parse("https://app.example/");
    ASSERT_TRUE(secure);
    EXPECT_FALSE(secure->port);
    EXPECT_EQ(secure->origin(), "https://app.example");

    EXPECT_EQ(parse("data:text/plain,x")->origin(), "null");
    EXPECT_FALSE(parse("data:text/plain,x")->host);
}

}  // namespace
