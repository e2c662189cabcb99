#include "tests/Process.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

struct FailureCase {
    std::string name;
    std::vector<std::string> env;
    const char* prefix;
};

void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.name;
}

// One test per case, so that a platform without one of them can leave it out by name.
class Failure : public ::testing::TestWithParam<FailureCase> {};

// A failed SDL call prints exactly one line naming the operation, and the status is 1.
TEST_P(Failure, OneLineAndStatusOne)
{
    const FailureCase& c = GetParam();
    Outcome o = RunViewer({"--junk", "-x", "ünïcode"}, c.env, 20000);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out.rfind(c.prefix, 0), 0u) << o.out;
    ASSERT_FALSE(o.out.empty());
    EXPECT_EQ(o.out.find('\n'), o.out.size() - 1) << "exactly one line: " << o.out;
    EXPECT_GT(o.out.size(), std::string(c.prefix).size() + 1) << "SDL's error text follows";
}

INSTANTIATE_TEST_SUITE_P(
    FatalSdlError, Failure,
    ::testing::Values(
        FailureCase{"NoSuchVideoDriver", {"SDL_VIDEODRIVER=no-such-driver"}, "Error in CSDL::Init : "},
        FailureCase{"NoAcceleratedRenderer", {"SDL_VIDEODRIVER=dummy"}, "Error in CSDL::CreateRenderer : "},
        // SDL would fall back to drawing into memory that no one sees.
        FailureCase{"NoDisplayAtAll", {}, "Error in CSDL::Init : No display found."}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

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
