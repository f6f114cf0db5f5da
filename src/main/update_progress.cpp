#include "main/update_progress.hpp"

#include <algorithm>
#include <cmath>

std::int32_t update_percent(std::uint64_t received, std::uint64_t total) {
    if (total == 0) return -1;
    // The quotient first, then the scaling: 29 of 200 gives 14, not 15.
    const double share = static_cast<double>(received) / static_cast<double>(total) * 100.0;
    return static_cast<std::int32_t>(std::min(std::round(share), 100.0));
}

nlohmann::ordered_json update_progress_json(const UpdateProgress& progress) {
    nlohmann::ordered_json payload = nlohmann::ordered_json::object();
    payload["received"] = progress.received;
    payload["total"] = progress.total;
    payload["percent"] = progress.percent;
    return payload;
}
