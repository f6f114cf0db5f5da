// The page-script text that ends the initialization script of the main and secondary windows.
#pragma once
#include <string_view>

// The desktop bridge followed by the launcher guard, with the platform's domain filled in.
// Built on first use; the text lives for the whole run.
std::string_view page_script_text();
