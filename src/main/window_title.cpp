#include "main/window_title.hpp"

#include <algorithm>
#include <cstdlib>
#include <string_view>

std::string ui_language() {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value == nullptr || *value == '\0') continue;
        std::string_view text(value);
        if (std::string_view(name) == "LANGUAGE") {
            // A list; empty entries are skipped, as the translation lookup does, and a list
            // without any entry means no translation at all.
            text.remove_prefix(std::min(text.find_first_not_of(':'), text.size()));
            text = text.substr(0, text.find(':'));
        }
        return std::string(text.substr(0, text.find_first_of("_-.@")));
    }
    return {};
}

std::string window_title() {
    return ui_language() == "fa" ? "موروان" : "Morvane";
}
