#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "main/window_title.hpp"

namespace {

struct LanguageEnv {
    const char* language;
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    const char* title;
};

void set_or_unset(const char* name, const char* value) {
    if (value == nullptr) {
        unsetenv(name);
    } else {
        setenv(name, value, 1);
    }
}

constexpr const char* persian = "موروان";
constexpr const char* other = "Morvane";

TEST(WindowTitle, FollowsTheFirstLanguageVariableSetEveryTimeItIsAsked) {
    const LanguageEnv cases[] = {
        {nullptr, nullptr, nullptr, nullptr, other},
        {nullptr, nullptr, nullptr, "fa_IR.UTF-8", persian},
        {nullptr, nullptr, nullptr, "en_US.UTF-8", other},
        {nullptr, nullptr, nullptr, "fa", persian},
        {nullptr, nullptr, nullptr, "fa@latin", persian},
        {nullptr, nullptr, nullptr, "far_XX", other},
        {nullptr, nullptr, nullptr, "C", other},
        {nullptr, nullptr, "fa-AF", "en_US.UTF-8", persian},
        {nullptr, "ar_EG.UTF-8", "fa_IR", "fa_IR", other},
        {"", "fa_AF", nullptr, "en_US", persian},
        {"fa:en", nullptr, nullptr, "en_US.UTF-8", persian},
        {"en_GB:fa", "fa_IR.UTF-8", nullptr, "fa_IR.UTF-8", other},
        // Empty entries of LANGUAGE are skipped; one without any entry means no translation.
        {":fa", nullptr, nullptr, "en_US.UTF-8", persian},
        {"::fa_IR:en", "en_US.UTF-8", nullptr, nullptr, persian},
        {":", "fa_IR.UTF-8", nullptr, nullptr, other},
        {nullptr, "", "", "fa_IR.UTF-8", persian},
    };
    for (const auto& c : cases) {
        set_or_unset("LANGUAGE", c.language);
        set_or_unset("LC_ALL", c.lc_all);
        set_or_unset("LC_MESSAGES", c.lc_messages);
        set_or_unset("LANG", c.lang);
        EXPECT_EQ(window_title(), c.title) << (c.language ? c.language : "-") << " " << (c.lc_all ? c.lc_all : "-")
                                           << " " << (c.lc_messages ? c.lc_messages : "-") << " "
                                           << (c.lang ? c.lang : "-");
    }
}

}  // namespace
