// The offline page's markup, filled from the template in scripts/offline-page.html.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "main/offline_page.hpp"

// "&", "<", ">" and the double quote as character references, in that order.
std::string html_escape(std::string_view text);

// A double-quoted script string that evaluates to text and cannot end the string or the script
// element: quotes, backslash, every control character, "<", ">", "&", U+2028 and U+2029 escaped.
std::string script_string_literal(std::string_view text);

// "کدِ خطا · error {status}".
std::string offline_error_text(std::int32_t status);

// The whole page for one failed navigation with the given web error status.
std::string offline_page_html(const OfflinePageHook& hook, std::int32_t status);
