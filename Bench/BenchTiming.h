// Timing helpers shared by the benchmark programs: seconds since a steady-clock instant, and the median of
// a set of samples.
//
// Thread safety: pure functions; any thread.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The middle sample (the upper of the two middle ones for an even count). REQUIRES: `values` is not empty.
inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace bench
