/*
 * Asks the access table about 7 labels x 11 origins x 5 keys, 385 calls in all. Each row says
 * whether it passes on its own; a call is expected through only if all three do, and otherwise the
 * exact refusal text is expected.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "manifest/app_context.hpp"

// The real table from the default build settings (app.torvi.example, www.torvi.example,
// torvi.example), checked for every window label x caller x command key.
TEST(AllowedCommandTable, GrantsOnlyTheCapabilitysWindowsOriginsAndCommands) {
    const AppContext ctx = build_app_context(AssetStore{});
    const deskview::Acl& acl = ctx.permissions.acl;

    struct Label {
        const char* label;
        bool granted;
    };
    // The star in torvi-battle-* may match nothing, so "torvi-battle-" passes, but the hyphen
    // before it is required. Case counts: "Main" is not "main".
    const Label labels[] = {{"main", true},  {"torvi-battle-", true}, {"torvi-battle-x", true}, {"private-1", true},
                            {"Main", false}, {"torvi-battle", false}, {"torvi-game", false}};
    struct Origin {
        bool local;
        const char* url;
        bool granted;
    };
    // The host is compared without case, and the subdomain wildcard spans several labels, as in
    // a.b.c, but not the bare domain. A different scheme or port is refused.
    const Origin origins[] = {
        {true, "", true},
        {false, "https://app.torvi.example/app/morvane?standalone=1&sv=1.0.0.2#top", true},
        {false, "https://APP.torvi.example", true},
        {false, "https://www.torvi.example/", true},
        {false, "https://a.b.c.torvi.example/deep/page", true},
        {false, "https://torvi.example/", false},
        {false, "http://app.torvi.example/app/morvane", false},
        {false, "https://app.torvi.example:8443/", false},
        {false, "https://other.example/", false},
        {false, "https://nottorvi.example/", false},
        {false, "https://app.torvi.example.other.example/", false},
    };
    struct Key {
        const char* key;
        bool granted;
    };
    // Reading a title is granted, changing it is not. A misspelt command is refused with the same
    // text as a known one.
    const Key keys[] = {{"tts_speak", true},
                        {"plugin:window|title", true},
                        {"plugin:window|set_title", false},
                        {"plugin:window|close", false},
                        {"tts_speek", false}};

    for (const Label& l : labels)
        for (const Origin& o : origins)
            for (const Key& k : keys) {
                const deskview::Caller caller{o.local, o.url, l.label, l.label, true};
                // check() returns no value for an allowed call and the refusal text otherwise.
                const std::optional<std::string> expected =
                    l.granted && o.granted && k.granted
                        ? std::nullopt
                        : std::optional<std::string>("Command " + std::string(k.key) + " not allowed by ACL");
                EXPECT_EQ(acl.check(k.key, caller), expected)
                    << k.key << " from " << (o.local ? "a local page" : o.url) << " in " << l.label;
            }
}
