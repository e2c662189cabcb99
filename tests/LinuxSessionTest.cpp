#include "tests/Failure.h"
#include "tests/ViewerFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

// What the viewer does in a Linux session beyond its window: a signal, no display at all, and a
// driver that shows nothing named on purpose. A Windows viewer has none of these.

namespace {

TEST_F(Viewer, SigtermEndsWithStatusZero)
{
    Start();
    kill(child.pid, SIGTERM);
    EXPECT_EQ(Finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(FatalSdlError, Failure,
                         // SDL would fall back to drawing into memory that no one sees.
                         ::testing::Values(FailureCase{"NoDisplayAtAll", {}, "Error in CSDL::Init : No display found."}),
                         FailureName);

// A driver that shows nothing is still used when the user names it: the viewer runs, silent, until
// it is stopped.
TEST(FatalSdlError, OffscreenDriverNamedOnPurposeIsUsed)
{
    Child child = Spawn({viewer}, {"SDL_VIDEODRIVER=offscreen"});
    EXPECT_EQ(Wait(child, 3000), -1) << "the viewer ended instead of running";
    EXPECT_EQ(ReadAll(child.out), "");
    close(child.out);
}

} // namespace
