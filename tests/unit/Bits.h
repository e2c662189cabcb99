/*
 * Compares complex numbers by the bit patterns of their doubles, which exposes a rounding change
 * that a tolerance would hide.
 */
#pragma once

#include "math/CComplex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

inline uint64_t Bits(double v)
{
    uint64_t b;
    // Copying the bytes is well defined, where reading through a cast pointer would break the
    // aliasing rules.
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Equal to the last bit, sign of zero included; NaN matches any NaN.
inline ::testing::AssertionResult SameBits(CComplex actual, CComplex expected)
{
    auto same = [](double a, double e) { return std::isnan(e) ? std::isnan(a) : Bits(a) == Bits(e); };
    if (same(actual.re, expected.re) && same(actual.im, expected.im))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << std::hexfloat << actual.re << ", " << actual.im << "), want ("
                                         << expected.re << ", " << expected.im << ")";
}
