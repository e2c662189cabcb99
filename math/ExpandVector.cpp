// CPolynomial::Expand in the vector unit, compiled for every target that Highway offers and chosen
// at run time. The subsets are those of ExpandDepthFirst: each product is its parent's times one more
// negated root, rounded as CComplex rounds, and each coefficient adds its products in lexicographic
// order. What changes is the schedule.
//
// Words, each used in one sense only:
//   lane       one complex number of a vector: four in a vector of 512 bits, two in one of 256, else
//              one
//   tail       the last k roots, k = min(8, the roots but the lane roots); its schedule is fixed at
//              compile time
//   lane roots the roots just before the tail: two with four lanes, one with two, none with one
//   front      the roots before the lane roots and the tail
//   suffix     a subset of the tail; the 2^k suffixes are numbered in lexicographic order, 0 the empty
//              one
//   prefix     a subset of the roots before the tail: every subset is a prefix followed by a suffix
//   block      one prefix's products with each suffix
//   group      the prefixes computed at once, one per lane: for a subset X of the front (the group's
//              front subset), X with each subset of the lane roots, in post-order; with two lanes X
//              with the lane root in the first lane and X in the second, X alone with one lane
//   step       one addition of the last group's products and, every `lanes` steps, one product of
//              the current group
//
// Coefficient c receives the products of size c block by block, the prefixes in post-order (children
// before their parent), and within a block in the order of the suffixes. X's subsets with lane roots
// are X's last descendants, so a group's prefixes are neighbours in that order, and their blocks take
// the same factors in the same order: one vector computes them all.
//
// For example, with roots a b c d e in two lanes, if the longest tail were 2: d e are the tail, c the
// lane root, a b the front. The suffixes are {}, d, de, e, and the groups, in post-order, (abc, ab),
// (ac, a), (bc, b), (c, {}). Coefficient 3 meets the blocks abc, ab, ac, a, bc, b, c and takes from
// them abc; abd abe; acd ace; ade; bcd bce; bde; cde: the lexicographic order.
//
// Each group's products go to a buffer and are added while the next group's are made, a software
// pipeline: the prologue makes the first group's products, the steady state makes a group's products
// while it adds the last group's, and the epilogue adds the last group's. Each sum is one chain of
// additions, so the sums take turns in proportion to their number of products.

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "math/ExpandVector.cpp"
#include <hwy/foreach_target.h> // IWYU pragma: keep
#include <hwy/aligned_allocator.h>
#include <hwy/highway.h>

#include "math/CPolynomial.h"

#include <cstdint>
#include <utility>
#include <vector>

HWY_BEFORE_NAMESPACE();
namespace zerolume {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Without a vector unit of fixed width the lanes would only add bookkeeping. WebAssembly's 128-bit
// vectors hold one complex number, as the depth-first walk's own pairs do, which the compiler then
// keeps in them: with one lane, the schedule is the slower of the two in node.
#if HWY_TARGET == HWY_SCALAR || HWY_TARGET == HWY_EMU128 || HWY_HAVE_SCALABLE || HWY_TARGET == HWY_SVE_256 ||          \
    HWY_TARGET == HWY_SVE2_128 || HWY_TARGET == HWY_WASM

void Expand(CPolynomial& p)
{
    p.ExpandDepthFirst();
}

#else

// Up to four complex numbers per vector. The sums take one addition of one complex number per
// product whatever the width, for a vector's lanes feed the same coefficients in turn; a wider vector
// halves the rest, the products.
using D = hn::CappedTag<double, 8>;
using V = hn::Vec<D>;
using D2 = hn::CappedTag<double, 2>; // one complex number
using V2 = hn::Vec<D2>;
constexpr size_t lanes = HWY_MAX_BYTES >= 64 ? 4 : HWY_MAX_BYTES >= 32 ? 2 : 1;
constexpr size_t width = 2 * lanes; // doubles per vector
constexpr int laneRoots = lanes == 4 ? 2 : lanes == 2 ? 1 : 0;

// The lane roots in a lane's prefix: lane roots L1 L2 in lanes L1L2, L1, L2, none (post-order), the
// lane's bits from the highest saying which of them it lacks.
constexpr int Extra(int lane)
{
    return laneRoots - __builtin_popcount(unsigned(lane));
}

// The longest tail: 2^8 products per block, buffers of a few kilobytes.
const int longestTail = 8;

// a * b for a complex number a in each lane and a negated root b, given as (b.re, b.re) and
// (-b.im, b.im) in every lane: x + y * -z is x - y * z in IEEE arithmetic, so each lane rounds
// exactly as CComplex's (a.re b.re - a.im b.im, a.im b.re + a.re b.im).
HWY_INLINE V Times(D d, hn::VecArg<V> a, hn::VecArg<V> re, hn::VecArg<V> im)
{
    return hn::Add(hn::Mul(a, re), hn::Mul(hn::Reverse2(d, a), im));
}

// The schedule for a tail of k roots, fixed at compile time.
template <int k>
struct CPlan {
    static const int suffixes = 1 << k;
    static const int coefficients = k + laneRoots + 1; // the sums one group touches
    struct CProduct {
        int suffix, parent, root; // suffix = parent with the tail root `root` added
    };
    struct CAddition {
        int suffix, lane, coefficient; // coefficient relative to the size of the group's front subset
    };
    int size[suffixes] = {};
    int parent[suffixes] = {};
    int root[suffixes] = {};
    CProduct products[suffixes > 1 ? suffixes - 1 : 1] = {}; // by root, so that each root's factor is loaded once
    CAddition additions[suffixes * lanes] = {};              // each sum's in its order, the sums spread evenly

