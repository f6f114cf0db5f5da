// The progress of an update download, as the event "torvi://update-progress" carries it.
#pragma once
#include <cstdint>

#include <nlohmann/json.hpp>

struct UpdateProgress {
    std::uint64_t received = 0;
    std::uint64_t total = 0;
    std::int32_t percent = -1;
};

// -1 when nothing was announced (total 0); otherwise received / total as a rounded percentage,
// halves away from zero, at most 100.
std::int32_t update_percent(std::uint64_t received, std::uint64_t total);

// {"received":..,"total":..,"percent":..} in this key order.
nlohmann::ordered_json update_progress_json(const UpdateProgress& progress);
