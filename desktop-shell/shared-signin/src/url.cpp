#include "shared_signin/url.hpp"

#include "text.hpp"

namespace shared_signin {

std::string percent_encode(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xF];
        }
    }
    return out;
}

std::string sso_session_url(std::string_view base, std::string_view ticket, std::string_view next) {
    return std::string(base) + "/api/sso/session?ticket=" + percent_encode(ticket) + "&next=" + percent_encode(next);
}

std::string path_and_query(std::string_view address) {
    std::string_view rest = is_utf8(address) ? trim_unicode_space(address) : address;
    if (const auto scheme_end = rest.find("://"); scheme_end != std::string_view::npos)
        rest.remove_prefix(scheme_end + 3);
    const auto local = rest.find_first_of("/?#");
    if (local == std::string_view::npos) return "/";
    rest.remove_prefix(local);
    std::string result = rest.front() == '/' ? std::string(rest) : "/" + std::string(rest);
    while (result.size() > 1 && result.starts_with("//")) result.erase(0, 1);
    return result;
}

}  // namespace shared_signin
