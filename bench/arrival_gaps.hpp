// What both IPC benchmark programs report: the median gap between consecutive call arrivals, one full
// round trip when the page sends its calls one after another.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

// Prints "ipc_median_us VALUE" on stdout; arrivals holds two times at least.
inline void print_median_gap(const std::vector<Clock::time_point>& arrivals) {
    std::vector<double> gaps;
    for (std::size_t i = 1; i < arrivals.size(); ++i)
        gaps.push_back(std::chrono::duration<double, std::micro>(arrivals[i] - arrivals[i - 1]).count());
    std::nth_element(gaps.begin(), gaps.begin() + static_cast<long>(gaps.size() / 2), gaps.end());
    std::printf("ipc_median_us %.2f\n", gaps[gaps.size() / 2]);
    std::fflush(stdout);
}

}  // namespace bench
