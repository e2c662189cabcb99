#include "tests/ViewerState.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#if HWY_ARCH_ARM_A64
#include <sys/auxv.h>
#endif

namespace {

struct RootSet {
    std::string name;
    std::vector<CComplex> roots;
};

void PrintTo(const RootSet& s, std::ostream* out)
{
    *out << s.name;
}

std::vector<RootSet> RootSets()
{
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> px(0, 1279), py(0, 719);
    std::vector<RootSet> sets;
    for (int degree = 1; degree <= 24; ++degree) {
        RootSet s{"random of degree " + std::to_string(degree), {}};
        for (int i = 0; i < degree; ++i)
            s.roots.push_back(PlanePoint(px(random), py(random)));
        sets.push_back(s);
    }
    sets.push_back({"coincident", {PlanePoint(300, 200), PlanePoint(300, 200), PlanePoint(900, 500)}});
    sets.push_back({"triple", {PlanePoint(640, 360), PlanePoint(640, 360), PlanePoint(640, 360)}});
    sets.push_back({"symmetric about the middle column", {PlanePoint(440, 300), PlanePoint(840, 300)}});
    sets.push_back({"symmetric, four", {PlanePoint(540, 100), PlanePoint(740, 100), PlanePoint(340, 600),
                                        PlanePoint(940, 600)}});
    sets.push_back({"window corners", {PlanePoint(0, 0), PlanePoint(1279, 0), PlanePoint(0, 719),
                                       PlanePoint(1279, 719)}});
    sets.push_back({"off the pixel grid and outside", {{0.123456789, -0.5}, {-3.5, 2.25}, {1e-3, 1e-3}}});
    // 0.0015 apart: a point can be within the tolerance of both, and the first one listed must win
    // even where the second is nearer.
    sets.push_back({"a pair closer than the tolerance's diameter", {{0, 0}, {0.0015, 0}, PlanePoint(900, 500)}});
#ifdef ZEROLUME_EMULATED
    // An emulator runs about 50 times slower than the machine: the shortest and the longest loops
    // over the coefficients, a derivative that vanishes at a root, and pixels that run to the last step.
    const std::set<std::string> kept{"random of degree 1", "random of degree 24", "coincident",
                                     "off the pixel grid and outside", "a pair closer than the tolerance's diameter"};
    sets.erase(std::remove_if(sets.begin(), sets.end(), [&](const RootSet& s) { return !kept.count(s.name); }),
               sets.end());
#endif
    return sets;
}

#ifdef ZEROLUME_EMULATED
// Each pass treats its pixels alike: under an emulator the first passes show what all would.
const size_t passes = 4;
#else
const size_t passes = 64;
#endif

std::vector<CColor> RandomPalette(size_t roots, std::mt19937& random)
{
    std::vector<CColor> palette;
    for (size_t i = 0; i < roots; ++i)
        palette.push_back(CColor(random() & 255, random() & 255, random() & 255, 255));
    palette.push_back(CColor(0, 0, 0, 255));
    return palette;
}

// Both forms pass after pass, on a buffer that starts with a colour no pass writes.
std::vector<uint32_t> Render(void (*renderPass)(int32_t, int32_t, const std::vector<CColor>&),
                             const std::vector<CColor>& palette)
{
    screen.Clear(CColor(1, 2, 3, 4));
    for (size_t pass = 0; pass < passes; ++pass)
        renderPass(passOrder[pass] & 7, passOrder[pass] >> 3, palette);
    return std::vector<uint32_t>(reinterpret_cast<uint32_t*>(screen.pixels),
                                 reinterpret_cast<uint32_t*>(screen.pixels) + 1280 * 720);
}

size_t Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return n;
}

bool IsScalar(int64_t target)
{
    return target == HWY_EMU128 || target == HWY_SCALAR;
}

std::string Names(const std::vector<int64_t>& targets)
{
    std::string names;
    for (int64_t target : targets)
        names += std::string(names.empty() ? "" : " ") + hwy::TargetName(target);
    return names;
}

