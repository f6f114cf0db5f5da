// What the IPC benchmark program reports: the median gap between consecutive call arrivals, one full
// round trip when the page sends its calls one after another.
#pragma once
#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

// Round trips of two kinds of call that a page sends in alternating blocks, each block one call after
// another: a gap counts only between two consecutive arrivals of the same kind, so the first call of
// a block (which follows the other kind's last) is never counted.
class InterleavedGaps {
public:
    void arrive(int kind) {
        const auto now = Clock::now();
        if (kind == last_kind_) gaps_[kind].push_back(std::chrono::duration<double, std::micro>(now - last_).count());
        last_kind_ = kind;
        last_ = now;
    }
    // The median gap of a kind; 0 when it has none.
    double median(int kind) {
        auto& gaps = gaps_[kind];
        if (gaps.empty()) return 0;
        std::nth_element(gaps.begin(), gaps.begin() + static_cast<long>(gaps.size() / 2), gaps.end());
        return gaps[gaps.size() / 2];
    }

private:
    std::vector<double> gaps_[2];
    int last_kind_ = -1;
    Clock::time_point last_;
};

}  // namespace bench
