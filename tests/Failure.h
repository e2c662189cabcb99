#pragma once

#include "tests/Process.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// A start of the viewer that a checked SDL call ends: the environment that makes it fail, and the
// start of the one line it must print.
struct FailureCase {
    std::string name;
    std::vector<std::string> env;
    const char* prefix;
};

inline void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.name;
}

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

inline std::string FailureName(const ::testing::TestParamInfo<FailureCase>& info)
{
    return info.param.name;
}
