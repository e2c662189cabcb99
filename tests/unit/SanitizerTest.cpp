#include <gtest/gtest.h>

#include <vector>

namespace {

// A report is only as good as its stack: without the symbolizer that the sanitizers run (Debian's
// llvm package), its frames are bare addresses. The read past the end is the test's own, in the
// child that the death test forks.
TEST(Sanitizers, NameTheFunctionAndLineOfEveryFrame)
{
    std::vector<int> values(4);
    volatile size_t end = values.size();
    EXPECT_DEATH(values.data()[end]++,
                 "heap-buffer-overflow.*#0 0x[0-9a-f]+ in [^\n]*"
                 "NameTheFunctionAndLineOfEveryFrame_Test::TestBody\\(\\) [^ ]*SanitizerTest\\.cpp:[0-9]+");
}

} // namespace
