#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "main/boot_language.hpp"

namespace {

namespace fs = std::filesystem;

const std::string edition_key = "HKCU\\Software\\torvi\\Torvi-morvane";

TEST(BootLanguage, KeysFollowThePublisherThenTheIdentifiersSecondSegment) {
    EXPECT_EQ(boot_language_keys(std::nullopt, "Torvi-morvane", "ir.torvi.morvane"),
              std::vector<std::string>{edition_key});
    EXPECT_EQ(boot_language_keys("Maker", "Torvi-morvane", "ir.torvi.morvane"),
              (std::vector<std::string>{"HKCU\\Software\\Maker\\Torvi-morvane", edition_key}));
    EXPECT_EQ(boot_language_keys("Maker", "P", "nodot"), std::vector<std::string>{"HKCU\\Software\\Maker\\P"});
    EXPECT_EQ(boot_language_keys(std::nullopt, "P", "ir..x"), std::vector<std::string>{"HKCU\\Software\\\\P"});
    EXPECT_EQ(boot_language_keys(std::nullopt, "", "ir.torvi"), std::vector<std::string>{"HKCU\\Software\\torvi\\"});
}

struct OutputCase {
    std::optional<std::string> first;  // nothing: the tool could not be run
    std::string language;
    bool second_asked;                 // the next key is tried
};

TEST(BootLanguage, TheFirstOutputHoldingANumberDecides) {
    const std::string usual = "\r\nHKEY_CURRENT_USER\\Software\\torvi\\Torvi-morvane\r\n"
                              "    Installer Language    REG_SZ    1065\r\n\r\n";
    const OutputCase cases[] = {
        {usual, "fa", false},
        {"Installer Language REG_SZ +1065", "fa", false},
        {"3073\n", "ar", false},
        {"2057", "en", false},
        {"1031", "", false},  // a number ends the search even without a language
        {"4294967295", "", false},
        {"x\u00a01033\u3000", "en", false},  // Unicode white space separates tokens
        {"REG_SZ 0x429", "", true},
        {"-1065", "", true},
        {"+", "", true},
        {"+-1065", "", true},
        {"1065x", "", true},
        {"4294967296", "", true},
        {"1065 trailing", "", true},  // only the last token counts
        {" \r\n ", "", true},
        {"", "", true},
        {std::nullopt, "", true},
    };
    for (const auto& c : cases) {
        std::vector<std::string> asked;
        const auto query = [&](const std::string& key) -> std::optional<std::string> {
            asked.push_back(key);
            if (asked.size() == 1) return c.first;
            return std::nullopt;
        };
        EXPECT_EQ(read_boot_language({"first", "second"}, query), c.language) << c.first.value_or("<no tool>");
        const auto expected = c.second_asked ? std::vector<std::string>{"first", "second"}
                                             : std::vector<std::string>{"first"};
        EXPECT_EQ(asked, expected) << c.first.value_or("<no tool>");
    }
}

TEST(BootLanguage, ALaterKeyIsUsedWhenTheFirstGivesNoNumber) {
    const std::map<std::string, std::string> outputs = {{"first", "REG_SZ 0x429"}, {"second", "REG_SZ 1025"}};
    const auto query = [&](const std::string& key) -> std::optional<std::string> { return outputs.at(key); };
    EXPECT_EQ(read_boot_language({"first", "second"}, query), "ar");
    EXPECT_EQ(read_boot_language({}, query), "");
}

// The real tool on a PATH of its own: a script that records its arguments and what it read.
class RegistryToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("boot-language-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        const char* path = std::getenv("PATH");
        saved_path_ = path ? path : "";
        setenv("PATH", dir_.c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", saved_path_.c_str(), 1);
        fs::remove_all(dir_);
    }
    void write_tool(const std::string& body) {
        const fs::path tool = dir_ / "reg";
        std::ofstream(tool) << "#!/bin/sh\nhere='" << dir_.string() << "'\n" << body;
        fs::permissions(tool, fs::perms::owner_all);
    }
    std::string read_file(const std::string& name) {
        std::ifstream in(dir_ / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir_;
    std::string saved_path_;
};

TEST_F(RegistryToolTest, RunsTheToolWithSeparateArgumentsAndNoInput) {
    write_tool("for a in \"$@\"; do printf '[%s]' \"$a\" >> \"$here/args\"; done\n"
               "/bin/cat > \"$here/stdin\"\n"
               "echo 'not a number' >&2\n"
               "printf '    Installer Language    REG_SZ    1065\\r\\n'\n"
               "exit 1\n");
    const auto output = query_registry_tool(edition_key + " $(x);y");
    ASSERT_TRUE(output.has_value());
    EXPECT_EQ(installer_language_value(*output), 1065u);
    EXPECT_EQ(read_file("args"), "[query][" + edition_key + " $(x);y][/v][Installer Language]");
    EXPECT_EQ(read_file("stdin"), "");
}

TEST_F(RegistryToolTest, AMissingToolGivesNothing) {
    EXPECT_EQ(query_registry_tool(edition_key), std::nullopt);
    EXPECT_EQ(read_boot_language({edition_key}, query_registry_tool), "");
}

}  // namespace
