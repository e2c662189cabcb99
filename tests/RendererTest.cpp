/*
 * Holds the renderer to values worked out by hand: first the pass order, the pixel positions and
 * the shading on their own, then the pixels that passes leave in the screen's buffer. The picture
 * tests share the globals screen, poly and dpoly, so the fixture resets all three before each
 * test. A test then places roots, runs passes and reads the buffer back. Palettes list one colour
 * per root, in the order the roots were added, and end with the colour for points that do not
 * converge.
 */
#include "tests/ViewerState.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The 8x8 Bayer matrix from its rule: [0]; then for size 2n the blocks 4M, 4M + 2 over 4M + 3, 4M + 1.
std::vector<std::vector<int>> Bayer(int size)
{
    std::vector<std::vector<int>> m{{0}};
    // Each round doubles the side, so the result is size x size only when size is a power of two.
    // From [0] the first round gives 0, 2 over 3, 1.
    for (int n = 1; n < size; n *= 2) {
        std::vector<std::vector<int>> next(2 * n, std::vector<int>(2 * n));
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) {
                next[r][c] = 4 * m[r][c];
                next[r][c + n] = 4 * m[r][c] + 2;
                next[r + n][c] = 4 * m[r][c] + 3;
                next[r + n][c + n] = 4 * m[r][c] + 1;
            }
        m = next;
    }
    return m;
}

TEST(PassOrder, IsTheInverseOfTheBayerMatrix)
{
    std::vector<std::vector<int>> bayer = Bayer(8);
    EXPECT_EQ(bayer[0], (std::vector<int>{0, 32, 8, 40, 2, 34, 10, 42}));
    std::vector<int> column;
    for (int r = 0; r < 8; ++r)
        column.push_back(bayer[r][0]);
    EXPECT_EQ(column, (std::vector<int>{0, 48, 12, 60, 3, 51, 15, 63}));

    std::set<int> cells;
    for (int k = 0; k < 64; ++k) {
        int cell = passOrder[k];
        // Stops before a cell of 64 or more would index past the matrix below.
        ASSERT_LT(cell, 64);
        cells.insert(cell);
        // A cell packs its row in the high bits and its column in the low three: 36 is row 4,
        // column 4, where the matrix holds 1, so pass 1 must be cell 36.
        EXPECT_EQ(bayer[cell >> 3][cell & 7], k) << "pass " << k;
    }
    EXPECT_EQ(cells.size(), 64u) << "every cell once";
}

// The numbers the rest of the tests take by name: the window, its blocks and a pass's pixels.
TEST(Geometry, PassesCoverTheWindowRowAfterRow)
{
    EXPECT_EQ(pictureWidth, 1280);
    EXPECT_EQ(pictureHeight, 720);
    EXPECT_EQ(passCount, 64);
    EXPECT_EQ(passPixels, 14400);
    // A pass has 160 pixels to a row and 90 rows. Pixel 160 therefore starts the second row, 8
    // lines down at y = 5 + 8 = 13, and pixel 14399 is column 159 of row 89: 7 + 8 * 159 = 1279, 7
    // + 8 * 89 = 719.
    const struct {
        int32_t x0, y0, i, x, y;
    } cases[] = {
        {0, 0, 0, 0, 0},      {3, 5, 0, 3, 5},         {3, 5, 1, 11, 5},          {3, 5, 159, 1275, 5},
        {3, 5, 160, 3, 13},   {7, 7, 14399, 1279, 719}, {0, 7, 14240, 0, 719},
    };
    for (const auto& c : cases) {
        CPixel p = PassPixel(c.x0, c.y0, c.i);
        EXPECT_EQ(p.x, c.x) << "pixel " << c.i << " of cell " << c.x0 << ", " << c.y0;
        EXPECT_EQ(p.y, c.y) << "pixel " << c.i << " of cell " << c.x0 << ", " << c.y0;
    }
}

TEST(Shade, WorkedValues)
{
    const struct {
        int steps, channel, shaded;
    } cases[] = {
        {1, 255, 255}, {1, 128, 128}, {1, 1, 1}, {2, 255, 219}, {2, 128, 110}, {10, 255, 137},
        {10, 128, 69}, {40, 255, 66},  {40, 128, 33}, {40, 0, 0},   {3, 200, 156},
    };
    for (const auto& c : cases) {
        // The alpha of 77 must come through unchanged, whatever the number of steps.
        CColor shaded = Shade(CColor(c.channel, c.channel, c.channel, 77), c.steps);
        EXPECT_EQ(shaded.Packed(), CColor(c.shaded, c.shaded, c.shaded, 77).Packed())
            << c.channel << " after " << c.steps << " steps";
    }
    // Two steps take 255 to 219, about 0.86 of it; a channel of 1 must then drop to 0, not round
    // back to 1.
    EXPECT_EQ(Shade(CColor(160, 1, 255, 255), 2).Packed(), CColor(137, 0, 219, 255).Packed()) << "per channel";
}

