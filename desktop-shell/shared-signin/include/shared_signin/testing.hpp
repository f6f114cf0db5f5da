// Hooks for tests only; production code never uses them.
#pragma once
#include <chrono>

#include "shared_signin/net.hpp"

namespace shared_signin {

struct HttpTimeouts {
    std::chrono::milliseconds connect{4000};
    std::chrono::milliseconds headers{8000};
    std::chrono::milliseconds body{8000};
};

// A client like signin_http_client's with shorter timeouts, so that tests of a silent server end soon.
HttpClient signin_http_client_for_tests(const Platform& platform, HttpTimeouts timeouts);

}  // namespace shared_signin
