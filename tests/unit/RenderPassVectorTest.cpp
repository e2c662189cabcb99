#include "tests/unit/Targets.h"
#include "tests/unit/ScreenFixtures.h"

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

// The scalar pass's picture pinned by its hash, which every target must give: after every pass, and
// for a set that also runs under an emulator, after the first passes (0 for the others).
struct Pins {
    uint64_t finished, firstPasses;
    // The hash of the passes that run here: all of them, or the first ones under an emulator.
    uint64_t ForPassesRun() const { return passes == passCount ? finished : firstPasses; }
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
// clang-format off
const Pins randomPins[24] = {
    {0x486a82c5d408c325, 0x4e35eabf068b3325}, {0x8e428748a57050ee, 0}, {0xad45366b5bd4c4b1, 0},
    {0x8e361e09be2b486c, 0}, {0x7ca1b6c5aca99a03, 0}, {0xf1e84667edc6401b, 0},
    {0x08a5812db9d8733c, 0}, {0x1a1893c1dd5df624, 0}, {0x857a6ff67476699d, 0},
    {0xb5fdcaaf2a3ebbee, 0}, {0x3775abb8987eb208, 0}, {0x1d6c7c7a61562460, 0},
    {0x98e9b4118e82218d, 0}, {0x793dfc7e986e8d5a, 0}, {0x37e8916e067deb86, 0},
    {0xcc7193f480d4d5b7, 0}, {0xa23651ca60af3a1f, 0}, {0xdcd4d1f2d6d5696b, 0},
    {0x8f5cc037d1079f0c, 0}, {0x3b2dae0ceebe16f0, 0}, {0xe1cfb99e547acd4b, 0},
    {0xf9801911db63e352, 0}, {0x7dabc5da67b28f81, 0}, {0xc6c7d599bd525601, 0x75502a754c9bceb5},
};
// clang-format on

std::vector<RootSet> RootSets()
{
    // The engine's own numbers, which every standard library gives alike.
    std::mt19937 random(2024);
    std::vector<RootSet> sets;
    for (int degree = 1; degree <= 24; ++degree) {
        RootSet s{"random of degree " + std::to_string(degree), {}, randomPins[degree - 1]};
        for (int i = 0; i < degree; ++i) {
            int x = int(random() % pictureWidth); // drawn before y, whatever the compiler's order
            s.roots.push_back(PlanePoint(x, int(random() % pictureHeight)));
        }
        sets.push_back(s);
    }
    sets.push_back({"coincident",
                    {PlanePoint(300, 200), PlanePoint(300, 200), PlanePoint(900, 500)},
                    {0x60409e1a18cb315f, 0xd3272d0105b87969}});
    sets.push_back(
        {"triple", {PlanePoint(640, 360), PlanePoint(640, 360), PlanePoint(640, 360)}, {0xa7f2ce6b2e867856, 0}});
    sets.push_back(
        {"symmetric about the middle column", {PlanePoint(440, 300), PlanePoint(840, 300)}, {0x8599c7b18e20ca02, 0}});
    sets.push_back({"symmetric, four",
                    {PlanePoint(540, 100), PlanePoint(740, 100), PlanePoint(340, 600), PlanePoint(940, 600)},
                    {0xf96b19fdba1d8d88, 0}});
    sets.push_back({"window corners",
                    {PlanePoint(0, 0), PlanePoint(1279, 0), PlanePoint(0, 719), PlanePoint(1279, 719)},
                    {0xba5764c1a4815b6a, 0}});
    sets.push_back({"off the pixel grid and outside",
                    {{0.123456789, -0.5}, {-3.5, 2.25}, {1e-3, 1e-3}},
                    {0xe35d9d8bb5b86899, 0x1cb68f010dde405e}});
    // 0.0015 apart: a point can be within the tolerance of both, and the first one listed must win
    // even where the second is nearer.
    sets.push_back({"a pair closer than the tolerance's diameter",
                    {{0, 0}, {0.0015, 0}, PlanePoint(900, 500)},
                    {0x9d1e0f1fc5bdc5ad, 0x94d70510fd9118aa}});
    sets.erase(std::remove_if(sets.begin(), sets.end(), [](const RootSet& s) { return s.pins.ForPassesRun() == 0; }),
               sets.end());
    return sets;
}

std::vector<CColor> RandomPalette(size_t roots, std::mt19937& random)
{
    std::vector<CColor> palette;
    for (size_t i = 0; i < roots; ++i) {
        int red = int(random() & 255), green = int(random() & 255), blue = int(random() & 255);
        palette.push_back(CColor(red, green, blue, 255));
    }
    palette.push_back(CColor(0, 0, 0, 255));
    return palette;
}

// A form pass after pass, on a buffer that starts with a colour no pass writes; 0xAARRGGBB.
std::vector<uint32_t> Render(void (*renderPass)(int32_t, int32_t, const std::vector<CColor>&),
                             const std::vector<CColor>& palette)
{
    screen.Clear(CColor(1, 2, 3, 4));
    for (size_t pass = 0; pass < passes; ++pass) {
        CPixel cell = PassCell(int32_t(pass));
        renderPass(cell.x, cell.y, palette);
    }
    return ScreenPixels();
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
            EXPECT_EQ(hash, pins.ForPassesRun())
                << "on " << hwy::TargetName(target) << ": 0x" << std::hex << hash << std::dec << ", where "
                << Differences(picture, Render(RenderPassScalar, palette)) << " pixels differ from the reference";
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
    targets.erase(
        std::remove_if(targets.begin(), targets.end(), [](int64_t t) { return t == HWY_SVE2_128 || t == HWY_SVE_256; }),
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
    PlaceRootsAt(GetParam().roots);
    ExpectPinnedPictures(GetParam().name, RandomPalette(GetParam().roots.size(), random), GetParam().pins);
}

INSTANTIATE_TEST_SUITE_P(RootSets, FastPassForRoots, ::testing::ValuesIn(RootSets()), CaseName<RootSet>);

TEST_F(FastPass, SameAsTheReferenceWithoutRoots)
{
    const Pins noRoots{0xf8de8a7acfa4c325, 0x1a4a0cf436f94725};
    PlaceRoots({});
    ExpectPinnedPictures("never edited", {CColor(9, 8, 7, 255)}, noRoots);
    PlaceRoots({{10, 10}});
    RemoveNewestRoot();
    ExpectPinnedPictures("after the last removal", {CColor(9, 8, 7, 255)}, noRoots);
}

} // namespace
