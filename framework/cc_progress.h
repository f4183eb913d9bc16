#pragma once
// CCProgress: a progress value (cur of max) and its text in a style.
#include <string>

#include "framework/enum_traits.h"

enum class ProgressStyle : int { NONE = 0, PERCENT = 1, FILENUM = 2 };

template <>
struct EnumTraits<ProgressStyle> {
    using E = ProgressStyle;
    static constexpr EnumEntry<E> entries[] = {FIZZ_ENUM_ENTRY(E, NONE), FIZZ_ENUM_ENTRY(E, PERCENT),
                                               FIZZ_ENUM_ENTRY(E, FILENUM)};
};

struct CCProgress {
    CCProgress(float cur_, float max_, ProgressStyle type_) : type(type_), cur(cur_), max(max_) {}

    /// cur / max; 1 when max is 0.
    float GetPercent() const { return max == 0 ? 1.0f : cur / max; }
    /// FILENUM "9/18" (whole parts), PERCENT "50%" ("100%" when max is 0), otherwise "".
    std::string GetString() const;

    ProgressStyle type;
    float cur;
    float max;
};
