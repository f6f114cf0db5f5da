#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "main/speech_text.hpp"
#include "signin/white_space.hpp"

TEST(SpeechRate, ValuesForTheTool) {
    const struct {
        float rate;
        const char* value;
    } cases[] = {
        {1.0f, "0"},   {1.5f, "50"},   {0.5f, "-50"}, {1.125f, "13"}, {0.875f, "-13"}, {2.0f, "100"},
        {7.0f, "100"}, {0.1f, "-90"},  {0.0f, "-90"}, {-3.0f, "-90"}, {NAN, "0"},      {INFINITY, "100"},
        {-INFINITY, "-90"}, {0.994f, "-1"},
    };
    for (const auto& c : cases) EXPECT_EQ(speech_rate_value(c.rate), c.value) << c.rate;
}

TEST(SpeechLanguage, PartBeforeTheFirstSeparator) {
    const struct {
        const char* lang;
        const char* part;
    } cases[] = {
        {"fa-IR", "fa"}, {"en_US", "en"}, {"de", "de"},     {"", ""},
        {"-x", ""},      {"_x", ""},      {"zh_Hant-TW", "zh"}, {"sr-Latn_RS", "sr"},
    };
    for (const auto& c : cases) EXPECT_EQ(speech_language_part(c.lang), c.part) << c.lang;
}

TEST(SpeechCut, KeepsFourHundredScalarValues) {
    const std::string a401(401, 'a');
    EXPECT_EQ(speech_cut(a401), std::string(400, 'a'));
    EXPECT_EQ(speech_cut("short"), "short");
    EXPECT_EQ(speech_cut(""), "");

    // Characters outside the BMP count once each (four bytes, two UTF-16 units).
    std::string mixed;
    for (int i = 0; i < 200; ++i) mixed += "\xF0\x9F\x93\xA1" "\xD8\xB3";  // U+1F4E1, U+0633
    EXPECT_EQ(speech_cut(mixed), mixed);
    EXPECT_EQ(speech_cut(mixed + "\xF0\x9F\x93\xA1"), mixed);
    EXPECT_EQ(speech_cut("\xF0\x9F\x93\xA1" "bc", 2), "\xF0\x9F\x93\xA1" "b");

    // NULs are left out before the cut: they take none of the 400.
    EXPECT_EQ(speech_cut(without_nul(std::string(400, '\0') + std::string("ab\0c", 4))), "abc");
    EXPECT_EQ(without_nul(std::string("\0 \0", 3)), " ");
}

TEST(SpeechBlank, WhiteSpaceOnlyByUnicode) {
    const struct {
        const char* text;
        bool blank;
    } cases[] = {
        {"", true},
        {" \t\n\v\f\r", true},
        {"\xC2\x85\xC2\xA0\xE1\x9A\x80", true},              // U+0085 U+00A0 U+1680
        {"\xE2\x80\x80\xE2\x80\x8A\xE2\x80\xA8\xE2\x80\xA9", true},  // U+2000 U+200A U+2028 U+2029
        {"\xE2\x80\xAF\xE2\x81\x9F\xE3\x80\x80", true},      // U+202F U+205F U+3000
        {"\xE2\x80\x8B", false},                              // U+200B is not White_Space
        {"\xE2\x80\x8C", false},                              // U+200C
        {"  a  ", false},
        {"\xD8\xB3", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_blank(c.text), c.blank) << c.text;
}
