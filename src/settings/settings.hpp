// The platform's addresses as this build was configured. Two programs are linked from the same
// code and differ only in the unit that defines these values.
#pragma once
#include <string_view>

namespace settings {

extern const std::string_view app_host;      // host of the panel, may carry ":port"
extern const std::string_view sibling_host;  // the platform's sibling host, may carry ":port"
extern const std::string_view domain;        // the platform's domain
extern const std::string_view trust_cert_pem;  // PEM certificate trusted for the platform's hosts; empty: none

}  // namespace settings
