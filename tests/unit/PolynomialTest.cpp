/*
 * Pins the exact bits of CPolynomial's results, not just their values, because the order of
 * floating-point additions and multiplications is part of what is tested. Small cases check the
 * algebra by hand, and pinned ones show that other orders give other bits. Random and extreme sets
 * of roots then hold the faster expansions to ExpandByCombinations, on one vector target after
 * another. The usual path is AddRoot for each root, then Expand, and only then Evaluate or
 * Derivative, since adding a root does not recompute the coefficients.
 */
#include "math/CPolynomial.h"

#include "tests/unit/Bits.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using Coefficients = std::vector<CComplex>;

// Expands once, after the last root: until then the coefficients have the right number but not the
// right values.
CPolynomial FromRoots(const Coefficients& roots)
{
    CPolynomial p;
    for (CComplex r : roots)
        p.AddRoot(r);
    p.Expand();
    return p;
}

::testing::AssertionResult SameCoefficients(const Coefficients& actual, const Coefficients& expected)
{
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << actual.size() << " coefficients, want " << expected.size();
    for (size_t i = 0; i < actual.size(); ++i)
        if (!SameBits(actual[i], expected[i]))
            return ::testing::AssertionFailure()
                   << "coefficient " << i << ": " << SameBits(actual[i], expected[i]).message();
    return ::testing::AssertionSuccess();
}

// Coefficients run from the highest power down to the constant term, and the leading one is 1.
struct ExpansionCase {
    const char* name;
    Coefficients roots;
    Coefficients coefficients;
    Coefficients derivative;
};

TEST(CPolynomial, ExpandAndDerivative)
{
    // For the roots 1, i and -1 the product is (z^2 - 1)(z - i) = z^3 - i z^2 - z + i, and its
    // derivative 3z^2 - 2i z - 1 has one coefficient fewer.
    const ExpansionCase cases[] = {
        {"one root", {{0.5, -2}}, {{1, 0}, {-0.5, 2}}, {{1, 0}}},
        {"1 and -1", {{1, 0}, {-1, 0}}, {{1, 0}, {0, 0}, {-1, 0}}, {{2, 0}, {0, 0}}},
        {"1, i and -1", {{1, 0}, {0, 1}, {-1, 0}}, {{1, 0}, {0, -1}, {-1, 0}, {0, 1}}, {{3, 0}, {0, -2}, {-1, 0}}},
        {"double root", {{2, 0}, {2, 0}}, {{1, 0}, {-4, 0}, {4, 0}}, {{2, 0}, {-4, 0}}},
    };
    for (const ExpansionCase& c : cases) {
        SCOPED_TRACE(c.name);
        CPolynomial p = FromRoots(c.roots);
        CPolynomial d;
        p.Derivative(d);
        EXPECT_TRUE(SameCoefficients(p.coefficients, c.coefficients));
        EXPECT_TRUE(SameCoefficients(d.coefficients, c.derivative));
        EXPECT_TRUE(d.roots.empty());
        EXPECT_EQ(p.Degree(), int(c.roots.size()));
    }
}

// The same sums in other orders, to show that the pinned bits below tell the orders apart.
Coefficients ExpandBySubsets(const Coefficients& roots, bool reverseSum, bool reverseProduct)
{
    // Coefficient i is the sum, over every choice of i roots, of the product of their negatives.
    // All 2^m choices are tried again for each i, so this suits only a handful of roots.
    int m = int(roots.size());
    Coefficients c(m + 1);
    c[0] = CComplex(1, 0);
    for (int i = 1; i <= m; ++i) {
        std::vector<std::vector<int>> subsets;
        for (int mask = 0; mask < 1 << m; ++mask) {
            std::vector<int> s;
            for (int j = 0; j < m; ++j)
                if (mask >> j & 1)
                    s.push_back(j);
            if (int(s.size()) == i)
                subsets.push_back(s);
        }
        // The masks count in binary order, which puts {1, 2} (mask 6) before {0, 3} (mask 9).
        // Sorting the index lists gives the lexicographic order that the pinned bits need.
        std::sort(subsets.begin(), subsets.end());
        if (reverseSum)
            std::reverse(subsets.begin(), subsets.end());
        for (const std::vector<int>& s : subsets) {
            // Starting from 1, the product takes the roots by rising index, or by falling index if
            // reversed; in exact arithmetic both are the same.
            CComplex product(1, 0);
            if (reverseProduct)
                std::for_each(s.rbegin(), s.rend(), [&](int k) { product = product * -roots[k]; });
            else
                std::for_each(s.begin(), s.end(), [&](int k) { product = product * -roots[k]; });
            c[i] = c[i] + product;
        }
    }
    return c;
}