    constexpr int Number(int suffix, int suffixSize, int first)
    {
        size[suffix] = suffixSize;
        int next = suffix + 1;
        for (int j = first; j < k; ++j) {
            parent[next] = suffix;
            root[next] = j;
            next = Number(next, suffixSize + 1, j + 1);
        }
        return next;
    }

    constexpr CPlan()
    {
        Number(0, 0, 0);
        int n = 0;
        for (int r = 0; r < k; ++r)
            for (int suffix = 1; suffix < suffixes; ++suffix)
                if (root[suffix] == r)
                    products[n++] = {suffix, parent[suffix], root[suffix]};
        // Coefficient c takes the first lane's products with suffixes of size c - laneRoots, then the
        // second lane's of size c. Each sum's additions form one chain, so they are spread evenly over
        // the steps: the next addition is that of the sum furthest behind its share.
        int count[coefficients] = {};
        for (int suffix = 0; suffix < suffixes; ++suffix)
            for (int lane = 0; lane < int(lanes); ++lane)
                ++count[size[suffix] + Extra(lane)];
        int taken[coefficients] = {};
        for (int added = 0; added < suffixes * int(lanes); ++added) {
            int c = -1;
            for (int i = 0; i < coefficients; ++i)
                if (taken[i] < count[i] && (c < 0 || (2 * taken[i] + 1) * count[c] < (2 * taken[c] + 1) * count[i]))
                    c = i;
            int seen = 0;
            for (int lane = 0; lane < int(lanes); ++lane) {
                int want = c - Extra(lane);
                for (int suffix = 0; suffix < suffixes; ++suffix)
                    if (size[suffix] == want && seen++ == taken[c]) {
                        additions[added] = {suffix, lane, c};
                        lane = int(lanes);
                        break;
                    }
            }
            ++taken[c];
        }
    }
};

template <int k>
struct CSchedule {
    static constexpr CPlan<k> plan{};
};

// The stages of the software pipeline. In the steady state a group's products are made while the
// last group's are added, so that the multiplications fill the time the sums wait for one another;
// the prologue only makes the first group's products, and the epilogue only adds the last group's.
enum class Stage { prologue, steadyState, epilogue };

// What the steps of a group work on. The products are read through `parents`, the same buffer as
// `next` but not known to be: the compiler then reloads a parent from memory rather than keep it in a
// register and spill it to the stack beside the copy in the buffer.
struct CWork {
    const double* factors;
    double* next;
    const double* parents;
    const double* last;
    V2* sum;
    V re, im; // the factor of the products' current root
};

// One step: an addition of the last group and, every `lanes` steps, a product of the current one.
template <int k, Stage stage, size_t at>
HWY_INLINE void Step(D d, CWork& w)
{
    constexpr const CPlan<k>& plan = CSchedule<k>::plan;
    if constexpr (stage != Stage::prologue) {
        constexpr auto a = plan.additions[at];
        w.sum[a.coefficient] = hn::Add(w.sum[a.coefficient], hn::LoadU(D2(), w.last + width * a.suffix + 2 * a.lane));
    }
    if constexpr (stage != Stage::epilogue && at % lanes == 0 && at / lanes < CPlan<k>::suffixes - 1) {
        constexpr auto p = plan.products[at / lanes];
        if constexpr (at == 0 || plan.products[at / lanes - 1].root != p.root) {
            w.re = hn::Load(d, w.factors + 2 * width * p.root);
            w.im = hn::Load(d, w.factors + 2 * width * p.root + width);
        }
        hn::Store(Times(d, hn::Load(d, w.parents + width * p.parent), w.re, w.im), d, w.next + width * p.suffix);
    }
}

// The steps in chunks of 64, since compilers limit the length of a fold.
const size_t chunk = 64;

template <int k, Stage stage, size_t first, size_t... at>
HWY_INLINE void Chunk(D d, CWork& w, std::index_sequence<at...>)
{
    (Step<k, stage, first + at>(d, w), ...);
}

template <int k, Stage stage, size_t... chunks>
HWY_INLINE void Steps(D d, CWork& w, std::index_sequence<chunks...>)
{
    constexpr size_t length = CPlan<k>::suffixes * lanes;
    (Chunk<k, stage, chunks * chunk>(d, w, std::make_index_sequence<HWY_MIN(chunk, length - chunks * chunk)>()), ...);
}

// The groups in post-order of their front subsets, and for each group its blocks.
template <int k>
class CBlocks {
public:
    CBlocks(const std::vector<CComplex>& roots, std::vector<double>& sums)
        : roots(roots), sums(sums), front(int(roots.size()) - k - laneRoots),
          factors(hwy::AllocateAligned<double>(2 * width * k + 1)),
          buffers(hwy::AllocateAligned<double>(2 * (width << k)))
    {
        const size_t n = width;
        for (int j = 0; j < k; ++j) {
            CComplex r = roots[size_t(front + laneRoots + j)];
            for (size_t i = 0; i < n; i += 2) {
                factors[2 * n * size_t(j) + i] = -r.re;
                factors[2 * n * size_t(j) + i + 1] = -r.re;
                factors[2 * n * size_t(j) + n + i] = r.im;
                factors[2 * n * size_t(j) + n + i + 1] = -r.im;
            }
        }
    }

