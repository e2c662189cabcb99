#include "tests/Process.h"
#include "tests/ViewerState.h"
#include "tests/XSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <unistd.h>

namespace {

// The viewer started in a private X server, as a user starts it.
class Viewer : public ::testing::Test {
protected:
    XSession x;
    Child child;
    XWindow window = 0;

    void Start()
    {
        child = Spawn({viewer, "--junk", "-x", "42"}, {x.DisplayVar()});
        window = x.FindWindowShowing("Zerolume", 0x000000, 20000);
        ASSERT_NE(window, 0u) << "no black window titled Zerolume";
    }
    void TearDown() override
    {
        if (child.pid > 0)
            Wait(child, 0);
        if (child.out >= 0)
            close(child.out);
    }
    // Waits for the end and returns the exit status; the viewer must have printed nothing.
    int Finish()
    {
        std::string out = ReadAll(child.out);
        int status = Wait(child, 20000);
        EXPECT_EQ(out, "");
        return status;
    }
    // Polls the window until every pixel is black, or the timeout passes.
    bool BecomesBlack(int timeoutMs)
    {
        for (int waited = 0; waited <= timeoutMs; waited += 50) {
            std::vector<uint32_t> pixels = x.Capture(window);
            if (std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p == 0; }))
                return true;
            usleep(50 * 1000);
        }
        return false;
    }
};

TEST_F(Viewer, OpensA1280x720BlackWindowAndClosesOnRequest)
{
    Start();
    int w = 0, h = 0;
    x.Size(window, w, h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    x.RequestClose(window);
    EXPECT_EQ(Finish(), 0);
}

TEST_F(Viewer, SigtermEndsWithStatusZero)
{
    Start();
    kill(child.pid, SIGTERM);
    EXPECT_EQ(Finish(), 0);
}

const unsigned left = 1, middle = 2, right = 3;

// The viewer under real pointer events, its picture compared with the renderer's own for the roots
// clicked. Each root's colour is read at its own pixel, which reaches it in one step, unshaded.
class Fractal : public Viewer {
protected:
    void SetUp() override
    {
        // The expected pictures are rendered here, into a screen on SDL's dummy driver.
        UseDummyVideo();
        screen.Init("expected", 1280, 720);
        screen.CreateBuffer();
        Start();
        // The pointer arrives before the first click, as a hand's does: SDL drops a click that
        // comes with the window's focus.
        x.Move(window, 640, 360);
        x.Flush();
        Still();
    }
    void TearDown() override
    {
        Viewer::TearDown();
        screen.Destroy();
    }

    std::vector<uint32_t> Still() { return x.Settled(window); }

    void Click(Pixel p, unsigned button)
    {
        x.Click(window, p.first, p.second, button);
        x.Flush();
        Still();
    }

    ::testing::AssertionResult Shows(const std::vector<Pixel>& roots)
    {
        size_t differ = 0;
        for (int attempt = 0; attempt < 5; ++attempt) {
            std::vector<uint32_t> shown = Still();
            std::vector<CColor> palette;
            for (Pixel r : roots)
                palette.push_back(CColor(0xFF000000 | shown[size_t(r.first + r.second * 1280)]));
            palette.push_back(CColor(0, 0, 0, 255));
            PlaceRoots(roots);
            std::vector<uint32_t> expected = RenderPicture(palette);
            differ = 0;
            for (size_t i = 0; i < expected.size(); ++i)
                differ += (expected[i] & 0xFFFFFF) != shown[i];
            if (differ == 0)
                return ::testing::AssertionSuccess();
            // Kept beside the test binary for a look at what went wrong.
            std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            for (uint32_t& p : expected)
                p &= 0xFFFFFF;
            WritePpm(name + "-shown.ppm", shown, 1280, 720);
            WritePpm(name + "-expected.ppm", expected, 1280, 720);
        }
        return ::testing::AssertionFailure() << differ << " pixels differ from the renderer's picture";
    }
};

TEST_F(Fractal, OneRootFillsTheWindow)
{
    Click({200, 150}, left);
    EXPECT_TRUE(Shows({{200, 150}}));
    x.RequestClose(window);
    EXPECT_EQ(Finish(), 0);
}

TEST_F(Fractal, TwoRoots)
{
    Click({400, 300}, left);
    Click({900, 420}, left);
    EXPECT_TRUE(Shows({{400, 300}, {900, 420}}));
    x.RequestClose(window);
    EXPECT_EQ(Finish(), 0);
}

TEST_F(Fractal, SeveralRootsWithBursts)
{
    Click({100, 100}, left);
    Click({1180, 90}, left);
    // One burst: the press latches the root; the motion and release after it change nothing.
    x.Move(window, 640, 600);
    x.Button(left, true);
    for (int i = 1; i <= 20; ++i)
        x.Move(window, 640 + 10 * i, 600 - 5 * i);
    x.Button(left, false);
    x.Flush();
    Still();
    // Another: a click and a removal, which cancel out whether or not they share a poll.
    x.Click(window, 300, 500, left);
    x.Click(window, 300, 500, right);
    x.Click(window, 10, 10, middle);
    x.Flush();
    Still();
    Click({500, 250}, left);
    Click({820, 330}, left);
    EXPECT_TRUE(Shows({{100, 100}, {1180, 90}, {640, 600}, {500, 250}, {820, 330}}));
    x.RequestClose(window);
    EXPECT_EQ(Finish(), 0);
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
    x.RequestClose(window);
    EXPECT_EQ(Finish(), 0);
}

TEST_F(Fractal, RightClickWithoutRootsDoesNothing)
{
    Click({640, 360}, right);
    EXPECT_TRUE(BecomesBlack(0));
    Click({640, 360}, left);
    EXPECT_TRUE(Shows({{640, 360}}));
    x.RequestClose(window);
    EXPECT_EQ(Finish(), 0);
}

TEST_F(Fractal, ClosingWhilePassesArePendingEndsCleanly)
{
    for (int i = 0; i < 6; ++i)
        Click({150 + 180 * i, 200 + 60 * i}, left);
    x.Click(window, 640, 100, left);
    x.Flush();
    x.RequestClose(window);
    EXPECT_EQ(Finish(), 0);
}

} // namespace
