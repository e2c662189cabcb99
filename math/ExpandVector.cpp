// CPolynomial::Expand in the vector unit, compiled for every target that Highway offers and chosen
// at run time. The subsets are those of ExpandDepthFirst: each product is its parent's times one more
// negated root, rounded as CComplex rounds, and each coefficient adds its products in lexicographic
// order. What changes is the schedule.
//
// Words, each used in one sense only:
//   lane       one complex number of a vector: four in a vector of 512 bits, two in one of 256, else
//              one
//   tail       the last k roots, k = min(6, the roots but the lane roots); its schedule is fixed at
//              compile time
//   lane roots the four roots just before the tail
//   front      the roots before the lane roots and the tail
//   suffix     a subset of the tail; the 2^k suffixes are numbered in lexicographic order, 0 the empty
//              one
//   prefix     a subset of the roots before the tail: every subset is a prefix followed by a suffix
//   block      one prefix's products with each suffix
//   group      the 16 prefixes computed at once: for a subset X of the front (the group's front
//              subset), X with each subset of the lane roots, in post-order
//   pair       two neighbours in the group, Y with the last lane root and Y, whose blocks meet the same
//              coefficients one apart: a vector of two lanes adds to both at once
//   round      a pair's additions of the suffixes of one size s, to the sums of the coefficients
//              |Y| + s + 1 and |Y| + s; the next round takes the second of them to the first lane
//   step       one pair's addition of the last group's products, or one product vector of the
//              current group
//
// Coefficient c receives the products of size c block by block, the prefixes in post-order (children
// before their parent), and within a block in the order of the suffixes. X's subsets with lane roots
// are X's last descendants, so a group's prefixes are neighbours in that order, and their blocks take
// the same factors in the same order: vectors of lanes compute them all. A sum passes the pairs in
// turn, each pair's rounds in turn, so a round begins once every earlier pair is done with its sums.
//
// For example, with roots a b c d e, if there were two lane roots and the longest tail were 2: d e are
// the tail, b c the lane roots, a the front. The suffixes are {}, d, de, e, and the groups, in
// post-order, (abc, ab, ac, a) and (bc, b, c, {}), with the pairs (abc, ab), (ac, a), (bc, b), (c, {}).
// Coefficient 3 meets the rounds abc; abd abe; acd ace; ade; bcd bce; bde; cde: the lexicographic
// order.
//
// Each group's products go to a buffer and are added while the next group's are made, a software
// pipeline: the prologue makes the first group's products, the steady state makes a group's products
// while it adds the last group's, and the epilogue adds the last group's. Each sum is one chain of
// additions, so the pairs take turns as their rounds allow.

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

// Up to four complex numbers per vector for the products, two per vector for the sums.
using D = hn::CappedTag<double, 8>;
using V = hn::Vec<D>;
using D2 = hn::CappedTag<double, 2>; // one complex number
using V2 = hn::Vec<D2>;
using D4 = hn::CappedTag<double, 4>; // a pair's two, where a vector holds them
using V4 = hn::Vec<D4>;
constexpr size_t lanes = HWY_MAX_BYTES >= 64 ? 4 : HWY_MAX_BYTES >= 32 ? 2 : 1;
constexpr size_t width = 2 * lanes; // doubles per vector
constexpr int laneRoots = 4;
constexpr int prefixes = 1 << laneRoots; // per group
constexpr int pairs = prefixes / 2;
constexpr size_t perSuffix = prefixes / lanes; // vectors of a suffix's products

// The lane roots a prefix holds, bit i for the i-th: the prefixes are in post-order when the
// prefix's bits, from the highest, say which of the lane roots it lacks.
struct CLaneRootsHeld {
    int by[prefixes] = {};

    constexpr CLaneRootsHeld()
    {
        for (int prefix = 0; prefix < prefixes; ++prefix)
            for (int i = 0; i < laneRoots; ++i)
                if (!(prefix >> (laneRoots - 1 - i) & 1))
                    by[prefix] |= 1 << i;
    }
};

constexpr CLaneRootsHeld laneRootsHeld{};

// The number of lane roots in a prefix.
constexpr int Extra(int prefix)
{
    return __builtin_popcount(unsigned(laneRootsHeld.by[prefix]));
}

// The coefficient of a pair's second lane in its round 0: the lane roots of its Y.
constexpr int Lower(int pair)
{
    return Extra(2 * pair + 1);
}

// The longest tail: 2^6 suffixes of 16 prefixes, two buffers of 16 kilobytes.
const int longestTail = 6;

// a * b for a complex number a in each lane and a negated root b, given as (b.re, b.re) and
// (-b.im, b.im) in every lane: x + y * -z is x - y * z in IEEE arithmetic, so each lane rounds
// exactly as CComplex's (a.re b.re - a.im b.im, a.im b.re + a.re b.im).
template <class DV>
HWY_INLINE hn::Vec<DV> Times(DV d, hn::Vec<DV> a, hn::Vec<DV> re, hn::Vec<DV> im)
{
    return hn::Add(hn::Mul(a, re), hn::Mul(hn::Reverse2(d, a), im));
}

