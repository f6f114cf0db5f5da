#include "signin/signin_log.hpp"

#include <cstdio>
#include <string>

void signin_log(std::string_view text) {
    // One write per line, so lines of several threads never interleave.
    std::string line = "[torvi-signin] ";
    line += text;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}
