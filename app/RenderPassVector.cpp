// RenderPass in the vector unit, compiled for every target that Highway offers and chosen at run
// time. Each lane follows one pixel through exactly the operations of RenderPassScalar, in the same
// order and with no fused multiply-add, so every pixel comes out identical. A lane whose pixel is
// finished takes the next one at once, rather than waiting for the slowest pixel in the vector.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "app/RenderPassVector.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/aligned_allocator.h>
#include <hwy/highway.h>

#include "app/Geometry.h"
#include "app/Renderer.h"
#include "display/CScreen.h"
#include "math/CPolynomial.h"

#include <cmath>

HWY_BEFORE_NAMESPACE();
namespace zerolume {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

const char* Target()
{
    return hwy::TargetName(HWY_TARGET);
}

#if HWY_TARGET == HWY_SCALAR || HWY_TARGET == HWY_EMU128

// Without a vector unit the lanes would only add bookkeeping.
void Render(int32_t x0, int32_t y0, const std::vector<CColor>& palette)
{
    RenderPassScalar(x0, y0, palette);
}

#else

using D = hn::ScalableTag<double>;
using V = hn::Vec<D>;

// sum + power * c, as CComplex computes it, with c already in every lane.
HWY_INLINE void AddProduct(V& sumRe, V& sumIm, hn::VecArg<V> pRe, hn::VecArg<V> pIm, hn::VecArg<V> cRe,
                           hn::VecArg<V> cIm)
{
    sumRe = hn::Add(sumRe, hn::Sub(hn::Mul(pRe, cRe), hn::Mul(pIm, cIm)));
    sumIm = hn::Add(sumIm, hn::Add(hn::Mul(pIm, cRe), hn::Mul(pRe, cIm)));
}

// a * b, as CComplex computes it.
HWY_INLINE void Multiply(V& aRe, V& aIm, V bRe, V bIm)
{
    V re = hn::Sub(hn::Mul(aRe, bRe), hn::Mul(aIm, bIm));
    aIm = hn::Add(hn::Mul(aIm, bRe), hn::Mul(aRe, bIm));
    aRe = re;
}

// z - v / d, as CComplex computes it.
HWY_INLINE void SubtractQuotient(V& zRe, V& zIm, V vRe, V vIm, V dRe, V dIm)
{
    V n = hn::Add(hn::Mul(dRe, dRe), hn::Mul(dIm, dIm));
    zRe = hn::Sub(zRe, hn::Div(hn::Add(hn::Mul(vRe, dRe), hn::Mul(vIm, dIm)), n));
    zIm = hn::Sub(zIm, hn::Div(hn::Sub(hn::Mul(vIm, dRe), hn::Mul(vRe, dIm)), n));
}

// Writes c with each part in every lane, and returns where the next one goes.
double* Put(D d, CComplex c, double* out)
{
    const size_t n = hn::Lanes(d);
    hn::Store(hn::Set(d, c.re), d, out);
    hn::Store(hn::Set(d, c.im), d, out + n);
    return out + 2 * n;
}

// The coefficients of P and P' from the constant term up, each part already in every lane. The
// first terms of both sums, (0, 0) + (1, 0) c, are the same at every pixel, so the table starts with
// them; then, for each further power of z below the highest, P's coefficient and P''s, and last P's
// leading one. Read from memory at each use, they leave the sixteen registers of AVX2 to the two
// groups' powers and sums (a sum moved out to memory would lengthen the chain of additions that
// sets the pace).
hwy::AlignedFreeUniquePtr<double[]> Coefficients(D d)
{
    const std::vector<CComplex>& p = poly.coefficients;
    const std::vector<CComplex>& dp = dpoly.coefficients; // one shorter than p, as its derivative
    const size_t n = hn::Lanes(d);
    hwy::AlignedFreeUniquePtr<double[]> table = hwy::AllocateAligned<double>(2 * n * (p.size() + dp.size() + 2) + 1);
    const CComplex zero(0, 0), one(1, 0);
    double* out = Put(d, p.empty() ? zero : zero + one * p.back(), table.get());
    out = Put(d, dp.empty() ? zero : zero + one * dp.back(), out);
    for (size_t j = 1; j < dp.size(); ++j) {
        out = Put(d, p[p.size() - 1 - j], out);
        out = Put(d, dp[dp.size() - 1 - j], out);
    }
    if (!dp.empty())
        Put(d, p.front(), out);
    return table;
}

// One Newton step, z = z - P(z) / P'(z), for two groups of lanes. Two independent groups keep the
// vector unit busy while each waits for its own chain of powers; both sums of powers of a group
// share its powers of z, and both groups share each coefficient.
HWY_INLINE void NewtonStep(const double* c, V& zRe0, V& zIm0, V& zRe1, V& zIm1)
{
    const D d;
    const size_t n = hn::Lanes(d), powers = dpoly.coefficients.size();
    V vRe0 = hn::Load(d, c), vIm0 = hn::Load(d, c + n), vRe1 = vRe0, vIm1 = vIm0;
    V dRe0 = hn::Load(d, c + 2 * n), dIm0 = hn::Load(d, c + 3 * n), dRe1 = dRe0, dIm1 = dIm0;
    if (powers > 0) {
        // z = (1, 0) z, whose multiplications by one are exact.
        const V zero = hn::Zero(d);
        V pRe0 = hn::Sub(zRe0, hn::Mul(zero, zIm0)), pIm0 = hn::Add(hn::Mul(zero, zRe0), zIm0);
        V pRe1 = hn::Sub(zRe1, hn::Mul(zero, zIm1)), pIm1 = hn::Add(hn::Mul(zero, zRe1), zIm1);
        c += 4 * n;
        for (size_t j = 1; j < powers; ++j, c += 4 * n) {
            // A group's next power straight after its own products, not after the other group's:
            // the core starts the oldest operations first, and the powers are the chain that
            // holds up everything else.
            AddProduct(vRe0, vIm0, pRe0, pIm0, hn::Load(d, c), hn::Load(d, c + n));
            AddProduct(dRe0, dIm0, pRe0, pIm0, hn::Load(d, c + 2 * n), hn::Load(d, c + 3 * n));
            Multiply(pRe0, pIm0, zRe0, zIm0);
            AddProduct(vRe1, vIm1, pRe1, pIm1, hn::Load(d, c), hn::Load(d, c + n));
            AddProduct(dRe1, dIm1, pRe1, pIm1, hn::Load(d, c + 2 * n), hn::Load(d, c + 3 * n));
            Multiply(pRe1, pIm1, zRe1, zIm1);
        }
        // P's leading coefficient: no power of z after it.
        AddProduct(vRe0, vIm0, pRe0, pIm0, hn::Load(d, c), hn::Load(d, c + n));
        AddProduct(vRe1, vIm1, pRe1, pIm1, hn::Load(d, c), hn::Load(d, c + n));
    }
    SubtractQuotient(zRe0, zIm0, vRe0, vIm0, dRe0, dIm0);
    SubtractQuotient(zRe1, zIm1, vRe1, vIm1, dRe1, dIm1);
}

// The roots, each part already in every lane.
hwy::AlignedFreeUniquePtr<double[]> Roots(D d)
{
    hwy::AlignedFreeUniquePtr<double[]> table = hwy::AllocateAligned<double>(2 * hn::Lanes(d) * poly.roots.size() + 1);
    double* out = table.get();
    for (CComplex r : poly.roots)
        out = Put(d, r, out);
    return table;
}

// Per lane, whether some root lies within the tolerance of z, for both groups. The smallest
// squared distance decides, and the lanes that have one find which root it is afterwards: a pixel
// meets a root once, but every step tests them all.
HWY_INLINE void Near(const double* roots, V zRe0, V zIm0, V zRe1, V zIm1, hn::Mask<D>& near0, hn::Mask<D>& near1)
{
    const D d;
    const size_t n = hn::Lanes(d);
    V closest0 = hn::Inf(d), closest1 = closest0;
    for (size_t i = 0; i < poly.roots.size(); ++i, roots += 2 * n) {
        V re0 = hn::Sub(zRe0, hn::Load(d, roots)), im0 = hn::Sub(zIm0, hn::Load(d, roots + n));
        V re1 = hn::Sub(zRe1, hn::Load(d, roots)), im1 = hn::Sub(zIm1, hn::Load(d, roots + n));
        closest0 = hn::Min(closest0, hn::Add(hn::Mul(re0, re0), hn::Mul(im0, im0)));
        closest1 = hn::Min(closest1, hn::Add(hn::Mul(re1, re1), hn::Mul(im1, im1)));
    }
    near0 = hn::Lt(closest0, hn::Set(d, tolerance));
    near1 = hn::Lt(closest1, hn::Set(d, tolerance));
}

// The roots again, a vector of real parts and one of imaginary parts for each `lanes` of them, the
// last filled up with infinities, which are never within the tolerance.
hwy::AlignedFreeUniquePtr<double[]> RootList(D d)
{
    const size_t n = hn::Lanes(d), m = poly.roots.size(), chunks = (m + n - 1) / n;
    hwy::AlignedFreeUniquePtr<double[]> table = hwy::AllocateAligned<double>(2 * n * chunks + 1);
    for (size_t c = 0; c < chunks; ++c)
        for (size_t i = 0; i < n; ++i) {
            size_t r = c * n + i;
            table[2 * n * c + i] = r < m ? poly.roots[r].re : HUGE_VAL;
            table[2 * n * c + n + i] = r < m ? poly.roots[r].im : HUGE_VAL;
        }
    return table;
}

// The first root within the tolerance of z, or none, tested as RenderPassScalar tests it: the
// squared norm of z - root, several roots at a time, and the lowest number among those within the
// tolerance, with no branch to guess wrong.
HWY_INLINE size_t First(const double* list, double re, double im)
{
    const D d;
    const size_t n = hn::Lanes(d), m = poly.roots.size();
    const V zRe = hn::Set(d, re), zIm = hn::Set(d, im), limit = hn::Set(d, tolerance), step = hn::Set(d, double(n));
    V number = hn::Iota(d, 0.0), first = hn::Set(d, double(m));
    for (size_t c = 0; c < m; c += n, list += 2 * n, number = hn::Add(number, step)) {
        V dRe = hn::Sub(zRe, hn::Load(d, list)), dIm = hn::Sub(zIm, hn::Load(d, list + n));
        auto near = hn::Lt(hn::Add(hn::Mul(dRe, dRe), hn::Mul(dIm, dIm)), limit);
        first = hn::Min(first, hn::IfThenElse(near, number, first));
    }
    return size_t(hn::GetLane(hn::MinOfLanes(d, first)));
}

// One bit per lane, lane 0 lowest. StoreMaskBits writes lane 0 into bit 0 of the first byte, so the
// word is put together byte by byte, the same on either byte order: the bytes it wrote, as many as
// it says (a number known at compile time where vectors have a fixed width).
HWY_INLINE uint64_t Bits(hn::Mask<D> mask)
{
    uint8_t bytes[8] = {};
    uint64_t bits = 0;
    for (size_t i = hn::StoreMaskBits(D(), mask, bytes); i-- > 0;)
        bits = bits << 8 | bytes[i];
    return bits;
}

void Render(int32_t x0, int32_t y0, const std::vector<CColor>& palette)
{
    const D d;
    const size_t lanes = hn::Lanes(d), all = 2 * lanes;
    const size_t none = poly.roots.size();

    // Each lane's pixel (an index into the pass, or -1 once the pass has run out), and the pixel it
    // takes when that one is finished, with its starting point, chosen when the lane took its last
    // one: a new pixel then enters the vectors straight from memory, and the scalar work on the
    // finished one proceeds beside the next step. Lanes 0 to lanes - 1 form the first group, the
    // rest the second.
    const size_t room = 2 * HWY_MAX_BYTES / sizeof(double);
    // SVE's widest vectors, 2048 bits, hold 32 doubles: both groups still fit the 64 done bits.
    static_assert(room <= 64, "a done bit for every lane");
    HWY_ALIGN double zRe[room], zIm[room], steps[room], nextRe[room], nextIm[room];
    int pixel[room], nextPixel[room];
    int next = 0, busy = 0;
    auto prepare = [&](size_t lane) {
        nextPixel[lane] = next < passPixels ? next++ : -1;
        CPixel p = PassPixel(x0, y0, nextPixel[lane] < 0 ? 0 : nextPixel[lane]);
        CComplex z = PlanePoint(p.x, p.y);
        nextRe[lane] = z.re;
        nextIm[lane] = z.im;
    };
    auto take = [&](size_t lane) {
        pixel[lane] = nextPixel[lane];
        busy += pixel[lane] >= 0;
        prepare(lane);
    };
    for (size_t lane = 0; lane < all; ++lane)
        prepare(lane);
    V re0 = hn::Load(d, nextRe), im0 = hn::Load(d, nextIm), k0 = hn::Zero(d);
    V re1 = hn::Load(d, nextRe + lanes), im1 = hn::Load(d, nextIm + lanes), k1 = k0;
    for (size_t lane = 0; lane < all; ++lane)
        take(lane);
    // Every shade of every root, once per pass: Shade takes a logarithm, and a pass meets each pair
    // of root and step count many times.
    std::vector<CColor> shaded(none * (maxSteps + 1));
    for (size_t root = 0; root < none; ++root)
        for (int k = 1; k <= maxSteps; ++k)
            shaded[root * (maxSteps + 1) + size_t(k)] = Shade(palette[root], k);

    const hwy::AlignedFreeUniquePtr<double[]> coefficients = Coefficients(d);
    const hwy::AlignedFreeUniquePtr<double[]> roots = Roots(d);
    const hwy::AlignedFreeUniquePtr<double[]> list = RootList(d);
    const V one = hn::Set(d, 1.0), last = hn::Set(d, double(maxSteps));
    // The lanes that finished in the last step are written out one step later, between this step's
    // Newton update and its test against the roots: the branch then depends on nothing still being
    // computed, a wrong guess about it costs little, and their work fills the wait for the step's
    // divisions instead of queueing behind the next step's products (which the core, oldest first,
    // would start before it).
    uint64_t finished = 0;
    while (busy > 0) {
        k0 = hn::Add(k0, one);
        k1 = hn::Add(k1, one);
        NewtonStep(coefficients.get(), re0, im0, re1, im1);
        for (; finished; finished &= finished - 1) {
            size_t lane = size_t(hwy::Num0BitsBelowLS1Bit_Nonzero64(finished));
            if (pixel[lane] >= 0) {
                size_t hit = First(list.get(), zRe[lane], zIm[lane]);
                CColor colour = hit < none ? shaded[hit * (maxSteps + 1) + size_t(steps[lane])] : palette[none];
                CPixel p = PassPixel(x0, y0, pixel[lane]);
                screen.SetPixel(p.x, p.y, colour);
                --busy;
            }
            take(lane);
        }

        hn::Mask<D> near0, near1;
        Near(roots.get(), re0, im0, re1, im1, near0, near1);
        auto done0 = hn::Or(near0, hn::Ge(k0, last));
        auto done1 = hn::Or(near1, hn::Ge(k1, last));

        // Keep where every lane ended, and start the finished ones on their next pixels.
        hn::Store(re0, d, zRe);
        hn::Store(im0, d, zIm);
        hn::Store(k0, d, steps);
        hn::Store(re1, d, zRe + lanes);
        hn::Store(im1, d, zIm + lanes);
        hn::Store(k1, d, steps + lanes);
        re0 = hn::IfThenElse(done0, hn::Load(d, nextRe), re0);
        im0 = hn::IfThenElse(done0, hn::Load(d, nextIm), im0);
        k0 = hn::IfThenZeroElse(done0, k0);
        re1 = hn::IfThenElse(done1, hn::Load(d, nextRe + lanes), re1);
        im1 = hn::IfThenElse(done1, hn::Load(d, nextIm + lanes), im1);
        k1 = hn::IfThenZeroElse(done1, k1);
        finished = Bits(done0) | Bits(done1) << lanes;
    }
}

#endif

} // namespace HWY_NAMESPACE
} // namespace zerolume
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace zerolume {
HWY_EXPORT(Render);
HWY_EXPORT(Target);
} // namespace zerolume

// The plain names, found through the namespace: where Highway compiles a single target, the macro
// turns a qualified name into a namespace that does not exist.
void RenderPass(int32_t x0, int32_t y0, const std::vector<CColor>& palette)
{
    using namespace zerolume;
    HWY_DYNAMIC_DISPATCH(Render)(x0, y0, palette);
}

const char* RenderPassTarget()
{
    using namespace zerolume;
    return HWY_DYNAMIC_DISPATCH(Target)();
}
#endif
