#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main/window_rules.hpp"

namespace {

TEST(SecondaryWindow, LabelFilter) {
    struct Case {
        std::optional<std::string> label;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {std::nullopt, "torvi-game"},
        {"", "torvi-game"},
        {"Battle Room #1", "BattleRoom1"},
        {"torvi-battle-1", "torvi-battle-1"},
        {"private_x", "private_x"},
        {"#!? .", "torvi-game"},
        {"\xD8\xAA\xD9\x88\xD8\xB1\xD9\x88\xDB\x8C", "torvi-game"},
        {"a\xD8\xAA" "b", "ab"},
        {std::string(60, 'x'), std::string(48, 'x')},
        {std::string(47, 'x') + "!!" + "yz", std::string(47, 'x') + "y"},
        {"main", "main"},
    };
    for (const auto& c : cases) EXPECT_EQ(secondary_window_label(c.label), c.expected) << c.label.value_or("(none)");
}

TEST(SecondaryWindow, Title) {
    EXPECT_EQ(default_window_title(std::nullopt), "توروی");
    EXPECT_EQ(default_window_title(std::string()), "");
    EXPECT_EQ(default_window_title(std::string("Battle")), "Battle");
}

TEST(SecondaryWindow, ScriptCarriesThePanelAddressThenThePageScripts) {
    EXPECT_EQ(secondary_window_script("https://localhost:8443/app/morvane?standalone=1&sv=1.0.0.2", "BRIDGE;"),
              "window.__TR_PANEL_URL=\"https://localhost:8443/app/morvane?standalone=1&sv=1.0.0.2\";\nBRIDGE;");
}

TEST(WindowOp, NamesMatchExactly) {
    const std::vector<std::pair<std::string, WindowOp>> known = {
        {"size", WindowOp::size},         {"close", WindowOp::close},       {"front", WindowOp::front},
        {"framed", WindowOp::framed},     {"frameless", WindowOp::frameless},
        {"maximize", WindowOp::maximize}, {"fullscreen", WindowOp::fullscreen},
    };
    for (const auto& [name, op] : known) EXPECT_EQ(window_op(name), op) << name;
    for (const std::string name : {"Size", "SIZE", " size", "size ", "siz", "", "full screen", "minimize"})
        EXPECT_FALSE(window_op(name)) << name;
}

TEST(WindowSizes, DefaultsAndClamps) {
    struct Case {
        std::optional<double> width, height;
        double resize_w, resize_h, new_w, new_h;
    };
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, 1280, 800, 1280, 800},
        {100, 5000, 320, 4320, 480, 4320},
        {10000, 100, 7680, 240, 7680, 360},
        {400, 300, 400, 300, 480, 360},
        {640.5, 480.25, 640.5, 480.25, 640.5, 480.25},
        {-1, 0, 320, 240, 480, 360},
    };
    for (const auto& c : cases) {
        const auto resized = resize_size(c.width, c.height);
        const auto opened = new_window_size(c.width, c.height);
        EXPECT_EQ(resized.width, c.resize_w);
        EXPECT_EQ(resized.height, c.resize_h);
        EXPECT_EQ(opened.width, c.new_w);
        EXPECT_EQ(opened.height, c.new_h);
    }
}

}  // namespace
