#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "main/script_quote.hpp"

namespace {

struct QuoteCase {
    std::string_view input;
    std::string_view quoted;
};

TEST(ScriptQuote, WritesEachCharacterClassAsTheDebugQuotingDoes) {
    using namespace std::string_view_literals;
    const QuoteCase cases[] = {
        {"", R"("")"},
        {"https://localhost:8443/app/morvane?standalone=1&sv=1.0.0.2", R"("https://localhost:8443/app/morvane?standalone=1&sv=1.0.0.2")"},
        {"it's ~ {x}", R"("it's ~ {x}")"},
        {R"(a"b\c)", R"("a\"b\\c")"},
        {"a\0b"sv, R"("a\0b")"},
        {"\t\n\r", R"("\t\n\r")"},
        {"\x01\x1f\x7f", R"("\u{1}\u{1f}\u{7f}")"},
        {"موروان", "\"موروان\""},
        {"e\u0300", R"("e\u{300}")"},            // Grapheme_Extend
        {"a\u00a0b\u3000", R"("a\u{a0}b\u{3000}")"},  // Zs other than the space
        {"\u200c\ufeff", R"("\u{200c}\u{feff}")"},    // Cf
        {"\u2028\u2029", R"("\u{2028}\u{2029}")"},    // Zl, Zp
        {"\ue000\u0378", R"("\u{e000}\u{378}")"},     // Co, Cn
        {"\U0001F600", "\"\U0001F600\""},             // a symbol stays as it is
        {"\xff", "\"\ufffd\""},                        // not UTF-8
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quote_script_value(c.input), c.quoted) << "input: " << c.input;
    }
}

}  // namespace
