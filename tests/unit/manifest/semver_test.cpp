/*
 * Runs parse_semver over tables of accepted and refused texts, then checks that app_identity turns
 * a refused version into an exception. parse_semver returns either a value or an error text, so
 * the tests establish which one they have before they read it.
 */
#include <gtest/gtest.h>

#include "manifest/app_identity.hpp"
#include "manifest/semver.hpp"

TEST(SemVer, ParsesCoreWithOptionalPreReleaseAndBuild) {
    struct Case {
        const char* text;
        SemVer expected;
    };
    // The last row is 2^64 - 1, the largest number a 64-bit field holds. One more,
    // 18446744073709551616, is among the refused texts of the next test, so the limit is pinned
    // from both sides.
    const Case cases[] = {
        {"1.0.0", {1, 0, 0, "", ""}},
        {"0.0.0", {0, 0, 0, "", ""}},
        {"10.20.30", {10, 20, 30, "", ""}},
        {"1.2.3-alpha.1", {1, 2, 3, "alpha.1", ""}},
        {"1.2.3-0.3.7", {1, 2, 3, "0.3.7", ""}},
        {"1.2.3-x-y-z.--", {1, 2, 3, "x-y-z.--", ""}},
        {"1.2.3+build.007", {1, 2, 3, "", "build.007"}},
        {"1.2.3-rc.1+exp.sha.5114f85", {1, 2, 3, "rc.1", "exp.sha.5114f85"}},
        {"1.0.0+21AF26D3-117B344092BD", {1, 0, 0, "", "21AF26D3-117B344092BD"}},
        {"18446744073709551615.0.0", {18446744073709551615ull, 0, 0, "", ""}},
    };
    for (const Case& c : cases) {
        const auto v = parse_semver(c.text);
        // Fatal, because the comparison below dereferences v.
        ASSERT_TRUE(v.has_value()) << c.text << ": " << v.error();
        EXPECT_EQ(*v, c.expected) << c.text;
    }
}

TEST(SemVer, RefusesWhatTheGrammarDoesNot) {
    for (const char* text : {"", "1", "1.0", "1.0.0.0", "01.0.0", "1.00.0", "1.0.01", "+1.0.0", "-1.0.0",
                             "v1.0.0", "1.0.0-", "1.0.0+", "1.0.0-01", "1.0.0-alpha..1", "1.0.0+a..b",
                             "1.0.0-al_pha", "1.0.0 ", " 1.0.0", "1..0", "1.a.0", "18446744073709551616.0.0"}) {
        const auto v = parse_semver(text);
        EXPECT_FALSE(v.has_value()) << '"' << text << '"';
        if (!v) {
            // The message has to quote the refused text.
            EXPECT_NE(v.error().find(text), std::string::npos) << v.error();
        }
    }
}

TEST(AppIdentity, VersionThatDoesNotParseThrows) {
    EXPECT_EQ(app_identity("Torvi-morvane", "1.0.0").version, (SemVer{1, 0, 0, "", ""}));
    EXPECT_THROW(app_identity("Torvi-morvane", "1.0"), std::runtime_error);
}
