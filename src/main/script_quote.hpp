// Writes a text as a double-quoted string literal for the main window's initialization script.
#pragma once
#include <string>
#include <string_view>

// Printable ASCII stays as it is but for the double quote and the backslash; NUL, tab, line feed
// and carriage return get their short escapes; a Grapheme_Extend character and every character of
// the categories Cc, Cf, Cs, Co, Cn, Zl, Zp and Zs (but the space) becomes \u{hex}; all else stays,
// in UTF-8. A byte that is not valid UTF-8 is taken as U+FFFD.
std::string quote_script_value(std::string_view text);
