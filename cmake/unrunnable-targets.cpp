#include <hwy/targets.h>

#include <cstdio>

// The targets Highway would compile that this CPU cannot run, as a mask for HWY_DISABLED_TARGETS.
int main()
{
    std::printf("%lld", static_cast<long long>(HWY_TARGETS & ~hwy::SupportedTargets()));
}
