#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "app_impl.hpp"
#include "ipc.hpp"
#include "recording_resolver.hpp"

namespace deskview::detail {
namespace {

using testing::RecordingResolver;
using testing::make_call;

GlobPattern glob(const char* text) { return GlobPattern::compile(text).value(); }

// Allows each key for the window "main", from a local page and from https://app.example.
Acl table(std::initializer_list<const char*> keys) {
    Acl acl;
    for (const char* key : keys) {
        acl.allowed[key].push_back({ExecutionContext{true, std::nullopt}, {glob("main")}, {}, std::nullopt});
        acl.allowed[key].push_back(
            {ExecutionContext{false, UrlPattern::compile("https://app.example").value()}, {glob("main")}, {}, std::nullopt});
    }
    return acl;
}

Caller local_main() { return Caller{true, "deskview://localhost/index.html", "main", "main", true}; }

class DispatchTest : public ::testing::Test {
protected:
    DispatchTest() {
        AppConfig config;
        config.identifier = "test.dispatch";
        config.permissions = table({"app_sync", "app_later", "app_throws", "app_declined", "plugin:none|x", "plugin:event|listen",
                                    "plugin:event|emit", "plugin:event|nosuch"});
        config.invoke_handler = [this](Invoke& call) {
            handled.push_back(call.command());
            if (call.command() == "app_sync") {
                call.resolve("sync answer");
                return true;
            }
            if (call.command() == "app_later") {
                later = std::thread([moved = std::move(call)]() mutable { moved.resolve("later answer"); });
                return true;
            }
            if (call.command() == "app_throws") {
                app->spawn([moved = std::move(call)]() mutable { throw std::runtime_error("task broke"); });
                return true;
            }
            return false;
        };
        app = std::make_unique<App>(std::move(config));
    }
    ~DispatchTest() override {
        if (later.joinable()) later.join();
    }

    Json dispatch(const std::string& key, Caller caller = local_main(), Json payload = Json::object()) {
        auto resolver = std::make_shared<RecordingResolver>();
        dispatch_call(app->impl(), caller, make_call(app.get(), key, std::move(payload), resolver, caller.window_label));
        if (later.joinable()) later.join();
        resolver->wait_for_reply();
        return resolver->reply();
    }

    std::vector<std::string> handled;
    std::thread later;
    std::unique_ptr<App> app;
};

TEST_F(DispatchTest, TheCheckComesFirstThenThePluginOrTheAppHandler) {
    const struct {
        const char* key;
        const char* reply;
    } cases[] = {
        {"app_sync", R"({"ok":true,"value":"sync answer"})"},
        {"app_later", R"({"ok":true,"value":"later answer"})"},
        // A task that ends without answering still settles the page's promise.
        {"app_throws", R"({"ok":false,"error":"Command app_throws ended without an answer"})"},
        {"app_declined", R"({"ok":false,"error":"Command app_declined not found"})"},
        {"app_unlisted", R"({"ok":false,"error":"Command app_unlisted not allowed by ACL"})"},
        {"plugin:none|x", R"({"ok":false,"error":"plugin none not found"})"},
        {"plugin:event|nosuch", R"({"ok":false,"error":"Command plugin:event|nosuch not found"})"},
        {"plugin:event|unlisten", R"({"ok":false,"error":"Command plugin:event|unlisten not allowed by ACL"})"},
    };
    for (const auto& c : cases) EXPECT_EQ(dispatch(c.key), Json::parse(c.reply)) << c.key;
    // The app's handler saw only its own granted commands.
    EXPECT_EQ(handled, (std::vector<std::string>{"app_sync", "app_later", "app_throws", "app_declined"}));
}

TEST_F(DispatchTest, AnUnreadablePayloadIsReportedOnlyAfterTheCheck) {
    auto send = [&](const char* key, Caller caller) {
        auto resolver = std::make_shared<RecordingResolver>();
        dispatch_call(app->impl(), caller, make_call(app.get(), key, Json(), resolver, caller.window_label),
                      "the call's payload is not valid JSON");
        return resolver->reply();
    };
    EXPECT_EQ(send("app_sync", local_main())["error"], "the call's payload is not valid JSON");
    EXPECT_EQ(send("app_unlisted", local_main())["error"], "Command app_unlisted not allowed by ACL");
    EXPECT_EQ(send("app_sync", Caller{true, "deskview://localhost/index.html", "torvi-game", "torvi-game", true})["error"],
              "Command app_sync not allowed by ACL");
    EXPECT_TRUE(handled.empty());
}

TEST_F(DispatchTest, TheCallersWindowAndAddressDecide) {
    const struct {
        Caller caller;
        bool allowed;
    } cases[] = {
        {local_main(), true},
        {Caller{false, "https://app.example/app/x?y=1", "main", "main", true}, true},
        {Caller{false, "https://other.example/", "main", "main", true}, false},
        {Caller{false, "http://app.example/", "main", "main", true}, false},
        {Caller{true, "deskview://localhost/index.html", "torvi-game", "torvi-game", true}, false},
    };
    for (const auto& c : cases) {
        Json reply = dispatch("app_sync", c.caller);
        EXPECT_EQ(reply["ok"], c.allowed) << c.caller.url << " " << c.caller.window_label;
        if (!c.allowed) {
            EXPECT_EQ(reply["error"], "Command app_sync not allowed by ACL");
        }
    }
}

TEST_F(DispatchTest, EventCommandsRegisterPageListenersAndEmit) {
    EXPECT_EQ(dispatch("plugin:event|listen", local_main(), Json{{"event", "torvi://update-progress"}, {"handler", 3}}),
              Json::parse(R"({"ok":true,"value":3})"));
    EXPECT_EQ(app->impl().events.page_listeners("main", "torvi://update-progress"), (std::vector<std::uint64_t>{3}));
    EXPECT_EQ(dispatch("plugin:event|listen", local_main(), Json{{"event", "x"}})["error"],
              "command plugin:event|listen: missing argument handler");

    std::vector<Json> heard;
    app->listen("ping", [&](const Json& payload) { heard.push_back(payload); });
    EXPECT_EQ(dispatch("plugin:event|emit", local_main(), Json{{"event", "ping"}, {"payload", {{"n", 1}}}}),
              Json::parse(R"({"ok":true,"value":null})"));
    EXPECT_EQ(heard, (std::vector<Json>{Json{{"n", 1}}}));
}

}  // namespace
}  // namespace deskview::detail
