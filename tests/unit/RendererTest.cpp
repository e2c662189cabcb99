/*
 * Checks the order in which passes visit the cells of an 8x8 block, the pixels one pass covers,
 * the shading arithmetic, and what passes leave in the shared global screen. The first three need
 * no screen and compare plain functions with worked values. The screen tests clear the buffer to
 * the sentinel, run passes, then collect with Written() the pixels that changed, so a clear must
 * come before each new measurement.
 */
#include "tests/unit/ScreenFixtures.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The 8x8 Bayer matrix from its rule: [0]; then for size 2n the blocks 4M, 4M + 2 over 4M + 3, 4M + 1.
std::vector<std::vector<int>> Bayer(int size)
{
    // Each round doubles the side: 0 becomes 0, 2 over 3, 1, and the next top row is 0, 8, 2, 10.
    // The result is square with side `size` only when that is a power of two.
    std::vector<std::vector<int>> m{{0}};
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
    // The first row and column are pinned by hand so that an error in Bayer() cannot hide behind a
    // matching one in PassCell().
    std::vector<std::vector<int>> bayer = Bayer(8);
    EXPECT_EQ(bayer[0], (std::vector<int>{0, 32, 8, 40, 2, 34, 10, 42}));
    std::vector<int> column;
    for (int r = 0; r < 8; ++r)
        column.push_back(bayer[r][0]);
    EXPECT_EQ(column, (std::vector<int>{0, 48, 12, 60, 3, 51, 15, 63}));

    std::set<int> cells;
    for (int k = 0; k < 64; ++k) {
        CPixel cell = PassCell(k);
        // Stops the test before a coordinate of 8 or more could index past the matrix below.
        ASSERT_LT(cell.x, 8);
        ASSERT_LT(cell.y, 8);
        cells.insert(cell.y * 8 + cell.x);
        EXPECT_EQ(bayer[cell.y][cell.x], k) << "pass " << k;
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
    const struct {
        int32_t x0, y0, i, x, y;
    } cases[] = {
        {0, 0, 0, 0, 0},    {3, 5, 0, 3, 5},          {3, 5, 1, 11, 5},      {3, 5, 159, 1275, 5},
        {3, 5, 160, 3, 13}, {7, 7, 14399, 1279, 719}, {0, 7, 14240, 0, 719},
    };
    // A row of a pass has 1280 / 8 = 160 pixels, so i = 14240 is the start of row 89: y = 7 + 89 *
    // 8 = 719.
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
        {1, 255, 255}, {1, 128, 128}, {1, 1, 1},     {2, 255, 219}, {2, 128, 110}, {10, 255, 137},
        {10, 128, 69}, {40, 255, 66}, {40, 128, 33}, {40, 0, 0},    {3, 200, 156},
    };
    for (const auto& c : cases) {
        CColor shaded = Shade(CColor(c.channel, c.channel, c.channel, 77), c.steps);
        EXPECT_EQ(shaded.Packed(), CColor(c.shaded, c.shaded, c.shaded, 77).Packed())
            << c.channel << " after " << c.steps << " steps";
    }
    // The 1 becomes 0 while 255 keeps 219, so fractions are dropped, not rounded.
    EXPECT_EQ(Shade(CColor(160, 1, 255, 255), 2).Packed(), CColor(137, 0, 219, 255).Packed()) << "per channel";
}

TEST_F(RenderPassTest, WritesOneCellOfEveryBlockAndNothingElse)
{
    const Pixel cells[] = {{0, 0}, {4, 4}, {7, 0}, {0, 7}, {7, 7}, {3, 5}};
    for (Pixel cell : cells) {
        screen.Clear(sentinel);
        RenderPass(cell.first, cell.second, {grey});
        std::vector<Pixel> written = Written();
        // The count and the remainders below work together: 14400 distinct pixels, all at the same
        // place in their block, leave no block out.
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
    // Passes 0 to 3 take the cells (0, 0), (4, 4), (4, 0) and (0, 4), hence a spacing of 4 after
    // four passes.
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
    // Written() scans row by row, so the topmost, leftmost pixel comes first and its right-hand
    // neighbour is 8 further on.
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

TEST_F(RenderPassTest, OneRootColoursTheWholeWindowUnshaded)
{
    // The last root lies outside the window, where the picture must be the same. A pixel shaded
    // for 2 steps would show red as 219 instead of 255.
    const Pixel roots[] = {{640, 360}, {100, 650}, {1279, 0}, {-300, 2000}};
    for (Pixel r : roots) {
        PlaceRoots({r});
        screen.Clear(sentinel);
        EXPECT_EQ(RenderPicture({red, black}), std::vector<uint32_t>(pictureWidth * pictureHeight, red.Packed()));
    }
}

} // namespace
