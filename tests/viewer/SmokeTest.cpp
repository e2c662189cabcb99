#include "tests/viewer/ViewerFixture.h"

#include <gtest/gtest.h>

// The shortest check that a viewer built or installed elsewhere works: its window, its picture and
// its colours. It runs against the viewer under a CPU emulator and against the installed package.

namespace {

TEST_F(Viewer, OpensA1280x720BlackWindowAndClosesOnRequest)
{
    Start();
    int w = 0, h = 0;
    session->Size(w, h);
    EXPECT_EQ(w, pictureWidth);
    EXPECT_EQ(h, pictureHeight);
    EXPECT_EQ(Close(), 0);
}

// The colours come from the C library's generator, seeded with the time, in the right channels.
TEST_F(ViewerBesideRenderer, RootColoursAreTheGeneratorsDraws)
{
    const std::vector<Pixel> roots{{320, 200}, {960, 480}};
    for (Pixel r : roots)
        Click(r, left);
    EXPECT_TRUE(Shows(roots));
    EXPECT_TRUE(ColoursAreDraws(roots));
    EXPECT_EQ(Close(), 0);
}

} // namespace
