#include "tests/Targets.h"
#include "tests/ViewerState.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

namespace {

#ifdef ZEROLUME_EMULATED
// Each pass treats its pixels alike: under an emulator the first passes show what all would.
const size_t passes = 4;
#else
const size_t passes = passCount;
#endif

// The hashes of a picture, the same bits on every target: after every pass, and after the first
// passes for a set that also runs under an emulator (0 for the others).
struct Pins {
    uint64_t finished, firstPasses;
    uint64_t Here() const { return passes == passCount ? finished : firstPasses; }
};

// A CPU emulator runs about 50 times slower than the machine, so there only the sets pinned after
// the first passes run: the shortest and the longest loops over the coefficients, a derivative that
// vanishes at a root, and pixels that run to the last step.
struct RootSet {
    std::string name;
    std::vector<CComplex> roots;
    Pins pins;
};

void PrintTo(const RootSet& s, std::ostream* out)
{
    *out << s.name;
}

// By degree, from 1.
const Pins randomPins[24] = {
    {0x49976a8aa22cc325, 0x862388060bbfef25}, {0x70d500efdc8bcb9c, 0}, {0x652f15acf38ca240, 0},
    {0x7608f7cd56997b29, 0}, {0xa09b50cf3f2b1f2e, 0}, {0x6c1927d3173ed95c, 0},
    {0x87d3e0d0fda11e37, 0}, {0xdb047c9ecb7ab52b, 0}, {0x3a3b62f5e73e6d71, 0},
    {0x6106c20c625b04c6, 0}, {0xc12844f7ff9143de, 0}, {0xfebc3e22aeb8a3ab, 0},
    {0xbbcc6b2c57c85644, 0}, {0xf8fa3730bddbb737, 0}, {0xcb9596cb82390917, 0},
    {0x7fbf0f4261b3f39c, 0}, {0x18f45dc43b07aa72, 0}, {0x9e4d96835e490c58, 0},
    {0xaa61e8e505492bf4, 0}, {0x3f71435b9ba22b12, 0}, {0x80a8f2c4b5a38ed8, 0},
    {0xb8dfd134feabcd0d, 0}, {0xafa2689468ddba78, 0}, {0x42d2f9fb8dfca1c4, 0xcc0ba158a24c855f},
};

std::vector<RootSet> RootSets()
{
    // The engine's own numbers, which every standard library gives alike.
    std::mt19937 random(2024);
    std::vector<RootSet> sets;
    for (int degree = 1; degree <= 24; ++degree) {
        RootSet s{"random of degree " + std::to_string(degree), {}, randomPins[degree - 1]};
        for (int i = 0; i < degree; ++i)
            s.roots.push_back(PlanePoint(int(random() % pictureWidth), int(random() % pictureHeight)));
        sets.push_back(s);
    }
    sets.push_back({"coincident", {PlanePoint(300, 200), PlanePoint(300, 200), PlanePoint(900, 500)},
                    {0x75d0a80a253514e7, 0x2a761944df1827a5}});
    sets.push_back({"triple", {PlanePoint(640, 360), PlanePoint(640, 360), PlanePoint(640, 360)},
                    {0xc12aecb53db00432, 0}});
    sets.push_back({"symmetric about the middle column", {PlanePoint(440, 300), PlanePoint(840, 300)},
                    {0xa92e440b4d1d6f56, 0}});
    sets.push_back({"symmetric, four",
                    {PlanePoint(540, 100), PlanePoint(740, 100), PlanePoint(340, 600), PlanePoint(940, 600)},
                    {0x0add01be554349f0, 0}});
    sets.push_back({"window corners",
                    {PlanePoint(0, 0), PlanePoint(1279, 0), PlanePoint(0, 719), PlanePoint(1279, 719)},
                    {0x32a359aa829afd36, 0}});
    sets.push_back({"off the pixel grid and outside", {{0.123456789, -0.5}, {-3.5, 2.25}, {1e-3, 1e-3}},
                    {0x7e05a0865fff9a01, 0x0f5ec8cd32c4804e}});
    // 0.0015 apart: a point can be within the tolerance of both, and the first one listed must win
    // even where the second is nearer.
    sets.push_back({"a pair closer than the tolerance's diameter", {{0, 0}, {0.0015, 0}, PlanePoint(900, 500)},
                    {0x8f0b47359a32ac0d, 0x254c8d798d235a7e}});
    sets.erase(std::remove_if(sets.begin(), sets.end(), [](const RootSet& s) { return s.pins.Here() == 0; }),
               sets.end());
    return sets;
}

std::vector<CColor> RandomPalette(size_t roots, std::mt19937& random)
{
    std::vector<CColor> palette;
    for (size_t i = 0; i < roots; ++i)
        palette.push_back(CColor(random() & 255, random() & 255, random() & 255, 255));
    palette.push_back(CColor(0, 0, 0, 255));
    return palette;
}

// A form pass after pass, on a buffer that starts with a colour no pass writes; 0xAARRGGBB.
std::vector<uint32_t> Render(void (*renderPass)(int32_t, int32_t, const std::vector<CColor>&),
                             const std::vector<CColor>& palette)
{
    screen.Clear(CColor(1, 2, 3, 4));
    for (size_t pass = 0; pass < passes; ++pass)
        renderPass(passOrder[pass] & 7, passOrder[pass] >> 3, palette);
    std::vector<uint32_t> out(size_t(pictureWidth) * size_t(pictureHeight));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = screen.pixels[i].Packed();
    return out;
}

size_t Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return n;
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

    // The picture on every target this CPU has, the scalar one included, against its pinned hash over
    // all four channels. Only where one differs is the reference rendered, to count the pixels.
    void ExpectPinnedPictures(const std::string& name, const std::vector<CColor>& palette, Pins pins)
    {
        SCOPED_TRACE(name);
        for (int64_t target : hwy::SupportedAndGeneratedTargets()) {
            hwy::SetSupportedTargetsForTest(target);
            ASSERT_STREQ(RenderPassTarget(), hwy::TargetName(target));
            std::vector<uint32_t> picture = Render(RenderPass, palette);
            uint64_t hash = Hash(picture, {24, 16, 8, 0});
            EXPECT_EQ(hash, pins.Here()) << "on " << hwy::TargetName(target) << ": 0x" << std::hex << hash << std::dec
                                         << ", where " << Differences(picture, Render(RenderPassScalar, palette))
                                         << " pixels differ from the reference";
        }
        hwy::SetSupportedTargetsForTest(0);
    }
};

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
    ExpectPinnedPictures(GetParam().name, RandomPalette(GetParam().roots.size(), random), GetParam().pins);
}

INSTANTIATE_TEST_SUITE_P(RootSets, FastPassForRoots, ::testing::ValuesIn(RootSets()), CaseName<RootSet>);

TEST_F(FastPass, SameAsTheReferenceWithoutRoots)
{
    const Pins noRoots{0xf8de8a7acfa4c325, 0x1a4a0cf436f94725};
    PlaceRoots({});
    ExpectPinnedPictures("never edited", {CColor(9, 8, 7, 255)}, noRoots);
    PlaceRoots({{10, 10}});
    poly.RemoveRoot();
    poly.Expand();
    poly.Derivative(dpoly);
    ExpectPinnedPictures("after the last removal", {CColor(9, 8, 7, 255)}, noRoots);
}

} // namespace
