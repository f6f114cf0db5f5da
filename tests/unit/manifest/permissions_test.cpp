/*
 * Checks the permission data at three stages: the manifests as loaded, the access table resolved
 * from them, and the resolver's refusal of broken input. The first tests read one shared context
 * built from the embedded data, with exact counts, so adding or removing a command means changing
 * the numbers here. The last test builds tiny manifests and capabilities in memory instead.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "manifest/app_context.hpp"

namespace {

// Built on first use and shared by the tests as const, so no test can change what another one
// sees.
const AppContext& context() {
    static const AppContext ctx = build_app_context(AssetStore{});
    return ctx;
}

// Gives the patterns back as their source texts, which compare and print plainly.
std::vector<std::string> sources(const std::vector<deskview::GlobPattern>& patterns) {
    std::vector<std::string> out;
    for (const auto& p : patterns) out.push_back(p.source());
    return out;
}

}  // namespace

TEST(AppContext, CarriesTheBuiltInIdentity) {
    const AppContext& ctx = context();
    EXPECT_EQ(ctx.config.product_name, "Torvi-morvane");
    EXPECT_EQ(ctx.config.identifier, "io.torvi.desktop.morvane");
    EXPECT_FALSE(ctx.config.publisher.has_value());
    EXPECT_EQ(ctx.identity.name, "Torvi-morvane");
    EXPECT_EQ(ctx.identity.version, (SemVer{1, 0, 0, "", ""}));
    EXPECT_EQ(ctx.identity.description, "Torvi desktop standalone \xE2\x80\x94 morvane");
    EXPECT_TRUE(ctx.app_manifest_present);
}

TEST(PermissionManifests, HoldTwoPermissionsPerCommandInElevenManifests) {
    const auto& manifests = context().permissions.manifests;
    std::vector<std::string> keys;
    std::map<std::string, std::size_t> counts;
    std::size_t total = 0;
    for (const auto& [key, manifest] : manifests) {
        keys.push_back(key);
        counts[key] = manifest.permissions.size();
        total += manifest.permissions.size();
        // A permission either allows or denies exactly one command, hence two for each command.
        for (const auto& [id, p] : manifest.permissions)
            EXPECT_EQ(p.allow_commands.size() + p.deny_commands.size(), 1u) << key << " " << id;
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"__app-acl__", "core", "core:app", "core:event", "core:image",
                                              "core:menu", "core:path", "core:resources", "core:tray",
                                              "core:webview", "core:window"}));
    // The 40 app permissions are 20 commands, each with an allow and a deny. "core" has none of
    // its own; it only has a default set that refers to the sets of other manifests. The counts
    // add up to 366.
    EXPECT_EQ(counts, (std::map<std::string, std::size_t>{{"__app-acl__", 40}, {"core", 0}, {"core:app", 30},
                                                          {"core:event", 8}, {"core:image", 10}, {"core:menu", 44},
                                                          {"core:path", 16}, {"core:resources", 2}, {"core:tray", 24},
                                                          {"core:webview", 36}, {"core:window", 156}}));
    EXPECT_EQ(total, 366u);

    const PermissionManifest& app = manifests.at("__app-acl__");
    EXPECT_FALSE(app.default_set.has_value());
    // Ids come from the command name with hyphens for underscores: torvi_signin_forget_here gives
    // allow-torvi-signin-forget-here.
    const Permission& forget_here = app.permissions.at("allow-torvi-signin-forget-here");
    EXPECT_EQ(forget_here.allow_commands, std::vector<std::string>{"torvi_signin_forget_here"});
    const Permission& deny_speak = app.permissions.at("deny-tts-speak");
    EXPECT_TRUE(deny_speak.allow_commands.empty());
    EXPECT_EQ(deny_speak.deny_commands, std::vector<std::string>{"tts_speak"});
    EXPECT_EQ(manifests.at("core:app").default_set->permissions.at(2), "allow-deskview-version");
    EXPECT_EQ(manifests.at("core").default_set->permissions.front(), "core:path:default");
}

TEST(AllowedCommands, AreTheAppCommandsAndTheCoreDefaultSetsWithFourEntriesEach) {
    const deskview::Acl& acl = context().permissions.acl;
    // The manifests hold deny permissions, but none of them is granted, so nothing lands in the
    // denied table.
    EXPECT_TRUE(acl.denied.empty());
    // 20 app commands plus 92 plugin commands, the sum of the by_plugin counts below.
    EXPECT_EQ(acl.allowed.size(), 112u);

    std::vector<std::string> app_keys;
    std::vector<std::pair<std::string, int>> by_plugin;  // in key order
    for (const auto& [key, entries] : acl.allowed) {
        if (!key.starts_with("plugin:")) {
            app_keys.push_back(key);
        } else {
            // 7 is the length of "plugin:". In "plugin:app|deskview_version" the bar is at index
            // 10, so 10 - 7 = 3 characters give "app".
            const std::string plugin = key.substr(7, key.find('|') - 7);
            // Only the last group is compared, which relies on the keys of one plugin standing
            // together. Otherwise a plugin would be listed twice and the comparison below would
            // fail.
            if (by_plugin.empty() || by_plugin.back().first != plugin) by_plugin.emplace_back(plugin, 0);
            ++by_plugin.back().second;
        }
        // One entry for local pages, then one for each of the three remote patterns in this order.
        // It has to be an assertion because the loop below indexes entries 1 to 3.
        ASSERT_EQ(entries.size(), 4u) << key;
        EXPECT_TRUE(entries[0].context.local) << key;
        const char* remotes[] = {"https://app.torvi.example", "https://www.torvi.example", "https://*.torvi.example"};
        for (int i = 1; i < 4; ++i) {
            EXPECT_FALSE(entries[i].context.local) << key;
            ASSERT_TRUE(entries[i].context.remote.has_value()) << key;
            EXPECT_EQ(entries[i].context.remote->source(), remotes[i - 1]) << key;
        }
        for (const auto& entry : entries) {
            EXPECT_EQ(sources(entry.windows), (std::vector<std::string>{"main", "torvi-battle-*", "private-*"}));
            EXPECT_TRUE(entry.webviews.empty());
            EXPECT_FALSE(entry.scope_id.has_value());
        }
    }
    std::vector<std::string> app_commands;
    for (const auto& [id, p] : context().permissions.manifests.at("__app-acl__").permissions)
        app_commands.insert(app_commands.end(), p.allow_commands.begin(), p.allow_commands.end());
    // Order counts here as well: ids sorted with hyphens have to match keys sorted with
    // underscores. Names such as a_b and a1 would break that, since '-' sorts before '1' but '_'
    // after it.
    EXPECT_EQ(app_keys, app_commands);
    EXPECT_EQ(app_keys.size(), 20u);
    EXPECT_EQ(by_plugin, (std::vector<std::pair<std::string, int>>{{"app", 8}, {"event", 4}, {"image", 5},
                                                                   {"menu", 22}, {"path", 8}, {"resources", 1},
                                                                   {"tray", 12}, {"webview", 4}, {"window", 28}}));
    EXPECT_TRUE(acl.allowed.contains("plugin:app|deskview_version"));
}

// Small data sets: the resolution refuses what does not resolve instead of granting less.
TEST(PermissionResolution, FailsForDataThatDoesNotResolve) {
    // Defines a single command, a. The key "core:x" loses its "core:" when resolved, so the table
    // entry becomes "plugin:x|a".
    const std::string manifest = R"({"key": "core:x", "commands": ["a"], "default_set": {"allow": ["a"]}})";
    // Splices its arguments in as raw JSON: permissions is a whole object, remote is the inside of
    // an array and may be empty.
    const auto capability = [](const std::string& permissions, const std::string& remote) {
        return R"({"windows": ["main"], "local": true, "remote": [)" + remote + R"(], "permissions": )" +
               permissions + "}";
    };
    struct Case {
        const char* what;
        std::string capability;
    };
    const Case cases[] = {
        {"a set of a missing manifest", capability(R"({"sets": ["core:y:default"]})", "")},
        {"a missing set", capability(R"({"sets": ["core:x:other"]})", "")},
        {"a permission the manifest lacks", capability(R"({"allow": {"core:x": ["b"]}})", "")},
        {"an unknown setting", capability(R"({"sets": ["core:x:default"]})", R"("https://{nothing}")")},
        {"a URL pattern that does not compile", capability(R"({"sets": ["core:x:default"]})", R"("http://{domain}")")},
        {"a URL pattern with a path", capability(R"({"sets": ["core:x:default"]})", R"("https://{domain}/app")")},
    };
    // The File only points at the text, so the string has to outlive it; a temporary passed here
    // would leave it dangling.
    const auto file = [](const char* path, const std::string& text) {
        return embedded::File{path, reinterpret_cast<const unsigned char*>(text.data()), text.size()};
    };
    const PlatformHosts hosts{"app.torvi.example", "www.torvi.example", "torvi.example"};

    const std::string good = capability(R"({"sets": ["core:x:default"]})", R"("https://*.{domain}")");
    const embedded::File good_files[] = {file("permissions/x.json", manifest), file("capabilities/panel-access.json", good)};
    // The sound data goes first, to show that each failure below comes from the one thing its case
    // changes and not from the setup.
    const PermissionAuthority ok = build_permission_authority({good_files, 2}, hosts);
    ASSERT_EQ(ok.acl.allowed.size(), 1u);
    EXPECT_EQ(ok.acl.allowed.begin()->first, "plugin:x|a");
    // One entry for local pages and one for the single remote pattern.
    EXPECT_EQ(ok.acl.allowed.begin()->second.size(), 2u);

    for (const Case& c : cases) {
        const embedded::File files[] = {file("permissions/x.json", manifest),
                                        file("capabilities/panel-access.json", c.capability)};
        EXPECT_THROW(build_permission_authority({files, 2}, hosts), std::runtime_error) << c.what;
    }
}
