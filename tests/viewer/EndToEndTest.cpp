/*
 * Clicks roots into a running viewer and compares its settled picture with one rendered in this
 * process. The fixture starts the viewer before each body, and Click waits for an edit to show.
 * Close comes last, since it ends the viewer and returns its exit status.
 */
#include "tests/viewer/ViewerFixture.h"

#include <gtest/gtest.h>

namespace {

TEST_F(ViewerBesideRenderer, OneRootFillsTheWindow)
{
    Click({200, 150}, left);
    EXPECT_TRUE(Shows({{200, 150}}));
    EXPECT_EQ(Close(), 0);
}

TEST_F(ViewerBesideRenderer, TwoRoots)
{
    Click({400, 300}, left);
    Click({900, 420}, left);
    EXPECT_TRUE(Shows({{400, 300}, {900, 420}}));
    EXPECT_EQ(Close(), 0);
}

TEST_F(ViewerBesideRenderer, SeveralRootsWithBursts)
{
    Click({100, 100}, left);
    Click({1180, 90}, left);
    // One burst: the press latches the root; the motion and release after it change nothing.
    std::vector<uint32_t> before = session->Capture();
    // The root stays at the press, (640, 600), although the release comes at (840, 500).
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

TEST_F(ViewerBesideRenderer, RemovingEveryRootReturnsToBlack)
{
    Click({300, 300}, left);
    Click({700, 500}, left);
    EXPECT_TRUE(Shows({{300, 300}, {700, 500}}));
    // A right click takes away the newest root wherever it lands: here (700, 500) goes.
    Click({10, 10}, right);
    EXPECT_TRUE(Shows({{300, 300}}));
    Click({10, 10}, right);
    EXPECT_TRUE(BecomesBlack(10000));
    EXPECT_EQ(Close(), 0);
}

TEST_F(ViewerBesideRenderer, RightClickWithoutRootsDoesNothing)
{
    // Passing false skips the wait for a change, which would fail after 30 s.
    Click({640, 360}, right, false);
    // A timeout of 0 still captures the window once.
    EXPECT_TRUE(BecomesBlack(0));
    Click({640, 360}, left);
    EXPECT_TRUE(Shows({{640, 360}}));
    EXPECT_EQ(Close(), 0);
}

TEST_F(ViewerBesideRenderer, ClosingWhilePassesArePendingEndsCleanly)
{
    for (int i = 0; i < 6; ++i)
        Click({150 + 180 * i, 200 + 60 * i}, left);
    // The session's own click returns without waiting for the picture to settle, so the close
    // follows it directly.
    session->Click(640, 100, left);
    session->Flush();
    EXPECT_EQ(Close(), 0);
}

} // namespace
