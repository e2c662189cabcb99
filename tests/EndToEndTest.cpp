#include "tests/Process.h"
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
        window = x.FindWindow("Zerolume", 20000);
        ASSERT_NE(window, 0u) << "no window titled Zerolume";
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
    EXPECT_TRUE(BecomesBlack(10000));
    x.RequestClose(window);
    EXPECT_EQ(Finish(), 0);
}

TEST_F(Viewer, SigtermEndsWithStatusZero)
{
    Start();
    EXPECT_TRUE(BecomesBlack(10000));
    kill(child.pid, SIGTERM);
    EXPECT_EQ(Finish(), 0);
}

} // namespace
