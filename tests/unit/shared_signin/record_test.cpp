/*
 * Pins down the shared record's text form from both sides: which user ids and tokens make a
 * record, what exact text the writer gives, and which stored texts the reader takes or treats as
 * absent. Most tests walk a table of inputs that sit on or just past a limit. They call the
 * library's functions directly and share nothing but constants, so their order doesn't matter. The
 * last test joins the two sides by reading back what the writer produced.
 */
#include <gtest/gtest.h>

#include <string>

#include "shared_signin/record.hpp"
#include "shared_signin/shared_dir.hpp"

using namespace shared_signin;

namespace {

// Exactly the shortest token accepted: the table below refuses 15 characters.
const std::string token16(16, 'a');

TEST(SharedRecord, MakeValidatesUserIdThenToken) {
    struct Case {
        std::string user_id, token;
        bool made;
    };
    // Each refused row has a single bad field, so the refusal can be put down to it. The limits
    // shown are 1 to 64 characters for the user id and 16 to 4096 for the token. The tokens with a
    // space and with an accented letter are 17 bytes long, so they fail for their characters and
    // not their length.
    const Case cases[] = {
        {std::string(64, 'u'), token16, true},
        {std::string(65, 'u'), token16, false},
        {"", token16, false},
        {"a.b", token16, false},
        {"A-z_09", token16, true},
        {"u", std::string(15, 't'), false},
        {"u", std::string(4096, 't'), true},
        {"u", std::string(4097, 't'), false},
        {"u", "abcdefgh ijklmnop", false},
        {"u", "abcdefghijklmno\xC3\xA9", false},
        {"u", "AZaz09+-./=_~xxx", true},
    };
    for (const auto& c : cases) {
        // Taken before the call, so it is a lower bound for the record's own time without a need
        // to fake the clock.
        const auto before = now_ms();
        const auto record = make_shared_record(c.user_id, c.token);
        EXPECT_EQ(record.has_value(), c.made) << c.user_id.size() << " / " << c.token;
        if (record) {
            EXPECT_EQ(record->v, 1);
            EXPECT_EQ(record->user_id, c.user_id);
            EXPECT_EQ(record->refresh_token, c.token);
            EXPECT_GE(record->updated_at, before);
        }
    }
}

// Looks at characters alone: the empty text passes here, while make_shared_record refuses it as
// too short.
TEST(SharedRecord, TokenTextAllowsOnlyItsAlphabet) {
    EXPECT_TRUE(is_token_text(""));
    EXPECT_TRUE(is_token_text("AZaz09+-./=_~"));
    for (const char* bad : {" ", "a b", "a:b", "a\nb", "\xE2\x82\xAC", "a%b", "\"", "\\"})
        EXPECT_FALSE(is_token_text(bad)) << bad;
}

TEST(SharedRecord, WriterGivesTheExactText) {
    // The comparison fixes key order, the lack of spaces and the unescaped slash. The writer
    // doesn't check its input: a token of one character and a negative time are written as they
    // are.
    EXPECT_EQ(shared_record_json({1, "user-1", "tok/en+=~_.-0123", 1700000000123}),
              R"({"v":1,"user_id":"user-1","refresh_token":"tok/en+=~_.-0123","updated_at":1700000000123})");
    EXPECT_EQ(shared_record_json({1, "u", "t", -5}), R"({"v":1,"user_id":"u","refresh_token":"t","updated_at":-5})");
    EXPECT_EQ(shared_record_json({1, "a\"b\\c\n", "t", 0}),
              R"({"v":1,"user_id":"a\"b\\c\n","refresh_token":"t","updated_at":0})");
    EXPECT_EQ(shared_record_json({1, "\xFF", "t", 0}), "");  // not UTF-8: the writer fails
}

