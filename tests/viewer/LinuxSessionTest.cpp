#include "tests/viewer/StartupFailure.h"
#include "tests/viewer/ViewerFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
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

// Nor does anything under SDL print a word of its own on standard error, libwayland's note on an
// XDG_RUNTIME_DIR that it cannot use for one: the one line on standard output is all.
TEST(FatalSdlError, NoDisplayAtAllPrintsNothingElse)
{
    TempDir runtime("zerolume-runtime-");
    for (const std::string& dir : {std::string(), runtime.path}) {
        SCOPED_TRACE("XDG_RUNTIME_DIR=" + dir);
        // The viewer's standard error is ours, for the time of its start a file; LeakSanitizer's
        // summary of the suppressions it used would be a line of its own.
        std::string errors = runtime.path + "/stderr";
        int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(file, 0);
        int saved = dup(2);
        dup2(file, 2);
        Child child = SpawnViewer({}, {"XDG_RUNTIME_DIR=" + dir, "ASAN_OPTIONS=detect_leaks=0"});
        dup2(saved, 2);
        close(saved);
        close(file);
        std::string out = ReadAll(child.out, 20000);
        close(child.out);
        EXPECT_EQ(Wait(child, 20000), 1);
        EXPECT_EQ(out.rfind("Error in CSDL::Init : No display found.", 0), 0u) << out;
        EXPECT_EQ(ReadFile(errors), "");
    }
}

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