// Its alpha of 4 keeps it apart from the opaque colours drawn here, shaded ones too, since shading
// leaves alpha alone.
const CColor sentinel(1, 2, 3, 4);
const CColor red(255, 0, 0, 255), blue(0, 0, 255, 255), grey(128, 128, 128, 255), black(0, 0, 0, 255);

class RenderPassTest : public ScreenTest {
protected:
    void SetUp() override
    {
        // The base class creates the buffer, so it has to run before the clear.
        ScreenTest::SetUp();
        screen.Clear(sentinel);
        PlaceRoots({});
    }
    // Which pixels hold something other than the sentinel.
    std::vector<Pixel> Written()
    {
        // Scanned row after row, so the first entry is the topmost written pixel, leftmost in its
        // row; tests that look at entries by index rely on this.
        std::vector<Pixel> out;
        for (int y = 0; y < pictureHeight; ++y)
            for (int x = 0; x < pictureWidth; ++x)
                if (screen.GetPixel(x, y).Packed() != sentinel.Packed())
                    out.push_back({x, y});
        return out;
    }
};

TEST_F(RenderPassTest, WritesOneCellOfEveryBlockAndNothingElse)
{
    const Pixel cells[] = {{0, 0}, {4, 4}, {7, 0}, {0, 7}, {7, 7}, {3, 5}};
    for (Pixel cell : cells) {
        screen.Clear(sentinel);
        RenderPass(cell.first, cell.second, {grey});
        std::vector<Pixel> written = Written();
        // The count and the remainders below work together: only 14400 pixels of the window share
        // a cell, so that many distinct ones with the right remainders are all of them.
        EXPECT_EQ(written.size(), size_t(passPixels));
        for (Pixel p : written) {
            ASSERT_EQ(p.first % blockSize, cell.first);
            ASSERT_EQ(p.second % blockSize, cell.second);
            ASSERT_EQ(screen.GetPixel(p.first, p.second).Packed(), grey.Packed());
        }
    }
}

TEST_F(RenderPassTest, PassesFillCoarseToFine)
{
    // Four times the passes halve the block side: 4 passes write 4 * 14400 = 57600 pixels, which
    // is 320 x 180, one for each 4x4 block.
    const struct {
        int passes, block;
    } cases[] = {{1, 8}, {4, 4}, {16, 2}, {64, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.passes);
        screen.Clear(sentinel);
        int32_t pass = 0;
        for (int i = 0; i < c.passes; ++i)
            PassStep(pass, {grey});
        EXPECT_EQ(pass, c.passes);
        std::vector<Pixel> written = Written();
        EXPECT_EQ(written.size(), size_t(pictureWidth / c.block) * size_t(pictureHeight / c.block)) << "one per block";
        for (Pixel p : written) {
            ASSERT_EQ(p.first % c.block, 0) << "the top-left pixel of its block";
            ASSERT_EQ(p.second % c.block, 0);
        }
    }
}

TEST_F(RenderPassTest, PassOneIsTheMiddleOfEachBlock)
{
    int32_t pass = 1;
    PassStep(pass, {grey});
    std::vector<Pixel> written = Written();
    ASSERT_EQ(written.size(), size_t(passPixels));
    EXPECT_EQ(written.front(), Pixel(4, 4));
    EXPECT_EQ(written[1], Pixel(12, 4));
}

TEST_F(RenderPassTest, AfterTheLastPassNothingIsRecomputed)
{
    int32_t pass = passCount;
    PassStep(pass, {grey});
    EXPECT_EQ(pass, passCount);
    EXPECT_TRUE(Written().empty());
}

TEST_F(RenderPassTest, WithoutRootsEveryPixelTakesTheNoConvergenceColour)
{
    // Before any edit P has no coefficients; after the last removal it is the constant 1.
    RenderPicture({red});
    EXPECT_EQ(RenderPicture({red}), std::vector<uint32_t>(pictureWidth * pictureHeight, red.Packed())) << "never edited";
    poly.AddRoot({0.5, 0.5});
    poly.Expand();
    poly.RemoveRoot();
    poly.Expand();
    poly.Derivative(dpoly);
    // Without this the red left by the first picture would pass for the second.
    screen.Clear(sentinel);
    EXPECT_EQ(RenderPicture({red}), std::vector<uint32_t>(pictureWidth * pictureHeight, red.Packed())) << "after removal";
}

