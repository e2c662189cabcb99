#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// A start of the viewer that a checked SDL call ends: the environment that makes it fail, and the
// start of the one line it must print. Each program instantiates StartupFailure with its cases.
struct StartupFailureCase {
    std::string name;
    std::vector<std::string> env;
    const char* prefix;
};

inline void PrintTo(const StartupFailureCase& c, std::ostream* out)
{
    *out << c.name;
}

inline std::string StartupFailureName(const ::testing::TestParamInfo<StartupFailureCase>& info)
{
    return info.param.name;
}

class StartupFailure : public ::testing::TestWithParam<StartupFailureCase> {};
