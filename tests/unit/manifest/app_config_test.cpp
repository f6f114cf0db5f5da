/*
 * Checks the conversion of the built-in context into the AppConfig that the runtime takes, and how
 * host settings become bare host names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "manifest/app_context.hpp"

TEST(AppConfig, IsMadeFromTheContext) {
    const deskview::AppConfig app = to_app_config(build_app_context(AssetStore{}));
    EXPECT_EQ(app.identifier, "io.torvi.desktop.morvane");
    EXPECT_EQ(app.product_name, "Torvi-morvane");
    EXPECT_EQ(app.version, "1.0.0");
    EXPECT_FALSE(app.publisher.has_value());
    ASSERT_TRUE(app.assets);
    // The asset callback keeps the store's exact paths, so the leading slash is required.
    EXPECT_TRUE(app.assets("/index.html").has_value());
    EXPECT_FALSE(app.assets("index.html").has_value());
    EXPECT_EQ(app.default_window_icon.width, 16u);
    EXPECT_NE(app.default_window_icon.rgba, nullptr);
    EXPECT_EQ(app.permissions.allowed.size(), 112u);
    EXPECT_EQ(app.trusted_hosts, (std::vector<std::string>{"app.torvi.example", "www.torvi.example"}));
}

TEST(AppConfig, TrustsHostNamesWithoutPort) {
    using Names = std::vector<std::string>;
    EXPECT_EQ(trusted_host_names("localhost:8443", "127.0.0.1:8443"), (Names{"localhost", "127.0.0.1"}));
    // Dropping the port and the capitals makes both names equal, and the duplicate is then listed
    // once.
    EXPECT_EQ(trusted_host_names("App.Torvi.Example:443", "app.torvi.example"), (Names{"app.torvi.example"}));
    // An empty host setting is an error, not a shorter list.
    EXPECT_THROW(trusted_host_names("", "www.torvi.example"), std::runtime_error);
}
