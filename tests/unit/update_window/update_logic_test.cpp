#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main/update_base64.hpp"
#include "main/update_name.hpp"
#include "main/update_path_text.hpp"
#include "main/update_progress.hpp"

namespace {

struct NameCase {
    std::string filename;
    std::string expected;  // the accepted name, or the rejection text
    bool accepted;
};

TEST(InstallerName, FiltersTheAnnouncedName) {
    const std::vector<NameCase> cases = {
        {"../../setup.exe", "setup.exe", true},
        {"C:\\Users\\x\\Downloads\\setup.msi", "setup.msi", true},
        {"Setup 2 (1).EXE", "Setup21.EXE", true},
        {"setup.exe.", "setup.exe", true},
        {"Torvi-1.2_x86.AppImage", "Torvi-1.2_x86.AppImage", true},
        {"torvi.deb", "torvi.deb", true},
        {"...exe", "unsupported installer kind", false},
        {".msi", "unsupported installer kind", false},
        {"\xD8\xAA\xD9\x88\xD8\xB1\xD9\x88\xDB\x8C.exe", "unsupported installer kind", false},
        {"setup.zip", "unsupported installer kind", false},
        {"downloads/", "bad installer name", false},
        {"", "bad installer name", false},
        {"...", "bad installer name", false},
        {std::string(124, 'a') + ".exe", std::string(124, 'a') + ".exe", true},
        {std::string(125, 'a') + ".exe", "bad installer name", false},
        {std::string(125, 'a') + "\xD9\x88.exe", "bad installer name", false},
    };
    for (const auto& c : cases) {
        const auto got = installer_name(c.filename);
        ASSERT_EQ(got.has_value(), c.accepted) << c.filename;
        EXPECT_EQ(c.accepted ? *got : got.error(), c.expected) << c.filename;
    }
}

TEST(InstallerName, KindOfStart) {
    EXPECT_EQ(installer_start("Setup21.EXE"), InstallerStart::windows);
    EXPECT_EQ(installer_start("setup.msi"), InstallerStart::windows);
    EXPECT_EQ(installer_start("Torvi.AppImage"), InstallerStart::itself);
    EXPECT_EQ(installer_start("torvi.deb"), InstallerStart::xdg_open);
    EXPECT_EQ(installer_start(""), InstallerStart::xdg_open);
}

TEST(UpdateBase64, DecodesLeniently) {
    struct Case {
        std::string text;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"QUJD", "ABC"},   {"QUI=", "AB"},  {"QUI", "AB"},           {"Q", ""},
        {"QU JD\n", "ABC"}, {"Q\tU\rJ\nD", "ABC"}, {"QUJD=QUJD", "ABC"}, {"=-", ""},
        {"", ""},          {"+/8=", std::string("\xFB\xFF", 2)},
    };
    for (const auto& c : cases) {
        const auto got = decode_update_base64(c.text);
        ASSERT_TRUE(got) << c.text;
        EXPECT_EQ(std::string(got->begin(), got->end()), c.bytes) << c.text;
    }
    const std::vector<std::string> invalid = {"QU-D", "QU_D", "QU\vD", "QU\fD", "QU\xC3\xA9" "D",
                                              std::string("QU\0D", 4)};
    for (const auto& bad : invalid) {
        const auto got = decode_update_base64(bad);
        ASSERT_FALSE(got) << bad;
        EXPECT_EQ(got.error(), "bad base64");
    }
}

TEST(UpdateBase64, DecodesLongInputLikeShortPieces) {
    std::string text;
    std::string expected;
    for (int i = 0; i < 1000; ++i) {
        text += (i % 7 == 0) ? "QU JD\n" : "QUJD";
        expected += "ABC";
    }
    const auto got = decode_update_base64(text + "QQ");
    ASSERT_TRUE(got);
    EXPECT_EQ(std::string(got->begin(), got->end()), expected + "A");
}

TEST(UpdateProgress, Percent) {
    struct Case {
        std::uint64_t received, total;
        std::int32_t percent;
    };
    for (const auto& c : std::vector<Case>{{0, 0, -1}, {5, 0, -1}, {1, 8, 13}, {2, 3, 67}, {300, 200, 100},
                                          {29, 200, 14}, {0, 5, 0}, {UINT64_MAX, 1, 100}}) {
        EXPECT_EQ(update_percent(c.received, c.total), c.percent) << c.received << " of " << c.total;
    }
}

TEST(UpdateProgress, KeysInOrder) {
    EXPECT_EQ(update_progress_json({1048576, 73400320, 1}).dump(),
              R"({"received":1048576,"total":73400320,"percent":1})");
}

TEST(PathText, ReplacesIllFormedUtf8) {
    struct Case {
        std::string bytes, text;
    };
    const std::string fffd = "\xEF\xBF\xBD";
    const std::vector<Case> cases = {
        {"/tmp/torvi-update/a.deb", "/tmp/torvi-update/a.deb"},
        {"/tmp/\xD8\xAA\xD9\x88/a.deb", "/tmp/\xD8\xAA\xD9\x88/a.deb"},
        {"/t\xFFmp", "/t" + fffd + "mp"},
        {"/t\xE2\x82mp", "/t" + fffd + "mp"},          // a cut three-byte sequence is one replacement
        {"/\xC0\xAF", "/" + fffd + fffd},              // overlong
        {"/\xED\xA0\x80", "/" + fffd + fffd + fffd},  // surrogate
        {"/\xF0\x9F\x98\x80", "/\xF0\x9F\x98\x80"},
        {"/\xF0\x9F\x98", "/" + fffd},
    };
    for (const auto& c : cases) EXPECT_EQ(lossy_utf8(c.bytes), c.text) << c.bytes;
}

}  // namespace