TEST(SharedRecord, StoredFormsThatLoad) {
    const std::string tok = "0123456789abcdef";
    struct Case {
        std::string text;
        std::int64_t updated_at;
    };
    // Keys may come in any order, and unknown ones are skipped with all they contain, even a
    // nested "v" that occurs twice. Without updated_at the time is 0. The array form goes by
    // position: version, user id, token and, optionally, time.
    const Case cases[] = {
        {R"({"v":1,"user_id":"u1","refresh_token":")" + tok + R"(","updated_at":42})", 42},
        {R"({"user_id":"u1","refresh_token":")" + tok + R"(","v":1})", 0},
        {R"({"x":[1,{"v":2}],"user_id":"u1","y":{"v":9,"v":8},"refresh_token":")" + tok + R"(","v":1})", 0},
        {R"(  {"updated_at":-9223372036854775808,"v":1,"refresh_token":")" + tok + R"(","user_id":"u1"} )" "\n",
         INT64_MIN},
        {R"({"v":1,"user_id":"u1","refresh_token":")" + tok + R"(","updated_at":9223372036854775807})", INT64_MAX},
        {R"([1,"u1",")" + tok + R"("])", 0},
        {R"([1,"u1",")" + tok + R"(",7])", 7},
    };
    for (const auto& c : cases) {
        const auto record = parse_shared_record(c.text);
        ASSERT_TRUE(record.has_value()) << c.text;
        EXPECT_EQ(record->user_id, "u1");
        EXPECT_EQ(record->refresh_token, tok);
        EXPECT_EQ(record->updated_at, c.updated_at);
    }
}

TEST(SharedRecord, StoredFormsThatCountAsAbsent) {
    const std::string tok = "0123456789abcdef";
    // Valid in itself, so in the rows that use it the fault lies in what is put around it.
    const std::string body = R"("user_id":"u1","refresh_token":")" + tok + R"(")";
    // Numbers sit just past their range or type: 9223372036854775808 is INT64_MAX plus 1, and 1.0
    // is no integer. A repeated known key is refused even with the same value, unlike repeats
    // inside an unknown one.
    const std::string absent[] = {
             R"({"v":2,)" + body + "}",
             R"({"v":1,"v":1,)" + body + "}",
             R"({"v":1,)" + body + "} x",
             R"({"v":1,)" + body + "}{}",
             R"({"v":1,)" + body + "}" + std::string("\0x", 2),  // a NUL does not end the text
             R"({"v":1,)" + body + R"(,"user_id":"u2"})",
             R"([1,"u1",")" + tok + R"(",0,5])",
             R"([1,"u1"])",
             R"(["1","u1",")" + tok + R"("])",
             R"({"v":"1",)" + body + "}",
             R"({"v":1.0,)" + body + "}",
             R"({"v":256,)" + body + "}",
             R"({"v":-1,)" + body + "}",
             R"({"v":1,)" + body + R"(,"updated_at":9223372036854775808})",
             R"({"v":1,)" + body + R"(,"updated_at":1.5})",
             R"({"v":1,)" + body + R"(,"updated_at":null})",
             R"({)" + body + "}",
             R"({"v":1,"user_id":"u.1","refresh_token":")" + tok + R"("})",
             R"({"v":1,"user_id":"u1","refresh_token":"short"})",
             R"({"v":1,"user_id":7,"refresh_token":")" + tok + R"("})",
             std::string("\"text\""),
             std::string(""),
             std::string("{"),
             std::string("\xFF"),
             "\xEF\xBB\xBF{\"v\":1," + body + "}",  // a byte order mark is no JSON
    };
    for (const std::string& text : absent)
        EXPECT_FALSE(parse_shared_record(text).has_value()) << text;
}

TEST(SharedRecord, WrittenTextLoadsBack) {
    const auto record = make_shared_record("user_7", "rt-0123456789abcdef");
    ASSERT_TRUE(record);
    const auto back = parse_shared_record(shared_record_json(*record));
    ASSERT_TRUE(back);
    // The time is the one field the test doesn't choose, so this shows that a current clock value
    // passes through the text unchanged.
    EXPECT_EQ(back->updated_at, record->updated_at);
}

}  // namespace
