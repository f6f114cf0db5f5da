#include <gtest/gtest.h>

#include "deskview/acl.hpp"
#include "web_context.hpp"

namespace {

using deskview::Acl;
using deskview::AllowedCommand;
using deskview::Caller;
using deskview::GlobPattern;
using deskview::UrlPattern;

TEST(GlobPattern, WholeLabelCaseSensitive) {
    struct Case {
        const char* pattern;
        const char* label;
        bool matches;
    };
    for (const auto& c : std::initializer_list<Case>{
             {"main", "main", true},
             {"main", "Main", false},
             {"main", "main2", false},
             {"main", "xmain", false},
             {"battle-*", "battle-", true},
             {"battle-*", "battle-1", true},
             {"battle-*", "battle-a-b", true},
             {"battle-*", "battle", false},
             {"battle-*", "Battle-1", false},
             {"*-end", "a-b-end", true},
             {"*-end", "a-end-x", false},
             {"a*b*c", "abc", true},
             {"a*b*c", "aXbYbZc", true},
             {"a*b*c", "aXbYcZ", false},
             {"*", "", true},
             {"", "", true},
             {"", "x", false},
         }) {
        auto pattern = GlobPattern::compile(c.pattern);
        ASSERT_TRUE(pattern);
        EXPECT_EQ(pattern->matches(c.label), c.matches) << c.pattern << " vs " << c.label;
    }
}

TEST(UrlPattern, CompilesOnlyHostAndPortForms) {
    for (const char* good : {"https://app.torvi.example", "https://*.torvi.example", "https://localhost:8443",
                             "https://127.0.0.1:8443", "https://App.Example/", "https://*.localhost:8443"}) {
        auto pattern = UrlPattern::compile(good);
        EXPECT_TRUE(pattern) << good << ": " << pattern.error();
        if (pattern) {
            EXPECT_EQ(pattern->source(), good);
        }
    }
    for (const char* bad : {"http://app.torvi.example", "app.torvi.example", "https://", "https://:8443",
                            "https://app/path", "https://app?x", "https://app#f", "https://u@app",
                            "https://app:", "https://app:port", "https://app:70000", "https://app:*",
                            "https://[::1]", "https://bücher.de", "https://a b"}) {
        auto pattern = UrlPattern::compile(bad);
        EXPECT_FALSE(pattern) << bad;
        if (!pattern) {
            EXPECT_NE(pattern.error().find(bad), std::string::npos) << pattern.error();
        }
    }
}

TEST(UrlPattern, MatchesSchemeHostAndPort) {
    struct Case {
        const char* pattern;
        const char* address;
        bool matches;
    };
    for (const auto& c : std::initializer_list<Case>{
             {"https://app.torvi.example", "https://app.torvi.example/", true},
             {"https://app.torvi.example", "https://APP.torvi.example/any/path?q=1#f", true},
             {"https://app.torvi.example", "https://app.torvi.example:443/", true},
             {"https://app.torvi.example", "https://app.torvi.example:8443/", false},
             {"https://app.torvi.example", "http://app.torvi.example/", false},
             {"https://app.torvi.example", "wss://app.torvi.example/", false},
             {"https://app.torvi.example", "https://app.torvi.example.evil/", false},
             {"https://app.torvi.example", "https://app.torvi.example@evil.example/", false},
             {"https://App.Torvi.Example/", "https://app.torvi.example/x", true},
             {"https://*.torvi.example", "https://www.torvi.example/", true},
             {"https://*.torvi.example", "https://a.b.c.torvi.example/", true},
             {"https://*.torvi.example", "https://torvi.example/", false},
             {"https://*.torvi.example", "https://eviltorvi.example/", false},
             {"https://*.torvi.example", "https://www.torvi.example:8443/", false},
             {"https://localhost:8443", "https://localhost:8443/index.html", true},
             {"https://localhost:8443", "https://localhost/", false},
             {"https://localhost:8443", "https://localhost:8444/", false},
             {"https://localhost:8443", "http://localhost:8443/", false},
             {"https://127.0.0.1:8443", "https://127.0.0.1:8443/", true},
             {"https://127.0.0.1:8443", "https://127.1:8443/", true},
             {"https://*.localhost:8443", "https://localhost:8443/", false},
             {"https://*.localhost:8443", "https://a.localhost:8443/", true},
             {"https://*.xn--bcher-kva.de", "https://www.bücher.de/", true},
         }) {
        auto pattern = UrlPattern::compile(c.pattern);
        ASSERT_TRUE(pattern) << c.pattern;
        auto address = deskview::url::parse(c.address);
        ASSERT_TRUE(address) << c.address;
        EXPECT_EQ(pattern->matches(*address), c.matches) << c.pattern << " vs " << c.address;
    }
}

// A small table: "cmd" from local pages and two remote patterns in windows "main" and "battle-*",
// "webview-only" by webview label, "closed" granted and also denied for "main".
Acl small_acl() {
    auto globs = [](std::initializer_list<const char*> sources) {
        std::vector<GlobPattern> out;
        for (const char* source : sources) out.push_back(*GlobPattern::compile(source));
        return out;
    };
    auto local = deskview::ExecutionContext{true, std::nullopt};
    auto remote = [](const char* source) { return deskview::ExecutionContext{false, *UrlPattern::compile(source)}; };
    auto windows = globs({"main", "battle-*"});

    Acl acl;
    for (const char* key : {"cmd", "closed"}) {
        acl.allowed[key] = {
            AllowedCommand{local, windows, {}, std::nullopt},
            AllowedCommand{remote("https://app.example"), windows, {}, std::nullopt},
            AllowedCommand{remote("https://*.example:8443"), windows, {}, std::nullopt},
        };
    }
    acl.allowed["webview-only"] = {AllowedCommand{local, {}, globs({"view-*"}), std::nullopt}};
    acl.denied["closed"] = {AllowedCommand{local, globs({"main"}), {}, std::nullopt}};
    return acl;
}

TEST(AclCheck, OrderOfTables) {
    const Acl acl = small_acl();
    struct Case {
        const char* key;
        bool local;
        const char* url;
        const char* window;
        const char* webview;
        bool passes;
    };
    for (const auto& c : std::initializer_list<Case>{
             {"cmd", true, "deskview://localhost/index.html", "main", "main", true},
             {"cmd", true, "", "battle-", "battle-", true},
             {"cmd", true, "", "Main", "Main", false},
             {"cmd", true, "", "game", "game", false},
             {"cmd", false, "https://app.example/p?q#f", "main", "main", true},
             {"cmd", false, "https://app.example:9000/", "main", "main", false},
             {"cmd", false, "https://deep.sub.example:8443/", "battle-2", "battle-2", true},
             {"cmd", false, "https://deep.sub.example/", "battle-2", "battle-2", false},
             {"cmd", false, "http://app.example/", "main", "main", false},
             {"cmd", false, "https://other.test/", "main", "main", false},
             {"cmd", false, "not a url", "main", "main", false},
             // a remote address that names a local page does not make the caller local
             {"cmd", false, "deskview://localhost/index.html", "main", "main", false},
             {"CMD", true, "", "main", "main", false},
             {"cm", true, "", "main", "main", false},
             {"webview-only", true, "", "other", "view-1", true},
             {"webview-only", true, "", "view-1", "other", false},
             {"webview-only", false, "https://app.example/", "other", "view-1", false},
             // the denied table wins over a matching grant, and only where its own entry matches
             {"closed", true, "", "main", "main", false},
             {"closed", true, "", "battle-1", "battle-1", true},
             {"closed", false, "https://app.example/", "main", "main", true},
         }) {
        Caller caller{c.local, c.url, c.window, c.webview, true};
        auto refusal = acl.check(c.key, caller);
        if (c.passes) {
            EXPECT_FALSE(refusal) << c.key << " " << c.url << " " << c.window << ": " << *refusal;
            // The same call from a document that is not the window's top document (a frame, a
            // document already replaced) is refused.
            caller.top_document = false;
            EXPECT_EQ(acl.check(c.key, caller), std::string("Command ") + c.key + " not allowed by ACL") << c.key << " " << c.url;
        } else {
            ASSERT_TRUE(refusal) << c.key << " " << c.url << " " << c.window;
            EXPECT_EQ(*refusal, std::string("Command ") + c.key + " not allowed by ACL");
        }
    }
}

// Only the app's own local origin counts as local, whatever else uses the local scheme.
TEST(LocalAddress, OnlyTheLocalOrigin) {
    for (const auto& [address, local] : std::initializer_list<std::pair<const char*, bool>>{
             {"deskview://localhost/index.html", true},
             {"deskview://localhost", true},
             {"deskview://localhost/", true},
             {"deskview://localhost.evil/index.html", false},
             {"deskview://localhostx/", false},
             {"deskview://other/index.html", false},
             {"deskview://localhost:8443/index.html", false},
             {"deskview://user@localhost/", false},
             {"deskview:localhost/index.html", false},
             {"https://localhost/index.html", false},
         })
        EXPECT_EQ(deskview::detail::is_local_address(address), local) << address;
}

}  // namespace