    void Run()
    {
        Walk(CComplex(1, 0), 0, 0);
        Group<Stage::epilogue>();
    }

private:
    const std::vector<CComplex>& roots;
    std::vector<double>& sums; // (re, im) of each coefficient
    const int front;           // the number of front roots
    // Per tail root b, (b.re, b.re) and (-b.im, b.im) in every lane.
    hwy::AlignedFreeUniquePtr<double[]> factors;
    hwy::AlignedFreeUniquePtr<double[]> buffers; // two, used in turn
    double* next = buffers.get();                // the current group's products
    double* last = buffers.get() + (width << k); // the last group's
    int lastSize = -1;                           // size of the last group's front subset, -1 before the first group

    // Post-order over the front subsets: each subset's children first, then the subset's own group.
    void Walk(CComplex product, int size, int first)
    {
        for (int j = first; j < front; ++j)
            Walk(product * -roots[size_t(j)], size + 1, j + 1);
        for (int lane = 0; lane < int(lanes); ++lane) {
            CComplex prefix = product;
            for (int i = 0; i < laneRoots; ++i)
                if (!(lane >> (laneRoots - 1 - i) & 1))
                    prefix = prefix * -roots[size_t(front + i)];
            next[2 * lane] = prefix.re;
            next[2 * lane + 1] = prefix.im;
        }
        if (lastSize < 0)
            Group<Stage::prologue>();
        else if constexpr (k == longestTail) // a shorter tail leaves no front, so one group
            Group<Stage::steadyState>();
        lastSize = size;
        std::swap(next, last);
    }

    template <Stage stage>
    void Group()
    {
        const D2 d2;
        const int count = CPlan<k>::coefficients;
        V2 sum[count];
        double* first = sums.data() + 2 * size_t(lastSize < 0 ? 0 : lastSize);
        if (stage != Stage::prologue)
            for (int i = 0; i < count; ++i)
                sum[i] = hn::LoadU(d2, first + 2 * i);
        constexpr size_t chunks = (CPlan<k>::suffixes * lanes + chunk - 1) / chunk;
        const D d;
        CWork w{factors.get(), next, next, last, sum, hn::Zero(d), hn::Zero(d)};
        asm("" : "+r"(w.parents));
        Steps<k, stage>(d, w, std::make_index_sequence<chunks>());
        if (stage != Stage::prologue)
            for (int i = 0; i < count; ++i)
                hn::StoreU(sum[i], d2, first + 2 * i);
    }
};

void Expand(CPolynomial& p)
{
    std::vector<double> sums(2 * p.coefficients.size() + 2, 0.0);
    size_t m = p.roots.size();
    if (m > 0 && m < size_t(laneRoots)) { // too few roots for the lanes
        p.ExpandDepthFirst();
        return;
    }
    if (m == 0) {
        sums[0] = 1;
    } else {
        size_t k = m - size_t(laneRoots) < size_t(longestTail) ? m - size_t(laneRoots) : size_t(longestTail);
        switch (k) {
        case 0: CBlocks<0>(p.roots, sums).Run(); break;
        case 1: CBlocks<1>(p.roots, sums).Run(); break;
        case 2: CBlocks<2>(p.roots, sums).Run(); break;
        case 3: CBlocks<3>(p.roots, sums).Run(); break;
        case 4: CBlocks<4>(p.roots, sums).Run(); break;
        case 5: CBlocks<5>(p.roots, sums).Run(); break;
        case 6: CBlocks<6>(p.roots, sums).Run(); break;
        case 7: CBlocks<7>(p.roots, sums).Run(); break;
        default: CBlocks<8>(p.roots, sums).Run(); break;
        }
    }
    for (size_t i = 0; i < p.coefficients.size(); ++i)
        p.coefficients[i] = CComplex(sums[2 * i], sums[2 * i + 1]);
}

#endif

} // namespace HWY_NAMESPACE
} // namespace zerolume
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace zerolume {
HWY_EXPORT(Expand);
} // namespace zerolume

// The plain name, found through the namespace: where Highway compiles a single target, the macro
// turns a qualified name into a namespace that does not exist.
void CPolynomial::Expand()
{
    using namespace zerolume;
    HWY_DYNAMIC_DISPATCH(Expand)(*this);
}
#endif
