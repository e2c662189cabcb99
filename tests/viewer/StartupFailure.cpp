#include "tests/viewer/StartupFailure.h"

#include "tests/kit/Viewer.h"

// A failed SDL call prints exactly one line naming the operation, and the status is 1.
TEST_P(StartupFailure, OneLineAndStatusOne)
{
    const StartupFailureCase& c = GetParam();
    Outcome o = RunViewer({"--junk", "-x", "ünïcode"}, c.env, 20000);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out.rfind(c.prefix, 0), 0u) << o.out;
    ASSERT_FALSE(o.out.empty());
    EXPECT_EQ(o.out.find('\n'), o.out.size() - 1) << "exactly one line: " << o.out;
    EXPECT_GT(o.out.size(), std::string(c.prefix).size() + 1) << "SDL's error text follows";
}