// The schedule for a tail of k roots, fixed at compile time.
template <int k>
struct CPlan {
    static const int suffixes = 1 << k;
    static const int coefficients = k + laneRoots + 1; // the sums one group touches
    static const int additions = suffixes * pairs;
    static const int multiplications = (suffixes - 1) * int(perSuffix);
    struct CProduct {
        int suffix, parent, root; // suffix = parent with the tail root `root` added
    };
    // A pair's two products of one suffix, added to the sums of coefficients c + 1 and c (relative
    // to the size of the group's front subset); `begins` and `ends` bracket the pair's round.
    struct CAddition {
        int pair, suffix, coefficient;
        bool begins, ends;
    };
    // One step: an addition of the last group's or a product vector of the current one's.
    struct CStep {
        bool adds;
        int index;
    };
    int size[suffixes] = {};
    int parent[suffixes] = {};
    int root[suffixes] = {};
    CProduct products[suffixes > 1 ? suffixes - 1 : 1] = {}; // by root, so that each root's factor is loaded once
    CAddition order[additions] = {};
    CStep steps[additions + multiplications] = {};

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

    // The rounds of pair p that touch coefficient c, as the last of them; -1 if none.
    static constexpr int LastRound(int p, int c)
    {
        int last = c - Lower(p) < k ? c - Lower(p) : k;
        return last >= 0 && last >= c - Lower(p) - 1 ? last : -1;
    }

