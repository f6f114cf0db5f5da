// The shared sign-in's log line on the standard error stream: "[torvi-signin] " and the text. Callers
// pass fixed texts and error words only, never a token, ticket or user id.
#pragma once
#include <string_view>

void signin_log(std::string_view text);
