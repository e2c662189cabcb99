#include "tests/Process.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

struct FailureCase {
    const char* name;
    std::vector<std::string> env;
    const char* prefix;
};

// A failed SDL call prints exactly one line naming the operation, and the status is 1.
TEST(FatalSdlError, OneLineAndStatusOne)
{
    const FailureCase cases[] = {
        {"no such video driver", {"SDL_VIDEODRIVER=no-such-driver"}, "Error in CSDL::Init : "},
        {"no accelerated renderer", {"SDL_VIDEODRIVER=dummy"}, "Error in CSDL::CreateRenderer : "},
        // SDL would fall back to drawing into memory that no one sees.
        {"no display at all", {}, "Error in CSDL::Init : No display found."},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome o = RunViewer({"--junk", "-x", "ünïcode"}, c.env, 20000);
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out.rfind(c.prefix, 0), 0u) << o.out;
        ASSERT_FALSE(o.out.empty());
        EXPECT_EQ(o.out.find('\n'), o.out.size() - 1) << "exactly one line: " << o.out;
        EXPECT_GT(o.out.size(), std::string(c.prefix).size() + 1) << "SDL's error text follows";
    }
}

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