class FastPass : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        std::vector<int64_t> targets = hwy::SupportedAndGeneratedTargets();
        if (std::all_of(targets.begin(), targets.end(), IsScalar))
            GTEST_SKIP() << "the scalar pass is the only one: " << Names(targets);
    }
    void TearDown() override
    {
        hwy::SetSupportedTargetsForTest(0);
        ScreenTest::TearDown();
    }

    // The reference picture, then the fast one on every target this CPU has, the scalar one included.
    void ExpectSamePictures(const std::string& name, const std::vector<CColor>& palette)
    {
        SCOPED_TRACE(name);
        std::vector<uint32_t> reference = Render(RenderPassScalar, palette);
        for (int64_t target : hwy::SupportedAndGeneratedTargets()) {
            hwy::SetSupportedTargetsForTest(target);
            ASSERT_STREQ(RenderPassTarget(), hwy::TargetName(target));
            EXPECT_EQ(Differences(Render(RenderPass, palette), reference), 0u) << "on " << hwy::TargetName(target);
        }
        hwy::SetSupportedTargetsForTest(0);
    }
};

// The targets that the tables below run on, best first, as each architecture has them.
TEST(FastPassTargets, AsThisArchitectureHasThem)
{
    std::vector<int64_t> targets = hwy::SupportedAndGeneratedTargets();
    std::printf("vector pass targets on this CPU: %s\n", Names(targets).c_str());
    ASSERT_FALSE(targets.empty());
#if HWY_ARCH_X86_64
    // Vector targets above the scalar one, which the build's baseline leaves as the last resort.
    EXPECT_GE(targets.size(), 2u);
    EXPECT_TRUE(IsScalar(targets.back())) << hwy::TargetName(targets.back());
    EXPECT_EQ(std::count_if(targets.begin(), targets.end(), IsScalar), 1);
#elif HWY_ARCH_ARM_A64
    // NEON is the baseline, so there is no scalar target; SVE targets come where the CPU has SVE.
    EXPECT_EQ(targets.back(), HWY_NEON) << hwy::TargetName(targets.back());
    EXPECT_EQ(std::count_if(targets.begin(), targets.end(), IsScalar), 0);
    const bool sve = getauxval(AT_HWCAP) & HWCAP_SVE;
    EXPECT_EQ(targets.size() > 1, sve);
#elif HWY_ARCH_WASM
    // WebAssembly SIMD is the build's baseline (-msimd128), and Highway then compiles it alone.
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0], HWY_WASM) << hwy::TargetName(targets[0]);
#else
    // Highway has no vector target here: the scalar pass alone.
    EXPECT_EQ(targets.size(), 1u);
    EXPECT_TRUE(IsScalar(targets[0])) << hwy::TargetName(targets[0]);
#endif
}

// Left alone, the pass runs on the best target that both the CPU and the build have; a CPU with AVX2
// gets AVX2 from every compiler the project builds with, GCC for Windows included. On arm64 Debian's
// Highway lists the forms made for one vector length (SVE2_128, SVE_256) first where the CPU has that
// length, but dispatches to the general SVE2 or SVE form.
TEST_F(FastPass, DispatchPicksTheBestTarget)
{
    std::vector<int64_t> targets = hwy::SupportedAndGeneratedTargets();
#if HWY_ARCH_ARM_A64
    targets.erase(std::remove_if(targets.begin(), targets.end(),
                                 [](int64_t t) { return t == HWY_SVE2_128 || t == HWY_SVE_256; }),
                  targets.end());
#endif
    EXPECT_STREQ(RenderPassTarget(), hwy::TargetName(targets.front()));
    if (hwy::SupportedTargets() & HWY_AVX2) {
        EXPECT_NE(std::find(targets.begin(), targets.end(), int64_t(HWY_AVX2)), targets.end());
    }
}

// One case per root set, so that they can run side by side.
class FastPassForRoots : public FastPass, public ::testing::WithParamInterface<RootSet> {};

TEST_P(FastPassForRoots, SameAsTheReference)
{
    std::mt19937 random(7);
    poly = CPolynomial();
    dpoly = CPolynomial();
    for (CComplex r : GetParam().roots)
        poly.AddRoot(r);
    poly.Expand();
    poly.Derivative(dpoly);
    ExpectSamePictures(GetParam().name, RandomPalette(GetParam().roots.size(), random));
}

INSTANTIATE_TEST_SUITE_P(RootSets, FastPassForRoots, ::testing::ValuesIn(RootSets()), CaseName<RootSet>);

TEST_F(FastPass, SameAsTheReferenceWithoutRoots)
{
    PlaceRoots({});
    ExpectSamePictures("never edited", {CColor(9, 8, 7, 255)});
    PlaceRoots({{10, 10}});
    poly.RemoveRoot();
    poly.Expand();
    poly.Derivative(dpoly);
    ExpectSamePictures("after the last removal", {CColor(9, 8, 7, 255)});
}

} // namespace
