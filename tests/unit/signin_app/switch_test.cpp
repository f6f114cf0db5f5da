// The on/off switch and the blank test, both judged by Unicode white space.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "signin/signin_switch.hpp"
#include "signin/white_space.hpp"

namespace {

struct SwitchCase {
    std::optional<std::string_view> value;
    bool enabled;
};

TEST(SharedSigninSwitch, OnlyZeroAfterTrimmingSwitchesOff) {
    const SwitchCase cases[] = {
        {std::nullopt, true},
        {"0", false},
        {" 0 ", false},
        {"0\n", false},
        {"\t0\r\n", false},
        {"\u00a00\u3000", false},  // no-break space and ideographic space are white space too
        {"\u20280\u0085", false},
        {"", true},
        {"00", true},
        {"false", true},
        {"off", true},
        {"no", true},
        {"0 0", true},
        {"\u200b0", true},         // zero width space is not White_Space
        {"0\xff", true},           // not valid UTF-8
        {"\xc0\xb0", true},        // an overlong "0"
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shared_signin_enabled_value(c.value), c.enabled) << (c.value ? std::string(*c.value) : "unset");
    }
}

TEST(SharedSigninSwitch, ReadsTheEnvironmentAtEveryCall) {
    ::setenv("TORVI_SHARED_SIGNIN", " 0\n", 1);
    EXPECT_FALSE(shared_signin_enabled());
    ::setenv("TORVI_SHARED_SIGNIN", "off", 1);
    EXPECT_TRUE(shared_signin_enabled());
    ::unsetenv("TORVI_SHARED_SIGNIN");
    EXPECT_TRUE(shared_signin_enabled());
}

TEST(BlankText, WhiteSpaceOfEveryKindIsBlank) {
    const std::pair<std::string_view, bool> cases[] = {
        {"", true},
        {" \t\r\n", true},
        {"\u00a0", true},
        {"\u2003\u3000", true},
        {"a", false},
        {"  token  ", false},
        {"\u200b", false},
        {"\xff", false},
    };
    for (const auto& [text, blank] : cases) EXPECT_EQ(is_blank(text), blank) << text;
}

TEST(BlankText, TrimKeepsTheInnerText) {
    EXPECT_EQ(trim_white_space("\u00a0 a b\t"), "a b");
    EXPECT_EQ(trim_white_space("\u00e9\u2003"), "\u00e9");
    EXPECT_EQ(trim_white_space("a\xe2\x80"), std::nullopt);  // cut in the middle of a character
}

}  // namespace