Coefficients ExpandByFactors(const Coefficients& roots)
{
    // Multiplies by one factor (z - r) at a time: the roots 1 and -1 turn {1} into {1, -1} and
    // then {1, 0, -1}.
    Coefficients c{{1, 0}};
    for (CComplex r : roots) {
        c.push_back({0, 0});
        // Runs downwards because c[i - 1] must still be the value from before this factor.
        for (size_t i = c.size() - 1; i > 0; --i)
            c[i] = c[i] + c[i - 1] * -r;
    }
    return c;
}

TEST(CPolynomial, ExpandAddsProductsInLexicographicOrder)
{
    // The parts of these roots have no exact binary form, so the order of the operations shows in
    // the last bits. With small integers every order would agree and the EXPECT_FALSE checks below
    // would fail.
    const Coefficients roots = {{0.2, 0.2}, {-0.9, 0.7}, {0.8, -0.2}, {-0.6, 0.7}};
    const Coefficients pinned = {
        {0x1p+0, 0x0p+0},
        {0x1.ffffffffffffep-2, -0x1.6666666666666p+0},
        {-0x1.4p+0, 0x1.e147ae147ae12p-2},
        {0x1.ac083126e978dp-2, 0x1.e666666666667p-1},
        {0x1.16872b020c49dp-3, -0x1.a1cac083126e9p-3},
    };
    EXPECT_TRUE(SameCoefficients(FromRoots(roots).coefficients, pinned));
    CPolynomial oracle;
    for (CComplex r : roots)
        oracle.AddRoot(r);
    oracle.ExpandByCombinations();
    EXPECT_TRUE(SameCoefficients(oracle.coefficients, pinned));
    EXPECT_TRUE(SameCoefficients(ExpandBySubsets(roots, false, false), pinned));
    EXPECT_FALSE(SameCoefficients(ExpandBySubsets(roots, true, false), pinned));
    EXPECT_FALSE(SameCoefficients(ExpandBySubsets(roots, false, true), pinned));
    EXPECT_FALSE(SameCoefficients(ExpandByFactors(roots), pinned));
}

TEST(CPolynomial, EvaluateIsASumOfPowersFromTheConstantTerm)
{
    CPolynomial p = FromRoots({{-0.3, 0.8}, {0, -0.5}, {-0.4, 0.3}});
    CComplex z(0.8, 0.9);
    const CComplex pinned(-0x1.5810624dd2f1p-4, 0x1.31a9fbe76c8b5p+1);
    EXPECT_TRUE(SameBits(p.Evaluate(z), pinned));

    // Horner's rule gives the same value in exact arithmetic but rounds differently, so Evaluate
    // cannot be replaced by it without changing the pinned bits.
    CComplex horner(0, 0);
    for (CComplex c : p.coefficients)
        horner = horner * z + c;
    EXPECT_FALSE(SameBits(horner, pinned));
    // The same powers and products as a plain sum, but added from the highest power down; the
    // order of the additions alone changes the result.
    CComplex highestFirst(0, 0);
    for (int i = 0; i <= p.Degree(); ++i) {
        CComplex power(1, 0);
        for (int k = 0; k < p.Degree() - i; ++k)
            power = power * z;
        highestFirst = highestFirst + power * p.coefficients[i];
    }
    EXPECT_FALSE(SameBits(highestFirst, pinned));
}

