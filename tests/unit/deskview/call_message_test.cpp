#include <glib.h>
#include <gtest/gtest.h>

#include <set>

#include "call_message.hpp"
#include "plugin.hpp"

namespace deskview::detail {
namespace {

TEST(InvokeKey, AndDocumentTokensAreFreshRandomHex) {
    const struct {
        std::string (*make)();
        std::size_t digits;
    } cases[] = {{make_invoke_key, 64}, {make_document_token, 32}};
    for (const auto& c : cases) {
        std::set<std::string> keys;
        for (int i = 0; i < 8; ++i) {
            std::string key = c.make();
            EXPECT_EQ(key.size(), c.digits);
            EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos) << key;
            keys.insert(key);
        }
        EXPECT_EQ(keys.size(), 8u);
    }
}

TEST(InvokeKey, MatchesOnlyTheExactKey) {
    const std::string key = make_invoke_key();
    std::string last_differs = key;
    last_differs.back() = last_differs.back() == '0' ? '1' : '0';
    const struct {
        std::optional<std::string> given;
        bool matches;
    } cases[] = {
        {key, true},
        {std::nullopt, false},
        {std::string(), false},
        {last_differs, false},
        {key.substr(0, 63), false},
        {key + "0", false},
    };
    for (const auto& c : cases) {
        std::optional<std::string_view> given;
        if (c.given) given = *c.given;
        EXPECT_EQ(invoke_key_matches(key, given), c.matches) << c.given.value_or("(missing)");
    }
    EXPECT_FALSE(invoke_key_matches("", std::string_view("")));  // no key is ever valid
}

TEST(CallMessage, SplitsKeyCommandAndPayload) {
    const struct {
        std::string text;
        std::optional<std::string> key;
        std::string command;
        std::optional<std::string> json;
        std::optional<std::string> base64;
    } cases[] = {
        {"K1\n\"test_echo\"\nj{\"value\":1}", "K1", "test_echo", R"({"value":1})", std::nullopt},
        {"K1\n\"plugin:event|listen\"\nj{}", "K1", "plugin:event|listen", "{}", std::nullopt},
        {"K1\n\"upload\"\nbQUJD", "K1", "upload", std::nullopt, "QUJD"},
        {"K1\n\"upload\"\nb", "K1", "upload", std::nullopt, ""},
        {"K1\n\"a\\nb\"\nj\"x\ny\"", "K1", "a\nb", "\"x\ny\"", std::nullopt},  // newlines inside JSON stay
        {"\n\"test_echo\"\nj{}", "", "test_echo", "{}", std::nullopt},
        {"K1\n\"test_echo\"", "K1", "test_echo", std::nullopt, std::nullopt},
        {"K1\n\"test_echo\"\nx{}", "K1", "test_echo", std::nullopt, std::nullopt},
        {"K1\ntest_echo\nj{}", "K1", "", "{}", std::nullopt},  // the command must be a JSON string
        {"K1\n7\nj{}", "K1", "", "{}", std::nullopt},
        {"no lines at all", std::nullopt, "", std::nullopt, std::nullopt},
        {"", std::nullopt, "", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        CallMessage message = parse_call_message(c.text);
        EXPECT_EQ(message.key, c.key) << c.text;
        EXPECT_EQ(message.command, c.command) << c.text;
        EXPECT_EQ(message.json, c.json) << c.text;
        EXPECT_EQ(message.base64, c.base64) << c.text;
    }
}

TEST(CallPayload, JsonTextBytesOrTheEmptyObject) {
    auto decode = [](std::optional<std::string_view> json, std::optional<std::string_view> base64) {
        return decode_payload(CallMessage{std::string_view("K"), "cmd", json, base64});
    };
    auto object = decode(R"({"b":1,"a":[true]})", std::nullopt);
    ASSERT_TRUE(object);
    EXPECT_EQ(std::get<Json>(*object).dump(), R"({"b":1,"a":[true]})");  // member order kept

    auto scalar = decode("\"text\"", std::nullopt);
    ASSERT_TRUE(scalar);
    EXPECT_EQ(std::get<Json>(*scalar), "text");

    auto none = decode(std::nullopt, std::nullopt);
    ASSERT_TRUE(none);
    EXPECT_EQ(std::get<Json>(*none), Json::object());

    auto bytes = decode(std::nullopt, "AP8=");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::get<Bytes>(*bytes), (Bytes{0, 255}));

    auto broken = decode("{\"a\":", std::nullopt);
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error(), "the call's payload is not valid JSON");

    auto cut = decode(std::nullopt, "AP8");
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error(), "the call's bytes are not valid Base64");
}

TEST(CallPayload, Base64BytesComeBackWhole) {
    Bytes all(256 * 4 + 2);
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint8_t>(i * 31 + 7);
    for (std::size_t length : {0u, 1u, 2u, 3u, 4u, 5u, 1026u}) {
        Bytes original(all.begin(), all.begin() + static_cast<long>(length));
        gchar* text = g_base64_encode(original.data(), original.size());
        auto decoded = decode_base64(text);
        g_free(text);
        ASSERT_TRUE(decoded) << length;
        EXPECT_EQ(*decoded, original) << length;
    }
    EXPECT_FALSE(decode_base64("QUJ"));  // not a whole group
}

TEST(CallLog, TheCommandIsShortAndOnOneLine) {
    EXPECT_EQ(loggable_command("test_echo"), "test_echo");
    EXPECT_EQ(loggable_command("a\nb\x7f" "c"), "a?b?c");
    EXPECT_EQ(loggable_command(std::string(200, 'x')), std::string(80, 'x'));
}

TEST(PluginKey, SplitsPluginAndCommand) {
    const struct {
        const char* key;
        std::optional<std::pair<std::string, std::string>> parts;
    } cases[] = {
        {"plugin:event|listen", std::pair{"event", "listen"}},
        {"plugin:window|set_title", std::pair{"window", "set_title"}},
        {"plugin:|x", std::pair{"", "x"}},
        {"plugin:event", std::nullopt},
        {"event|listen", std::nullopt},
        {"torvi_open_window", std::nullopt},
        {"Plugin:event|listen", std::nullopt},
    };
    for (const auto& c : cases) {
        auto parts = split_plugin_key(c.key);
        ASSERT_EQ(parts.has_value(), c.parts.has_value()) << c.key;
        if (parts) {
            EXPECT_EQ(parts->plugin, c.parts->first) << c.key;
            EXPECT_EQ(parts->command, c.parts->second) << c.key;
        }
    }
}

}  // namespace
}  // namespace deskview::detail
