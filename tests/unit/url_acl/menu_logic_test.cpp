#include <gtest/gtest.h>

#include "plugins/menu_logic.hpp"

namespace {

namespace logic = deskview::detail::menu_logic;
using deskview::Json;
using logic::Kind;

TEST(MenuLogic, Accelerators) {
    struct Good {
        const char* text;
        unsigned modifiers;
        const char* key;
    };
    for (const auto& c : std::initializer_list<Good>{
             {"Ctrl+Shift+K", logic::mod_ctrl | logic::mod_shift, "k"},
             {"ctrl+q", logic::mod_ctrl, "q"},
             {"Alt + F4", logic::mod_alt, "F4"},
             {"Super+Shift+Alt+Ctrl+1", logic::mod_super | logic::mod_shift | logic::mod_alt | logic::mod_ctrl, "1"},
             {"F5", 0, "F5"},
             {"Shift+F24", logic::mod_shift, "F24"},
             {"Ctrl+PageDown", logic::mod_ctrl, "Page_Down"},
             {"Ctrl+Enter", logic::mod_ctrl, "Return"},
             {"Ctrl+=", logic::mod_ctrl, "equal"},
             {"Ctrl+Plus", logic::mod_ctrl, "plus"},
         }) {
        auto got = logic::parse_accelerator(c.text);
        ASSERT_TRUE(got) << c.text << ": " << got.error();
        EXPECT_EQ(*got, (logic::Accelerator{c.modifiers, c.key})) << c.text;
    }
    for (const auto& [text, error] : std::initializer_list<std::pair<const char*, const char*>>{
             {"", "menu: bad accelerator \"\": no key"},
             {"Ctrl+", "menu: bad accelerator \"Ctrl+\": no key"},
             {"Ctrl+Shift", "menu: bad accelerator \"Ctrl+Shift\": no key after the modifiers"},
             {"Ctrl++K", "menu: bad accelerator \"Ctrl++K\": an empty part"},
             {"Hyper+K", "menu: bad accelerator \"Hyper+K\": unknown modifier \"Hyper\""},
             {"Ctrl+Ctrl+K", "menu: bad accelerator \"Ctrl+Ctrl+K\": \"Ctrl\" given twice"},
             {"Ctrl+Foo", "menu: bad accelerator \"Ctrl+Foo\": unknown key \"Foo\""},
             {"Ctrl+F25", "menu: bad accelerator \"Ctrl+F25\": unknown key \"F25\""},
             {"Ctrl+F0", "menu: bad accelerator \"Ctrl+F0\": unknown key \"F0\""},
             {"K", "menu: bad accelerator \"K\": a key other than F1 to F24 needs Ctrl, Alt or Super"},
             {"Shift+Space", "menu: bad accelerator \"Shift+Space\": a key other than F1 to F24 needs Ctrl, Alt or Super"},
         }) {
        auto got = logic::parse_accelerator(text);
        ASSERT_FALSE(got) << text;
        EXPECT_EQ(got.error(), error);
    }
    EXPECT_EQ(logic::parse_accelerator(std::string(65, 'x')).error(),
              "menu: bad accelerator \"" + std::string(64, 'x') + "\": longer than 64 bytes");
}

TEST(MenuLogic, ItemDescriptions) {
    auto menu = logic::parse_item(Json::parse(R"({"items": [
        7,
        {"id": "n", "text": "Normal", "enabled": false, "accelerator": "Ctrl+N"},
        {"kind": "check", "text": "Check", "checked": true},
        {"kind": "icon", "text": "Icon", "icon": {"rgba": [1, 2, 3, 4], "width": 1, "height": 1}},
        {"kind": "predefined", "item": "select_all"},
        {"kind": "predefined", "item": "quit", "text": "Leave"},
        {"kind": "submenu", "text": "Sub", "items": [{"text": "Deep"}], "checked": true}]})"),
                                  Kind::menu, true);
    ASSERT_TRUE(menu) << menu.error();
    EXPECT_EQ(menu->kind, Kind::menu);
    EXPECT_FALSE(menu->id);
    const auto& items = menu->items;
    ASSERT_EQ(items.size(), 7u);
    EXPECT_EQ(items[0].rid, 7u);
    EXPECT_EQ(items[1].kind, Kind::normal);
    EXPECT_EQ(items[1].id, "n");
    EXPECT_FALSE(items[1].enabled);
    EXPECT_EQ(items[1].accelerator, (logic::Accelerator{logic::mod_ctrl, "n"}));
    EXPECT_TRUE(items[2].checked);
    ASSERT_TRUE(items[3].icon);
    EXPECT_EQ(items[3].icon->rgba, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(items[4].predefined, logic::Predefined::select_all);
    EXPECT_EQ(items[4].text, "Select All");
    EXPECT_EQ(items[5].text, "Leave");
    EXPECT_EQ(items[6].kind, Kind::submenu);
    EXPECT_FALSE(items[6].checked);  // a field of another kind is not read
    ASSERT_EQ(items[6].items.size(), 1u);
    EXPECT_EQ(items[6].items[0].text, "Deep");

    Json deep = Json::object();
    for (int i = 0; i < logic::max_depth + 1; ++i) deep = Json{{"kind", "submenu"}, {"items", Json::array({deep})}};
    for (const auto& [text, error] : std::initializer_list<std::pair<std::string, std::string>>{
             {R"({"items": [{"kind": "menu"}]})", "menu: a menu cannot be an item of another; use a submenu"},
             {R"({"items": [{"kind": "radio"}]})", "menu: unknown item kind radio"},
             {R"({"items": ["x"]})", "menu: an item must be a resource id or an object"},
             {R"({"items": [-1]})", "menu: an item must be a resource id or an object"},
             {R"({"items": {}})", "menu: item field items must be a list"},
             {R"({"items": [{"text": 5}]})", "menu: item field text must be a string"},
             {R"({"items": [{"enabled": "no"}]})", "menu: item field enabled must be a boolean"},
             {R"({"items": [{"accelerator": "Ctrl+Foo"}]})", "menu: bad accelerator \"Ctrl+Foo\": unknown key \"Foo\""},
             {R"({"items": [{"kind": "check", "checked": 1}]})", "menu: item field checked must be a boolean"},
             {R"({"items": [{"kind": "predefined"}]})", "menu: item field item must be the name of a predefined item"},
             {R"({"items": [{"kind": "predefined", "item": "print"}]})", "menu: unknown predefined item print"},
             {R"({"items": [{"kind": "icon", "icon": {"rgba": [1, 2, 3], "width": 1, "height": 1}}]})",
              "menu: an icon of 1 x 1 needs 4 bytes"},
             {R"({"items": [{"kind": "icon", "icon": {"rgba": [], "width": 0, "height": 1}}]})",
              "menu: an icon is 1 to 256 pixels a side"},
             {R"({"items": [{"kind": "icon", "icon": "x.png"}]})", "menu: an icon must be an image id or {rgba, width, height}"},
             {Json{{"items", Json::array({deep})}}.dump(), "menu: submenus nested deeper than 16"},
             {Json{{"text", std::string(logic::max_text_bytes + 1, 'a')}}.dump(), "menu: text longer than 1024 bytes"},
             {Json{{"items", Json(std::vector<int>(logic::max_items + 1, 1))}}.dump(), "menu: more than 1000 items"},
         }) {
        auto got = logic::parse_item(Json::parse(text), Kind::menu, true);
        ASSERT_FALSE(got) << text;
        EXPECT_EQ(got.error(), error) << text;
    }
}

TEST(MenuLogic, DefaultMenuAndKinds) {
    const auto menu = logic::default_menu();
    std::vector<std::string> tops;
    for (const auto& sub : menu.items) tops.push_back(sub.text);
    EXPECT_EQ(tops, (std::vector<std::string>{"File", "Edit", "View", "Window", "Help"}));
    EXPECT_EQ(menu.items[0].items[0].predefined, logic::Predefined::quit);
    EXPECT_EQ(menu.items[4].items[0].text, "About");
    EXPECT_EQ(logic::lacks(3, "checked state"), "menu: item 3 has no checked state");
    EXPECT_FALSE(logic::has_text(Kind::predefined, logic::Predefined::separator));
    EXPECT_TRUE(logic::has_text(Kind::predefined, logic::Predefined::copy));
    EXPECT_FALSE(logic::has_text(Kind::menu, logic::Predefined::separator));
    EXPECT_FALSE(logic::has_accelerator(Kind::submenu));
}

}  // namespace
