#include <gtest/gtest.h>

#include "event_hub.hpp"

namespace deskview::detail {
namespace {

TEST(EventHub, PageListenersAreKeptPerWindowAndEvent) {
    EventHub hub;
    hub.add_page_listener("main", "a", 1);
    hub.add_page_listener("main", "a", 2);
    hub.add_page_listener("main", "ab", 3);
    hub.add_page_listener("other", "a", 4);
    EXPECT_EQ(hub.page_listeners("main", "a"), (std::vector<std::uint64_t>{1, 2}));
    EXPECT_EQ(hub.page_listeners("other", "a"), (std::vector<std::uint64_t>{4}));
    EXPECT_TRUE(hub.page_listeners("main", "b").empty());

    hub.remove_page_listener("main", "a", 1);
    hub.remove_page_listener("main", "ab", 2);  // not registered under that event: no change
    EXPECT_EQ(hub.page_listeners("main", "a"), (std::vector<std::uint64_t>{2}));

    hub.forget_page("main");  // a new document
    EXPECT_TRUE(hub.page_listeners("main", "a").empty());
    EXPECT_TRUE(hub.page_listeners("main", "ab").empty());
    EXPECT_EQ(hub.page_listeners("other", "a"), (std::vector<std::uint64_t>{4}));
}

TEST(EventHub, ProcessListenersHearTheirEventUntilUnlistened) {
    EventHub hub;
    std::vector<std::string> heard;
    auto first = hub.listen("e", [&](const Json& p) { heard.push_back("first " + p.dump()); });
    hub.listen("e", [&](const Json& p) { heard.push_back("second " + p.dump()); });
    hub.listen("other", [&](const Json&) { heard.push_back("other"); });
    hub.notify("e", 1);
    hub.unlisten(first);
    hub.notify("e", 2);
    EXPECT_EQ(heard, (std::vector<std::string>{"first 1", "second 1", "second 2"}));
}

TEST(EventHub, AListenerMayUnlistenItselfWhileHearing) {
    EventHub hub;
    int calls = 0;
    std::uint64_t id = 0;
    id = hub.listen("once", [&](const Json&) {
        ++calls;
        hub.unlisten(id);
    });
    hub.notify("once", nullptr);
    hub.notify("once", nullptr);
    EXPECT_EQ(calls, 1);
}

TEST(EventDelivery, TheScriptCarriesIdsNameAndPayloadAsJson) {
    EXPECT_EQ(delivery_script({1, 7}, "torvi://update-progress", Json{{"received", 5}, {"total", 10}, {"percent", 50}}),
              "window.__DESKVIEW__&&window.__DESKVIEW__.__deliver([1,7],\"torvi://update-progress\","
              "{\"received\":5,\"total\":10,\"percent\":50});");
    // Quotes and a closing script tag stay inside the string literal.
    EXPECT_EQ(delivery_script({2}, "a\"b", "</script>"),
              "window.__DESKVIEW__&&window.__DESKVIEW__.__deliver([2],\"a\\\"b\",\"</script>\");");
}

}  // namespace
}  // namespace deskview::detail
