// The newest signed-out stamp this process has taken into account (Unix milliseconds, 0 at start).
// Writers replace it with an exchange, also with a smaller value; the sign-out check alone reads it.
#pragma once
#include <atomic>
#include <cstdint>

extern std::atomic<std::int64_t> last_seen_signed_out_at;
