#include "main/offline_page_text.hpp"

#include <array>
#include <cstdio>

#include <unicode/utf8.h>

#include "embedded.hpp"

EMBEDDED_BUNDLE(page_scripts)

std::string html_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string script_string_literal(std::string_view text) {
    std::string out = "\"";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t i = 0; i < length;) {
        const std::int32_t begin = i;
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) c = 0xFFFD;  // a broken byte sequence cannot reach the page as it is
        if (c == '"' || c == '\\' || c == '\'') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == '<' || c == '>' || c == '&' || c == 0x2028 ||
                   c == 0x2029 || c == 0xFFFD) {
            char escape[16];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            out += escape;
        } else {
            out.append(text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(i - begin)));
        }
    }
    out += '"';
    return out;
}

std::string offline_error_text(std::int32_t status) {
    return "کدِ خطا · error " + std::to_string(status);
}

std::string offline_page_html(const OfflinePageHook& hook, std::int32_t status) {
    const embedded::File* file = embedded::page_scripts.find("offline-page.html");
    if (!file) return {};
    const std::string title = html_escape(hook.title);
    const std::string error = html_escape(offline_error_text(status));
    const std::string retry = script_string_literal(hook.retry);
    const std::array<std::pair<std::string_view, const std::string*>, 3> fields{{
        {"{{title}}", &title},
        {"{{error}}", &error},
        {"{{retry}}", &retry},
    }};
    // One pass over the template, so that a filled-in value is never read as a placeholder.
    const std::string_view page = file->text();
    std::string out;
    out.reserve(page.size() + 256);
    std::size_t at = 0;
    while (at < page.size()) {
        const std::size_t open = page.find("{{", at);
        if (open == std::string_view::npos) break;
        out.append(page.substr(at, open - at));
        at = open;
        bool filled = false;
        for (const auto& [token, value] : fields) {
            if (page.substr(open).starts_with(token)) {
                out += *value;
                at = open + token.size();
                filled = true;
                break;
            }
        }
        if (!filled) {
            out += "{{";
            at = open + 2;
        }
    }
    out.append(page.substr(at));
    return out;
}
