/*
 * Turns a progress value into text, rounding each number down.
 */
#include "framework/cc_progress.h"

#include <cmath>

namespace {
std::string Whole(float v) {
    // Infinity and NaN have no integer value, so they read as 0.
    if (!std::isfinite(v)) return "0";
    const double f = std::floor(v);
    return std::to_string(static_cast<long long>(f));
}
}  // namespace

std::string CCProgress::GetString() const {
    switch (type) {
        case ProgressStyle::FILENUM:
            return Whole(cur) + "/" + Whole(max);
        case ProgressStyle::PERCENT:
            if (max == 0) return "100%";
            // 2 of 3 gives 66.67, shown as "66%".
            return Whole(cur / max * 100.0f) + "%";
        default:
            return "";
    }
}
