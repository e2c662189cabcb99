// The calibration kernel: this core's rate of vector multiplications and additions, on the Highway
// target that RenderPass runs on, chosen at run time the same way.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "bench/Peak.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/highway.h>

#include "bench/Peak.h"

HWY_BEFORE_NAMESPACE();
namespace zerolume {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Twelve independent chains of x = x * a + b, a multiplication and an addition each, no fused
// multiply-add: enough chains to keep two multipliers and two adders busy through their latency,
// in registers, with values that settle at b / (1 - a) and never turn subnormal.
double Operations(size_t rounds)
{
    const hn::ScalableTag<double> d;
    const auto a = hn::Set(d, 0.999), b = hn::Set(d, 1e-3);
    auto x0 = hn::Set(d, 1.0), x1 = hn::Set(d, 1.1), x2 = hn::Set(d, 1.2), x3 = hn::Set(d, 1.3);
    auto x4 = hn::Set(d, 1.4), x5 = hn::Set(d, 1.5), x6 = hn::Set(d, 1.6), x7 = hn::Set(d, 1.7);
    auto x8 = hn::Set(d, 1.8), x9 = hn::Set(d, 1.9), x10 = hn::Set(d, 2.0), x11 = hn::Set(d, 2.1);
    for (size_t r = 0; r < rounds; ++r) {
        x0 = hn::Add(hn::Mul(x0, a), b);
        x1 = hn::Add(hn::Mul(x1, a), b);
        x2 = hn::Add(hn::Mul(x2, a), b);
        x3 = hn::Add(hn::Mul(x3, a), b);
        x4 = hn::Add(hn::Mul(x4, a), b);
        x5 = hn::Add(hn::Mul(x5, a), b);
        x6 = hn::Add(hn::Mul(x6, a), b);
        x7 = hn::Add(hn::Mul(x7, a), b);
        x8 = hn::Add(hn::Mul(x8, a), b);
        x9 = hn::Add(hn::Mul(x9, a), b);
        x10 = hn::Add(hn::Mul(x10, a), b);
        x11 = hn::Add(hn::Mul(x11, a), b);
    }
    auto sum = hn::Add(hn::Add(hn::Add(x0, x1), hn::Add(x2, x3)), hn::Add(hn::Add(x4, x5), hn::Add(x6, x7)));
    sum = hn::Add(sum, hn::Add(hn::Add(x8, x9), hn::Add(x10, x11)));
    volatile double sink = hn::GetLane(sum);
    (void)sink;
    return double(rounds) * 12 * 2 * double(hn::Lanes(d));
}

// One chain of dependent additions of one complex number, as each coefficient's sum of the expansion
// is: its time per round is the latency of one vector addition.
double Chain(size_t rounds)
{
    const hn::CappedTag<double, 2> d;
    const auto b = hn::Set(d, 1e-9);
    auto x = hn::Set(d, 1.0);
    for (size_t r = 0; r < rounds; ++r)
        x = hn::Add(x, b);
    volatile double sink = hn::GetLane(x);
    (void)sink;
    return double(rounds);
}

} // namespace HWY_NAMESPACE
} // namespace zerolume
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace zerolume {
HWY_EXPORT(Operations);
HWY_EXPORT(Chain);
} // namespace zerolume

double PeakOperations(size_t rounds)
{
    using namespace zerolume;
    return HWY_DYNAMIC_DISPATCH(Operations)(rounds);
}

double ChainAdditions(size_t rounds)
{
    using namespace zerolume;
    return HWY_DYNAMIC_DISPATCH(Chain)(rounds);
}
#endif
