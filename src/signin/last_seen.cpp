#include "signin/last_seen.hpp"

std::atomic<std::int64_t> last_seen_signed_out_at{0};