TEST(CPolynomial, EvaluateSmallCases)
{
    CPolynomial empty;
    // The degree is the number of coefficients less one, so a polynomial that never had a root
    // gives -1, and its empty sum is zero.
    EXPECT_EQ(empty.Degree(), -1);
    EXPECT_TRUE(SameBits(empty.Evaluate({3, 4}), {0, 0}));

    CPolynomial one = FromRoots({{0.25, -0.5}});
    EXPECT_TRUE(SameBits(one.Evaluate({1, 1}), CComplex(1, 1) - CComplex(0.25, -0.5)));

    // At z = i, z^2 - 1 is -1 - 1 = -2.
    CPolynomial square = FromRoots({{1, 0}, {-1, 0}});
    EXPECT_TRUE(SameBits(square.Evaluate({0, 1}), {-2, 0}));
}

TEST(CPolynomial, AddAndRemoveKeepOneCoefficientMoreThanRoots)
{
    CPolynomial p;
    p.AddRoot({1, 0});
    EXPECT_TRUE(SameCoefficients(p.coefficients, {{0, 0}, {0, 0}})) << "not recomputed before Expand";
    p.Expand();
    p.AddRoot({2, 0});
    // Adding a root leaves the earlier coefficients as they were and appends a zero, which stands
    // until the next Expand.
    EXPECT_TRUE(SameCoefficients(p.coefficients, {{1, 0}, {-1, 0}, {0, 0}}));
    p.RemoveRoot();
    // The shortened list is already right for the root 1 only because the root 2 was never
    // expanded.
    EXPECT_TRUE(SameCoefficients(p.coefficients, {{1, 0}, {-1, 0}}));
    EXPECT_TRUE(SameCoefficients(p.roots, {{1, 0}}));

    // Removing the last root leaves one coefficient, which Expand makes 1: the empty product. Its
    // derivative has no coefficients and evaluates to zero.
    p.RemoveRoot();
    p.Expand();
    CPolynomial d;
    p.Derivative(d);
    EXPECT_TRUE(SameCoefficients(p.coefficients, {{1, 0}}));
    EXPECT_TRUE(SameBits(p.Evaluate({5, 5}), {1, 0}));
    EXPECT_TRUE(d.coefficients.empty());
    EXPECT_TRUE(SameBits(d.Evaluate({5, 5}), {0, 0}));
}

TEST(CPolynomial, DerivativeReplacesTheTargetsCoefficientsOnly)
{
    // The target starts with more coefficients than the result needs, so leftovers would show; its
    // three roots stay although they no longer belong to them.
    CPolynomial d = FromRoots({{7, 7}, {8, 8}, {9, 9}});
    FromRoots({{1, 0}, {-1, 0}}).Derivative(d);
    EXPECT_TRUE(SameCoefficients(d.coefficients, {{2, 0}, {0, 0}}));
    EXPECT_EQ(d.roots.size(), 3u);
}

