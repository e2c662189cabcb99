#include "tests/unit/Targets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#if HWY_ARCH_ARM_A64
#include <sys/auxv.h>
#endif

namespace {

// The targets that the vector tables run on, best first, as each architecture has them. The cross
// builds show what this prints.
TEST(FastPassTargets, AsThisArchitectureHasThem)
{
    std::vector<int64_t> targets = hwy::SupportedAndGeneratedTargets();
    std::printf("vector pass targets on this CPU: %s\n", Names(targets).c_str());
    ASSERT_FALSE(targets.empty());
#if HWY_ARCH_X86_64
    // Vector targets above the last resort, the build's baseline: SSE2, x86-64's own, where Highway
    // has that target (1.2 and later), else the scalar one.
    EXPECT_GE(targets.size(), 2u);
#ifdef HWY_SSE2
    EXPECT_EQ(targets.back(), HWY_SSE2) << hwy::TargetName(targets.back());
    EXPECT_EQ(std::count_if(targets.begin(), targets.end(), IsScalar), 0);
#else
    EXPECT_TRUE(IsScalar(targets.back())) << hwy::TargetName(targets.back());
    EXPECT_EQ(std::count_if(targets.begin(), targets.end(), IsScalar), 1);
#endif
#elif HWY_ARCH_ARM_A64
    // NEON is the baseline, so there is no scalar target; SVE targets come where the CPU has SVE.
    EXPECT_EQ(targets.back(), HWY_NEON) << hwy::TargetName(targets.back());
    EXPECT_EQ(std::count_if(targets.begin(), targets.end(), IsScalar), 0);
    const bool sve = getauxval(AT_HWCAP) & HWCAP_SVE;
    EXPECT_EQ(targets.size() > 1, sve);
#elif HWY_ARCH_WASM
    // WebAssembly SIMD is the build's baseline (-msimd128), and Highway then compiles it alone.
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0], HWY_WASM) << hwy::TargetName(targets[0]);
#else
    // Highway has no vector target here: the scalar pass alone.
    EXPECT_EQ(targets.size(), 1u);
    EXPECT_TRUE(IsScalar(targets[0])) << hwy::TargetName(targets[0]);
#endif
}

} // namespace
