// Address helpers of the single-sign-on hand-off; they work on text.
#pragma once
#include <string>
#include <string_view>

namespace shared_signin {

// Every byte but A-Z a-z 0-9 - . _ ~ as "%" and two uppercase hex digits.
std::string percent_encode(std::string_view text);

// base + "/api/sso/session?ticket=" + encoded ticket + "&next=" + encoded next.
std::string sso_session_url(std::string_view base, std::string_view ticket, std::string_view next);

// The local part (path, query, fragment) of an address; never names another host.
std::string path_and_query(std::string_view address);

}  // namespace shared_signin
