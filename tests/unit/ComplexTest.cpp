/*
 * Checks the arithmetic of CComplex against expected values, most of them exact to the last bit.
 * The operations sit in a table whose results are computed as it is built; one loop then compares
 * them through SameBits, so the sign of a zero counts and a NaN is matched by another. The
 * magnitudes and the angle are checked apart, since they are real numbers.
 */
#include "math/CComplex.h"

#include "tests/unit/Bits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>

namespace {

// The double nearest pi: M_PI, which standard C++ does not declare.
const double pi = 3.14159265358979323846;

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

struct OperationCase {
    const char* name;
    CComplex result;
    CComplex expected;
};

TEST(CComplex, Operations)
{
    // Division by a complex number goes through |b|^2: (-5, 10) / (3, 4) is (25, 50) / 25 = (1,
    // 2). With b zero that gives 0/0 in both parts, hence the NaNs, whereas dividing by a real
    // zero treats each part alone: 1/0 is infinite and 0/0 is NaN.
    const OperationCase cases[] = {
        {"default is zero", CComplex(), CComplex(0, 0)},
        {"real part only", CComplex(2.5), CComplex(2.5, 0)},
        {"sum", CComplex(1, 2) + CComplex(3, 4), CComplex(4, 6)},
        {"difference", CComplex(1, 2) - CComplex(3, 5), CComplex(-2, -3)},
        {"negation", -CComplex(1, -2), CComplex(-1, 2)},
        {"negation of zero", -CComplex(0, 0), CComplex(-0.0, -0.0)},
        {"conjugate", CComplex(1, 2).Conj(), CComplex(1, -2)},
        {"product", CComplex(1, 2) * CComplex(3, 4), CComplex(-5, 10)},
        {"product by i", CComplex(1, 2) * CComplex(0, 1), CComplex(-2, 1)},
        {"scaled by a double", CComplex(1, -2) * 1.5, CComplex(1.5, -3)},
        {"quotient", CComplex(-5, 10) / CComplex(3, 4), CComplex(1, 2)},
        {"quotient by i", CComplex(1, 0) / CComplex(0, 1), CComplex(0, -1)},
        {"divided by a double", CComplex(3, -6) / 3.0, CComplex(1, -2)},
        {"zero over complex zero", CComplex(0, 0) / CComplex(0, 0), CComplex(nan, nan)},
        {"one over complex zero", CComplex(1, 0) / CComplex(0, 0), CComplex(nan, nan)},
        {"one over real zero", CComplex(1, 0) / 0.0, CComplex(inf, nan)},
        {"mixed over real zero", CComplex(-2, 3) / 0.0, CComplex(-inf, inf)},
        {"NaN propagates", CComplex(nan, 0) * CComplex(1, 1), CComplex(nan, nan)},
        {"cos of i", cos(CComplex(0, 1)), CComplex(std::cosh(1.0), -0.0)},
        {"sin of i", sin(CComplex(0, 1)), CComplex(0, std::sinh(1.0))},
        {"sin of a real", sin(CComplex(0.5, 0)), CComplex(std::sin(0.5), 0)},
        // Each part is divided by |b|^2; multiplying by its reciprocal rounds differently here.
        {"division, not a reciprocal", CComplex(3, 8) / CComplex(2, 10),
         CComplex(0x1.a762762762762p-1, -0x1.13b13b13b13b1p-3)},
    };
    for (const OperationCase& c : cases)
        EXPECT_TRUE(SameBits(c.result, c.expected)) << c.name;
}

TEST(CComplex, Measures)
{
    // Norm is the squared magnitude, 9 + 16 = 25, and Abs its root.
    EXPECT_EQ(CComplex(3, 4).Norm(), 25.0);
    EXPECT_EQ(CComplex(3, 4).Abs(), 5.0);
    EXPECT_EQ(CComplex(-2, 0).Norm(), 4.0);
    static_assert(std::is_same<decltype(CComplex().Arg()), float>::value, "Arg is single precision");
    // The expected angles are rounded to float first; compared with the double they would differ.
    EXPECT_EQ(CComplex(0, 1).Arg(), float(pi / 2));
    EXPECT_EQ(CComplex(-1, 0).Arg(), float(pi));
    EXPECT_EQ(CComplex(1, -1).Arg(), float(-pi / 4));
}

} // namespace
