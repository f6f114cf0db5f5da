// The main window's title, from the user-interface language.
#pragma once
#include <string>

// "موروان" when the user-interface language is Persian, "Morvane" otherwise; the language is read
// afresh from the environment at every call.
std::string window_title();

// The user-interface language from the environment: the first of LANGUAGE (its first entry that is
// not empty), LC_ALL, LC_MESSAGES and LANG that is set and not empty, cut to its language part ("fa"
// of "fa_IR.UTF-8" or "fa-AF"); empty when none is set, or when LANGUAGE holds only separators.
std::string ui_language();
