#include "tests/ViewerFixture.h"

#include <gtest/gtest.h>

#include <csignal>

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

TEST_F(Viewer, SigtermEndsWithStatusZero)
{
    Start();
    kill(child.pid, SIGTERM);
    EXPECT_EQ(Finish(), 0);
}

// A display server that goes away under the viewer is a failure, not a close: the viewer ends at
// once with status 1. Over Wayland it says so in its one line; Xlib ends an X client itself, with
// its own words on standard error.
TEST_F(Viewer, LosingTheDisplayEndsWithStatusOne)
{
    Start();
    session->KillServer();
    EXPECT_EQ(Wait(child, 10000), 1);
    std::string out = ReadAll(child.out);
    if (session->Wayland()) {
        const std::string prefix = "Error in CSDL::CheckDisplay : ";
        EXPECT_EQ(out.rfind(prefix, 0), 0u) << out;
        EXPECT_GT(out.size(), prefix.size() + 1) << "SDL's error text follows";
        EXPECT_EQ(out.find('\n'), out.size() - 1) << "exactly one line: " << out;
    } else {
        EXPECT_EQ(out, "");
    }
}

TEST_F(Fractal, OneRootFillsTheWindow)
{
    Click({200, 150}, left);
    EXPECT_TRUE(Shows({{200, 150}}));
    EXPECT_EQ(Close(), 0);
}

TEST_F(Fractal, TwoRoots)
{
    Click({400, 300}, left);
    Click({900, 420}, left);
    EXPECT_TRUE(Shows({{400, 300}, {900, 420}}));
    EXPECT_EQ(Close(), 0);
}

TEST_F(Fractal, SeveralRootsWithBursts)
{
    Click({100, 100}, left);
    Click({1180, 90}, left);
    // One burst: the press latches the root; the motion and release after it change nothing.
    std::vector<uint32_t> before = session->Capture();
    session->Move(640, 600);
    session->Button(left, true);
    for (int i = 1; i <= 20; ++i)
        session->Move(640 + 10 * i, 600 - 5 * i);
    session->Button(left, false);
    session->Flush();
    EXPECT_TRUE(session->Changes(before, 30000));
    Still();
    // Another: a click and a removal, which cancel out whether or not they share a poll.
    session->Click(300, 500, left);
    session->Click(300, 500, right);
    session->Click(10, 10, middle);
    session->Flush();
    Still();
    Click({500, 250}, left);
    Click({820, 330}, left);
    EXPECT_TRUE(Shows({{100, 100}, {1180, 90}, {640, 600}, {500, 250}, {820, 330}}));
    EXPECT_EQ(Close(), 0);
}

// The colours come from the C library's generator, seeded with the time, in the right channels.
TEST_F(Fractal, RootColoursAreTheGeneratorsDraws)
{
    const std::vector<Pixel> roots{{320, 200}, {960, 480}};
    for (Pixel r : roots)
        Click(r, left);
    EXPECT_TRUE(Shows(roots));
    EXPECT_TRUE(ColoursAreDraws(roots));
    EXPECT_EQ(Close(), 0);
}

TEST_F(Fractal, RemovingEveryRootReturnsToBlack)
{
    Click({300, 300}, left);
    Click({700, 500}, left);
    EXPECT_TRUE(Shows({{300, 300}, {700, 500}}));
    Click({10, 10}, right);
    EXPECT_TRUE(Shows({{300, 300}}));
    Click({10, 10}, right);
    EXPECT_TRUE(BecomesBlack(10000));
    EXPECT_EQ(Close(), 0);
}

TEST_F(Fractal, RightClickWithoutRootsDoesNothing)
{
    Click({640, 360}, right, false);
    EXPECT_TRUE(BecomesBlack(0));
    Click({640, 360}, left);
    EXPECT_TRUE(Shows({{640, 360}}));
    EXPECT_EQ(Close(), 0);
}

TEST_F(Fractal, ClosingWhilePassesArePendingEndsCleanly)
{
    for (int i = 0; i < 6; ++i)
        Click({150 + 180 * i, 200 + 60 * i}, left);
    session->Click(640, 100, left);
    session->Flush();
    EXPECT_EQ(Close(), 0);
}

} // namespace