// The fast forms against the straightforward one, to the last bit: the depth-first walk, and
// Expand on every Highway target this CPU has (the last of them without a vector unit), for every
// size up to 20, beyond the vector tail of 6 roots and its 4 lane roots, where fronts begin.
TEST(CPolynomial, ExpandMatchesExpandByCombinations)
{
    // The fixed seed repeats the same sets on each run, so a failure can be reproduced.
    std::mt19937 random(99);
    std::uniform_int_distribution<int> px(-200, 1500), py(-200, 900);
    std::vector<Coefficients> sets;
    for (int size = 0; size <= 20; ++size)
        for (int repeat = 0; repeat < 3; ++repeat) {
            Coefficients roots;
            // Random pixels mapped to the plane at the window's scale, some of them outside the
            // window. The braces fix the order of the two draws, x before y.
            for (int i = 0; i < size; ++i)
                roots.push_back({(px(random) - 640.0f) * (1.0 / 360), (py(random) - 360.0f) * (1.0 / 360)});
            sets.push_back(roots);
        }
    // Zero parts of both signs, coincident roots and wide magnitudes, also in the heads and the
    // lane roots (the first roots) of a longer set.
    sets.push_back({{0, 0}, {-0.0, 0}, {0, -0.0}, {-0.0, -0.0}, {0, 1}, {1, 0}, {-0.0, -1}, {0, 0}});
    sets.push_back(Coefficients(12, CComplex(0.7, -0.3)));
    sets.push_back({{1e6, -1e6}, {1e-9, 3}, {-2e5, 0}, {0.5, 7e4}, {3, 3}, {-1, 1e-12}, {4e3, 4e3}});
    Coefficients signedZeros = {{-0.0, 0}, {0, -0.0}, {-0.0, -0.0}, {0, 0}, {-0.0, 1}, {1, -0.0}};
    // Odd entries are negative zero in both parts, even ones have a real part of 0.25 * i; with
    // the six above this makes 14 roots.
    for (int i = 0; i < 8; ++i)
        signedZeros.push_back(i % 2 ? CComplex(-0.0, -0.0) : CComplex(0.25 * i, -0.0));
    sets.push_back(signedZeros);
    sets.push_back(Coefficients(15, CComplex(-0.5, 0.5)));

    for (const Coefficients& roots : sets) {
        SCOPED_TRACE(roots.size());
        CPolynomial oracle;
        oracle.coefficients.resize(1); // as after the last removal, when there are no roots
        for (CComplex r : roots)
            oracle.AddRoot(r);
        oracle.ExpandByCombinations();
        // Copies with coefficients that no expansion gives, so that each must write every one.
        CPolynomial unexpanded = oracle;
        for (CComplex& c : unexpanded.coefficients)
            c = CComplex(7, 7);
        CPolynomial walk = unexpanded;
        walk.ExpandDepthFirst();
        ASSERT_TRUE(SameCoefficients(walk.coefficients, oracle.coefficients)) << "depth first";
        // Restricts Highway to one target at a time, so that Expand runs each version and not just
        // the best for this CPU.
        for (int64_t target : hwy::SupportedAndGeneratedTargets()) {
            hwy::SetSupportedTargetsForTest(target);
            // A fresh copy for each target; otherwise one that wrote nothing would pass on the
            // results of the one before.
            CPolynomial fast = unexpanded;
            fast.Expand();
            ASSERT_TRUE(SameCoefficients(fast.coefficients, oracle.coefficients)) << "on " << hwy::TargetName(target);
        }
        // Zero lifts the restriction, so that what runs next chooses among the CPU's real targets
        // again.
        hwy::SetSupportedTargetsForTest(0);
    }
}

struct PrintCase {
    const char* name;
    Coefficients roots;
    bool expand;
    std::string text;
};

TEST(CPolynomial, Print)
{
    // A negative part keeps its own sign after the plus, as in "1.000000 + -0.500000 i". Without
    // Expand the coefficients print as the zeros that AddRoot left.
    const PrintCase cases[] = {
        {"empty", {}, false, "roots:\ncoef:\n"},
        {"one root",
         {{1, -0.5}},
         true,
         "roots:\n  1.000000 + -0.500000 i\ncoef:\n  1.000000 + 0.000000 i\n  -1.000000 + 0.500000 i\n"},
        {"not yet expanded",
         {{0.25, 2}},
         false,
         "roots:\n  0.250000 + 2.000000 i\ncoef:\n  0.000000 + 0.000000 i\n  0.000000 + 0.000000 i\n"},
    };
    for (const PrintCase& c : cases) {
        CPolynomial p;
        for (CComplex r : c.roots)
            p.AddRoot(r);
        if (c.expand)
            p.Expand();
        ::testing::internal::CaptureStdout();
        p.Print();
        // The capture redirects the file descriptor, so text still in the stdio buffer has to be
        // written out before it is read back.
        fflush(stdout);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.text) << c.name;
    }
}

} // namespace
