#include "main/start_address.hpp"

#include <unicode/utf8.h>

#include "deskview/url.hpp"
#include "main/own_page.hpp"
#include "settings.hpp"

namespace {

bool is_valid_utf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

}  // namespace

std::string choose_start_address(std::span<const std::string_view> arguments, std::string_view panel) {
    if (arguments.empty()) return std::string(panel);
    const std::string_view first = arguments.front();
    // The command line is read as Unicode text; an argument that is not valid UTF-8 is no address.
    if (!is_valid_utf8(first)) return std::string(panel);
    const auto wanted = deskview::url::parse(first);
    const auto own = deskview::url::parse(panel);
    if (!wanted || !own) return std::string(panel);
    if (!on_panel_host(*wanted, *own)) return std::string(panel);
    return std::string(first);
}

namespace {
std::string& fixed_start_address() {
    static std::string address(panel_address());
    return address;
}
}  // namespace

std::string_view panel_address() {
    static const std::string address = "https://" + std::string(settings::app_host) + "/app/morvane?standalone=1&sv=1.0.0.2";
    return address;
}

std::string_view start_address() {
    return fixed_start_address();
}

void fix_start_address(std::span<const std::string_view> arguments) {
    fixed_start_address() = choose_start_address(arguments, panel_address());
}
