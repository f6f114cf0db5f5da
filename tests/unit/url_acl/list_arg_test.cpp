#include <gtest/gtest.h>

#include "plugins/plugin_support.hpp"

namespace deskview::detail {
namespace {

std::optional<std::string> text_item(const Json& item) {
    return item.is_string() ? std::optional(item.get<std::string>()) : std::nullopt;
}

TEST(ListArgument, EveryItemOrTheListError) {
    const struct {
        const char* payload;
        std::vector<std::string> value;
        const char* error;
    } cases[] = {
        {R"({"paths":["a","b"]})", {"a", "b"}, nullptr},
        {R"({"paths":[]})", {}, nullptr},
        {R"({"paths":["a",1]})", {}, "command cmd: argument paths must be a list of strings"},
        {R"({"paths":"a"})", {}, "command cmd: argument paths must be a list of strings"},
        {R"({"paths":null})", {}, "command cmd: argument paths must be a list of strings"},
        {R"({})", {}, "command cmd: missing argument paths"},
    };
    for (const auto& c : cases) {
        Invoke call(Window(nullptr, "main"), "cmd", Json::parse(c.payload), nullptr);
        auto list = list_arg<std::string>(call, "paths", "strings", text_item);
        if (c.error) {
            ASSERT_FALSE(list) << c.payload;
            EXPECT_EQ(list.error(), c.error) << c.payload;
        } else {
            ASSERT_TRUE(list) << c.payload;
            EXPECT_EQ(*list, c.value) << c.payload;
        }
    }
}

}  // namespace
}  // namespace deskview::detail