    constexpr CPlan()
    {
        Number(0, 0, 0);
        int n = 0;
        for (int r = 0; r < k; ++r)
            for (int suffix = 1; suffix < suffixes; ++suffix)
                if (root[suffix] == r)
                    products[n++] = {suffix, parent[suffix], root[suffix]};

        // Pair p's round s adds its products with the suffixes of size s, in their order, to the
        // sums of c + 1 (first lane) and c (second lane), c = Lower(p) + s. A sum passes the
        // pairs in turn, so a round begins once every earlier pair is done with both its sums. Time
        // counts in additions, two a cycle: an addition's result is there four later, a round's sums
        // eight later (the vector is split and joined). Of the pairs whose next addition may go, the
        // one with the most left goes first.
        const int latency = 4, handover = 8;
        int round[pairs] = {}, taken[pairs] = {}, readyAt[pairs] = {}, doneAt[pairs][k + 1] = {};
        int count[k + 1] = {};
        for (int suffix = 0; suffix < suffixes; ++suffix)
            ++count[size[suffix]];
        int left[pairs] = {};
        for (int p = 0; p < pairs; ++p)
            left[p] = suffixes;
        for (int added = 0, time = 0; added < additions; ++time) {
            int best = -1;
            for (int p = 0; p < pairs; ++p) {
                if (round[p] > k || readyAt[p] > time)
                    continue;
                bool ready = true;
                int c = Lower(p) + round[p];
                for (int q = 0; q < p && taken[p] == 0; ++q)
                    for (int cc = c; cc <= c + 1; ++cc) {
                        int last = LastRound(q, cc);
                        if (last >= 0 && (round[q] <= last || doneAt[q][last] + handover > time))
                            ready = false;
                    }
                if (ready && (best < 0 || left[p] > left[best]))
                    best = p;
            }
            if (best < 0)
                continue;
            int s = round[best], seen = 0;
            for (int suffix = 0; suffix < suffixes; ++suffix)
                if (size[suffix] == s && seen++ == taken[best]) {
                    order[added++] = {best, suffix, Lower(best) + s, taken[best] == 0, taken[best] + 1 == count[s]};
                    break;
                }
            --left[best];
            readyAt[best] = time + latency;
            if (++taken[best] == count[s]) {
                doneAt[best][s] = time;
                taken[best] = 0;
                ++round[best];
                readyAt[best] = time + handover;
            }
        }

        // The products among the additions at an even rate.
        for (int step = 0, a = 0, m = 0; step < additions + multiplications; ++step)
            if (m < multiplications && (a == additions || m * additions < a * multiplications))
                steps[step] = {false, m++};
            else
                steps[step] = {true, a++};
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
    V4* pair; // each pair's sums in its round, where a vector holds two complex numbers
    V re, im; // the factor of the products' current root
};

// A pair's additions: with a vector of two complex numbers the pair's two sums go in one, taken
// from the sums at the round's beginning and given back at its end.
template <class DP, typename CAddition>
HWY_INLINE void Add(DP dp, CWork& w, const CAddition& a)
{
    const double* products = w.last + 2 * (size_t(a.suffix) * prefixes + 2 * size_t(a.pair));
    V2* sum = w.sum + a.coefficient;
    if constexpr (lanes == 1) {
        sum[1] = hn::Add(sum[1], hn::Load(D2(), products));
        sum[0] = hn::Add(sum[0], hn::Load(D2(), products + 2));
    } else {
        hn::Vec<DP>& pair = w.pair[a.pair];
        if (a.begins)
            pair = hn::Combine(dp, sum[0], sum[1]);
        pair = hn::Add(pair, hn::Load(dp, products));
        if (a.ends) {
            sum[1] = hn::LowerHalf(D2(), pair);
            sum[0] = hn::UpperHalf(D2(), pair);
        }
    }
}

// One step: a pair's addition of the last group, or a product vector of the current one.
template <int k, Stage stage, size_t at>
HWY_INLINE void Step(D d, CWork& w)
{
    constexpr const CPlan<k>& plan = CSchedule<k>::plan;
    constexpr auto step = plan.steps[at];
    if constexpr (step.adds) {
        if constexpr (stage != Stage::prologue)
            Add(D4(), w, plan.order[step.index]);
    } else if constexpr (stage != Stage::epilogue) {
        constexpr size_t part = size_t(step.index) % perSuffix;
        constexpr auto p = plan.products[size_t(step.index) / perSuffix];
        if constexpr (step.index == 0 || (part == 0 && plan.products[step.index / perSuffix - 1].root != p.root)) {
            w.re = hn::Load(d, w.factors + 2 * width * (laneRoots + p.root));
            w.im = hn::Load(d, w.factors + 2 * width * (laneRoots + p.root) + width);
        }
        const size_t offset = width * part;
        hn::Store(Times(d, hn::Load(d, w.parents + 2 * prefixes * p.parent + offset), w.re, w.im), d,
                  w.next + 2 * prefixes * p.suffix + offset);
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
    constexpr size_t length = CPlan<k>::additions + CPlan<k>::multiplications;
    (Chunk<k, stage, chunks * chunk>(d, w, std::make_index_sequence<HWY_MIN(chunk, length - chunks * chunk)>()), ...);
}

// The groups in post-order of their front subsets, and for each group its blocks.
template <int k>
class CBlocks {
public:
    CBlocks(const std::vector<CComplex>& roots, std::vector<double>& sums)
        : roots(roots), sums(sums), front(int(roots.size()) - k - laneRoots),
          factors(hwy::AllocateAligned<double>(2 * width * (laneRoots + k))),
          buffers(hwy::AllocateAligned<double>(4 * (size_t(prefixes) << k)))
    {
        const size_t n = width;
        for (int j = 0; j < laneRoots + k; ++j) {
            CComplex r = roots[size_t(front + j)];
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
    // Per lane root and tail root b, (b.re, b.re) and (-b.im, b.im) in every lane.
    hwy::AlignedFreeUniquePtr<double[]> factors;
    hwy::AlignedFreeUniquePtr<double[]> buffers;                // two, used in turn
    double* next = buffers.get();                               // the current group's products
    double* last = buffers.get() + 2 * (size_t(prefixes) << k); // the last group's
    int lastSize = -1; // size of the last group's front subset, -1 before the first group

    // Post-order over the front subsets: each subset's children first, then the subset's own group.
    void Walk(CComplex product, int size, int first)
    {
        for (int j = first; j < front; ++j)
            Walk(product * -roots[size_t(j)], size + 1, j + 1);
        // The group's prefixes by the lane roots they hold (bit i for the i-th), each its subset
        // without the last of them times that one. The operations are written out: GCC may turn a
        // loop of CComplex products into fused multiply-adds, which round differently.
        const D2 d2;
        alignas(16) const double start[2] = {product.re, product.im};
        V2 prefix[prefixes];
        prefix[0] = hn::Load(d2, start);
        for (int held = 1; held < prefixes; ++held) {
            int i = 31 - __builtin_clz(unsigned(held));
            const double* factor = factors.get() + 2 * width * size_t(i);
            prefix[held] = Times(d2, prefix[held ^ (1 << i)], hn::Load(d2, factor), hn::Load(d2, factor + width));
        }
        for (int lane = 0; lane < prefixes; ++lane)
            hn::Store(prefix[laneRootsHeld.by[lane]], d2, next + 2 * lane);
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
        V4 pair[pairs];
        double* first = sums.data() + 2 * size_t(lastSize < 0 ? 0 : lastSize);
        if (stage != Stage::prologue)
            for (int i = 0; i < count; ++i)
                sum[i] = hn::LoadU(d2, first + 2 * i);
        constexpr size_t chunks = (CPlan<k>::additions + CPlan<k>::multiplications + chunk - 1) / chunk;
        const D d;
        CWork w{factors.get(), next, next, last, sum, pair, hn::Zero(d), hn::Zero(d)};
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
        default: CBlocks<6>(p.roots, sums).Run(); break;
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
