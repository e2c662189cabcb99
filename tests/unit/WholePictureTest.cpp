#include "tests/unit/ScreenFixtures.h"

#include <gtest/gtest.h>

// Whole pictures checked pixel by pixel. Under a CPU emulator they would take too long; there the
// pinned pictures stand for them.

namespace {

TEST_F(RenderPassTest, WithoutRootsEveryPixelTakesTheNoConvergenceColour)
{
    // Before any edit P has no coefficients; after the last removal it is the constant 1.
    RenderPicture({red});
    EXPECT_EQ(RenderPicture({red}), std::vector<uint32_t>(pictureWidth * pictureHeight, red.Packed()))
        << "never edited";
    PlaceRootsAt({{0.5, 0.5}});
    RemoveNewestRoot();
    screen.Clear(sentinel);
    EXPECT_EQ(RenderPicture({red}), std::vector<uint32_t>(pictureWidth * pictureHeight, red.Packed()))
        << "after removal";
}

// Which palette entry a pixel's colour is a shade of, or -1.
int ShadeOf(CColor pixel, const std::vector<CColor>& palette)
{
    for (size_t i = 0; i + 1 < palette.size(); ++i)
        for (int k = 1; k <= maxSteps; ++k)
            if (Shade(palette[i], k).Packed() == pixel.Packed())
                return int(i);
    return pixel.Packed() == palette.back().Packed() ? int(palette.size()) - 1 : -1;
}

// Every pixel of the buffer is a shade of the palette entry that `expected` names for it.
template <typename Expected>
void ExpectShadesOf(const std::vector<CColor>& palette, Expected expected)
{
    for (int y = 0; y < pictureHeight; ++y)
        for (int x = 0; x < pictureWidth; ++x)
            ASSERT_EQ(ShadeOf(screen.GetPixel(x, y), palette), expected(x, y)) << x << ", " << y;
}

TEST_F(RenderPassTest, TwoRootsSplitAlongTheirBisector)
{
    // Symmetric about the middle column: that column never converges.
    PlaceRoots({{440, 300}, {840, 300}});
    const std::vector<CColor> palette{red, blue, black};
    RenderPicture(palette);
    ExpectShadesOf(palette, [](int x, int) { return x < centreX ? 0 : x > centreX ? 1 : 2; });
    EXPECT_EQ(screen.GetPixel(440, 300).Packed(), red.Packed()) << "one step on the root";
    EXPECT_EQ(screen.GetPixel(840, 300).Packed(), blue.Packed());
    EXPECT_LT(screen.GetPixel(639, 300).red, screen.GetPixel(540, 300).red) << "darker near the bisector";
    EXPECT_LT(screen.GetPixel(641, 300).blue, screen.GetPixel(740, 300).blue);
}

TEST_F(RenderPassTest, TwoRootsOnOnePixelTakeTheFirstColour)
{
    PlaceRoots({{300, 200}, {300, 200}});
    const std::vector<CColor> palette{red, blue, grey};
    RenderPicture(palette);
    ExpectShadesOf(palette, [](int x, int y) { return x == 300 && y == 200 ? 2 : 0; });
}

TEST_F(RenderPassTest, EveryRootPixelConvergesInOneStep)
{
    const std::vector<Pixel> roots{{100, 100}, {1200, 80}, {640, 360}, {700, 650}, {20, 700}, {900, 300}};
    PlaceRoots(roots);
    std::vector<CColor> palette;
    for (int i = 0; i < 6; ++i)
        palette.push_back(CColor(40 * i + 10, 255 - 30 * i, 7 * i, 255));
    palette.push_back(black);
    RenderPicture(palette);
    for (size_t i = 0; i < roots.size(); ++i)
        EXPECT_EQ(screen.GetPixel(roots[i].first, roots[i].second).Packed(), palette[i].Packed());
}

} // namespace
