#include "main/page_scripts.hpp"

#include <string>

#include <nlohmann/json.hpp>

#include "embedded.hpp"
#include "settings.hpp"

EMBEDDED_BUNDLE(page_scripts)

namespace {

// Stands in the bridge's source where the platform's domain goes, as a script string.
constexpr std::string_view domain_token = "__TORVI_PLATFORM_DOMAIN__";

std::string build_page_script_text() {
    std::string text;
    for (const char* name : {"desktop-bridge.js", "launcher-guard.js"}) {
        const embedded::File* file = embedded::page_scripts.find(name);
        if (!file) continue;
        text += file->text();
        if (!text.empty() && text.back() != '\n') text += '\n';
    }
    const std::string quoted =
        nlohmann::json(std::string(settings::domain)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    for (std::size_t at = text.find(domain_token); at != std::string::npos;
         at = text.find(domain_token, at + quoted.size()))
        text.replace(at, domain_token.size(), quoted);
    return text;
}

}  // namespace

std::string_view page_script_text() {
    static const std::string text = build_page_script_text();
    return text;
}
