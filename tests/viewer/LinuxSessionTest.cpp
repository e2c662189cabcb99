#include "tests/viewer/StartupFailure.h"
#include "tests/viewer/ViewerFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <unistd.h>

// What the viewer does in a Linux session beyond its window: a signal, a display that goes away, no
// display at all, and a driver that shows nothing named on purpose. A Windows viewer has none of these.

namespace {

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

INSTANTIATE_TEST_SUITE_P(FatalSdlError, StartupFailure,
                         // SDL would fall back to drawing into memory that no one sees.
                         ::testing::Values(StartupFailureCase{
                             "NoDisplayAtAll", {}, "Error in CSDL::Init : No display found."}),
                         StartupFailureName);

// A driver that shows nothing is still used when the user names it: the viewer runs, silent, until
// it is stopped.
TEST(FatalSdlError, OffscreenDriverNamedOnPurposeIsUsed)
{
    Child child = SpawnViewer({}, {"SDL_VIDEODRIVER=offscreen"});
    EXPECT_EQ(Wait(child, 3000), -1) << "the viewer ended instead of running";
    EXPECT_EQ(ReadAll(child.out), "");
    close(child.out);
}

} // namespace
