/*
 * Checks that the built-in store holds a single placeholder page and finds it by its exact path.
 */
#include <gtest/gtest.h>

#include <string>

#include "manifest/asset_store.hpp"

TEST(AssetStore, GivesThePlaceholderByExactPathOnly) {
    const AssetStore store;
    const auto page = store.get_asset("/index.html");
    ASSERT_TRUE(page.has_value());
    const std::string text(page->begin(), page->end());
    EXPECT_TRUE(text.starts_with("<!DOCTYPE html>\n<!--")) << text;
    EXPECT_TRUE(text.ends_with("-->\n<html><body></body></html>\n")) << text;
    EXPECT_EQ(text.find("<script"), std::string::npos);

    // Paths are not normalised: case, a missing or doubled slash and a trailing one all miss, and
    // "/" does not fall back to the index page.
    for (const char* path : {"index.html", "/INDEX.HTML", "/index.html/", "//index.html", "/", ""})
        EXPECT_FALSE(store.get_asset(path).has_value()) << path;

    const auto all = store.list_assets();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].first, "/index.html");
    EXPECT_TRUE(store.script_hashes("/index.html").empty());
}
