/*
 * Classifies Highway target bits and joins their names with single spaces in the order given; an
 * empty list gives an empty string.
 */
#pragma once

#include <hwy/targets.h>

#include <cstdint>
#include <string>
#include <vector>

// Highway's targets as the vector tables see them.

inline bool IsScalar(int64_t target)
{
    return target == HWY_EMU128 || target == HWY_SCALAR;
}

inline std::string Names(const std::vector<int64_t>& targets)
{
    std::string names;
    for (int64_t target : targets)
        names += std::string(names.empty() ? "" : " ") + hwy::TargetName(target);
    return names;
}