TEST_F(RenderPassTest, OneRootColoursTheWholeWindowUnshaded)
{
    const Pixel roots[] = {{640, 360}, {100, 650}, {1279, 0}, {-300, 2000}};
    for (Pixel r : roots) {
        PlaceRoots({r});
        // Every root gives the same red picture, so an old one must not remain in the buffer.
        screen.Clear(sentinel);
        // For a polynomial of degree one Newton's step lands on the root from anywhere, and one
        // step leaves the colour unshaded, even for a root outside the window.
        EXPECT_EQ(RenderPicture({red, black}), std::vector<uint32_t>(pictureWidth * pictureHeight, red.Packed()));
    }
}

// Which palette entry a pixel's colour is a shade of, or -1.
int ShadeOf(CColor pixel, const std::vector<CColor>& palette)
{
    // Tries the root colours in order, at 1 to 40 steps, and leaves out the last entry, which is
    // compared unshaded below. The palette must not be empty, and where shades of two entries
    // coincide the earlier one is reported.
    for (size_t i = 0; i + 1 < palette.size(); ++i)
        for (int k = 1; k <= 40; ++k)
            if (Shade(palette[i], k).Packed() == pixel.Packed())
                return int(i);
    return pixel.Packed() == palette.back().Packed() ? int(palette.size()) - 1 : -1;
}

// Every pixel of the buffer is a shade of the palette entry that `expected` names for it.
template <typename Expected>
void ExpectShadesOf(const std::vector<CColor>& palette, Expected expected)
{
    // The assertion returns from this function at the first wrong pixel, which avoids up to 921600
    // failure messages; the calling test still goes on.
    for (int y = 0; y < pictureHeight; ++y)
        for (int x = 0; x < pictureWidth; ++x)
            ASSERT_EQ(ShadeOf(screen.GetPixel(x, y), palette), expected(x, y)) << x << ", " << y;
}

TEST_F(RenderPassTest, TwoRootsSplitAlongTheirBisector)
{
    // Symmetric about the middle column: that column never converges.
    PlaceRoots({{440, 300}, {840, 300}});
    // Red after 40 steps is still 66, so no shade of red or blue can be mistaken for black.
    const std::vector<CColor> palette{red, blue, black};
    RenderPicture(palette);
    ExpectShadesOf(palette, [](int x, int) { return x < centreX ? 0 : x > centreX ? 1 : 2; });
    EXPECT_EQ(screen.GetPixel(440, 300).Packed(), red.Packed()) << "one step on the root";
    EXPECT_EQ(screen.GetPixel(840, 300).Packed(), blue.Packed());
    // Column 639 is one pixel from the bisector and needs more steps than column 540, which is 100
    // away.
    EXPECT_LT(screen.GetPixel(639, 300).red, screen.GetPixel(540, 300).red) << "darker near the bisector";
    EXPECT_LT(screen.GetPixel(641, 300).blue, screen.GetPixel(740, 300).blue);
}

TEST_F(RenderPassTest, TwoRootsOnOnePixelTakeTheFirstColour)
{
    PlaceRoots({{300, 200}, {300, 200}});
    const std::vector<CColor> palette{red, blue, grey};
    RenderPicture(palette);
    // At the double root both P and its derivative are zero, so no step can be taken and that
    // pixel gets the last colour. Elsewhere points reach both roots at once, and the first listed
    // wins.
    ExpectShadesOf(palette, [](int x, int y) { return x == 300 && y == 200 ? 2 : 0; });
}

TEST_F(RenderPassTest, EveryRootPixelConvergesInOneStep)
{
    const std::vector<Pixel> roots{{100, 100}, {1200, 80}, {640, 360}, {700, 650}, {20, 700}, {900, 300}};
    PlaceRoots(roots);
    std::vector<CColor> palette;
    // Six distinct colours show up any swap of roots; the last, for i = 5, is (210, 105, 35),
    // still within a channel's range.
    for (int i = 0; i < 6; ++i)
        palette.push_back(CColor(40 * i + 10, 255 - 30 * i, 7 * i, 255));
    palette.push_back(black);
    RenderPicture(palette);
    // Exact equality, not a shade: starting on a root, the first step already counts as converged.
    for (size_t i = 0; i < roots.size(); ++i)
        EXPECT_EQ(screen.GetPixel(roots[i].first, roots[i].second).Packed(), palette[i].Packed());
}

} // namespace
