// The address decisions of start-up: the start address, the main window's address and script,
// the own-page test and the second instance's argument. The panel's host is the default build
// setting app.torvi.example.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "main/app_window_command.hpp"
#include "main/own_page.hpp"
#include "main/setup_shell.hpp"
#include "main/start_address.hpp"

namespace {

const std::string panel = "https://app.torvi.example/app/morvane?standalone=1&sv=1.0.0.2";

TEST(StartAddress, TheFirstArgumentOnThePanelsHostIsKeptAsWritten) {
    ASSERT_EQ(panel_address(), panel);
    struct Case {
        std::vector<std::string_view> arguments;
        std::string start;
    };
    const Case cases[] = {
        {{}, panel},
        {{"https://app.torvi.example/app/morvane?x=1"}, "https://app.torvi.example/app/morvane?x=1"},
        {{"HTTPS://APP.Torvi.EXAMPLE/app/morvane"}, "HTTPS://APP.Torvi.EXAMPLE/app/morvane"},
        {{" \thttps://app.torvi.example/app/morvane"}, " \thttps://app.torvi.example/app/morvane"},
        {{"https://app.torvi.example:8443/app/morvane#top"}, "https://app.torvi.example:8443/app/morvane#top"},
        {{"https://app.torvi.example"}, "https://app.torvi.example"},
        {{"https://app.torvi.example/x", "https://www.torvi.example/"}, "https://app.torvi.example/x"},
        {{"http://app.torvi.example/app/morvane"}, panel},
        {{"https://www.torvi.example/app/morvane"}, panel},
        {{"https://app.torvi.example.other.example/"}, panel},
        {{"app.torvi.example/app/morvane"}, panel},
        {{"not a url"}, panel},
        {{""}, panel},
        {{"", "https://app.torvi.example/app/morvane"}, panel},
        {{"https://app.torvi.example/\xff"}, panel},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(choose_start_address(c.arguments, panel), c.start)
            << (c.arguments.empty() ? "<none>" : std::string(c.arguments.front()));
    }
    // The host compares in its ASCII form.
    const std::vector<std::string_view> idn = {"https://xn--bcher-kva.example/a"};
    EXPECT_EQ(choose_start_address(idn, "https://B\u00fccher.example/app"), "https://xn--bcher-kva.example/a");
}

TEST(MainWindow, OpensTheLocalPageUnlessTheAddressIsAWebAddress) {
    struct Case {
        std::string_view start;
        bool local;
        std::string value;  // asset path, address, or the error
    };
    const Case cases[] = {
        {panel, false, panel},
        {"https://App.Torvi.Example:443/a/../b", false, "https://app.torvi.example/b"},
        {"https://app.torvi.example:8443/app", false, "https://app.torvi.example:8443/app"},
        // Every start address that start-up accepts opens as the address it parses to.
        {"HTTPS://app.torvi.example/", false, "https://app.torvi.example/"},
        {" \thttps://app.torvi.example/a", false, "https://app.torvi.example/a"},
        {"javascript:alert(1)", true, "index.html"},
        {"file:///etc/passwd", true, "index.html"},
        {"htt", true, "index.html"},
        {"", true, "index.html"},
        {"index.html", true, "index.html"},
        {"http", false, "invalid start address"},
        {"https://[bad/", false, "invalid start address"},
    };
    for (const auto& c : cases) {
        const auto address = main_window_address(c.start);
        if (c.value == "invalid start address") {
            EXPECT_EQ(address, std::unexpected(c.value)) << c.start;
            continue;
        }
        ASSERT_TRUE(address.has_value()) << c.start;
        EXPECT_EQ(address->local, c.local) << c.start;
        EXPECT_EQ(address->value, c.value) << c.start;
    }
}

TEST(MainWindow, ScriptSetsBothValuesQuotedThenThePageScripts) {
    EXPECT_EQ(main_window_script(panel, "fa", "(function(){})();\n"),
              "window.__TR_PANEL_URL=\"" + panel + "\";\nwindow.__TR_BOOT_LANG=\"fa\";\n(function(){})();\n");
    EXPECT_EQ(main_window_script("https://app.torvi.example/\"\\\n", "", ""),
              "window.__TR_PANEL_URL=\"https://app.torvi.example/\\\"\\\\\\n\";\nwindow.__TR_BOOT_LANG=\"\";\n");
}

TEST(OwnPage, OnlyTheMainWindowOnHttpsOnThePanelsHost) {
    struct Case {
        std::string_view label;
        std::optional<std::string_view> address;
        bool own;
    };
    const Case cases[] = {
        {"main", panel, true},
        {"main", "https://app.torvi.example/anything?else#x", true},
        {"main", "HTTPS://App.Torvi.Example/app/morvane", true},
        {"main", "https://app.torvi.example:8443/app/morvane", true},
        {"main", "http://app.torvi.example/app/morvane", false},
        {"main", "wss://app.torvi.example/app/morvane", false},
        {"main", "https://www.torvi.example/app/morvane", false},
        {"main", "https://torvi.example/app/morvane", false},
        {"main", "about:blank", false},
        {"main", "", false},
        {"main", std::nullopt, false},
        {"Main", panel, false},
        {"main ", panel, false},
        {"torvi-battle-1", panel, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_own_page(c.label, c.address), c.own) << c.label << " " << c.address.value_or("<unreadable>");
    }
}

TEST(SecondInstance, GetsTheNormalisedAddressOnlyForThePanelsHost) {
    struct Case {
        std::string_view url;
        std::expected<std::string, std::string> argument;
    };
    const Case cases[] = {
        {"https://app.torvi.example/app/morvane?x=1", "https://app.torvi.example/app/morvane?x=1"},
        {"HTTPS://APP.TORVI.EXAMPLE/app/morvane", "https://app.torvi.example/app/morvane"},
        {"https://app.torvi.example:443", "https://app.torvi.example/"},
        {"https://app.torvi.example:8443/p/./q", "https://app.torvi.example:8443/p/q"},
        {"http://app.torvi.example/app/morvane", std::unexpected("foreign host refused")},
        {"https://www.torvi.example/app/morvane", std::unexpected("foreign host refused")},
        {"data:text/plain,app.torvi.example", std::unexpected("foreign host refused")},
        {"/app/morvane", std::unexpected("bad address")},
        {"", std::unexpected("bad address")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(second_instance_address(c.url), c.argument) << c.url;
    }
}

}  // namespace
