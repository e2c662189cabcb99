// CPolynomial::Expand in the vector unit, compiled for every target that Highway offers and chosen
// at run time. The subsets are those of ExpandDepthFirst: each product is its parent's times one more
// negated root, rounded as CComplex rounds, and each coefficient adds its products in lexicographic
// order. What changes is the schedule.
//
// The roots are split into a head and a tail of the last `k`. Every subset is a head subset H
// followed by a tail subset T, and coefficient c receives the products of the subsets of size c
// head by head, the heads in post-order (children before their parent), and within one head in the
// lexicographic order of T. So the work falls into blocks, one per head, that a coefficient meets
// one after the other. The vector unit computes the blocks of two consecutive heads at once, one
// head per complex lane, since their tails take the same factors in the same order: X with the lane
// root after the head, then X. The products go to a buffer, and are added lane by lane,
// interleaved with the products of the next two heads; each sum is one chain of additions, so
// the sums take turns in proportion to their number of products.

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
// keeps in them: one head a vector, the schedule takes 1.8 times as long in node.
#if HWY_TARGET == HWY_SCALAR || HWY_TARGET == HWY_EMU128 || HWY_HAVE_SCALABLE || HWY_TARGET == HWY_SVE_256 || \
    HWY_TARGET == HWY_SVE2_128 || HWY_TARGET == HWY_WASM

void Expand(CPolynomial& p)
{
    p.ExpandDepthFirst();
}

#else

// At most two complex numbers per vector, so that every target runs the schedules tested on AVX2.
using D = hn::CappedTag<double, 4>;
using V = hn::Vec<D>;
using D2 = hn::CappedTag<double, 2>; // one complex number
using V2 = hn::Vec<D2>;
constexpr size_t lanes = HWY_MAX_BYTES >= 32 ? 2 : 1;
constexpr size_t width = 2 * lanes; // doubles per vector
constexpr int laneRoots = lanes == 2 ? 1 : 0;

// The longest tail: 2^8 products per head, a buffer of a few kilobytes.
const int longestTail = 8;

// a * b for a complex number in each pair of lanes and a negated root b, given as (b.re, b.re)
// and (-b.im, b.im) in every pair: x + y * -z is x - y * z in IEEE arithmetic, so each lane rounds
// exactly as CComplex's (a.re b.re - a.im b.im, a.im b.re + a.re b.im).
HWY_INLINE V Times(D d, hn::VecArg<V> a, hn::VecArg<V> re, hn::VecArg<V> im)
{
    return hn::Add(hn::Mul(a, re), hn::Mul(hn::Reverse2(d, a), im));
}

// The order of the work for a tail of k roots, fixed at compile time. Tail subsets are numbered in
// depth-first (lexicographic) order, 0 being the empty one. Each lane holds a head: with two lanes,
// a head X and the lane root h after it, the first lane X + {h} and the second X, which come one
// after the other in post-order.
template <int k>
struct CPlan {
    static const int nodes = 1 << k;
    static const int coefficients = k + laneRoots + 1; // the sums one group of heads touches
    struct CProduct {
        int node, parent, root; // node = parent times the root's factor
    };
    struct CAddition {
        int node, lane, coefficient; // relative to the size of the last lane's head
    };
    int size[nodes] = {};
    int parent[nodes] = {};
    int root[nodes] = {};
    CProduct products[nodes > 1 ? nodes - 1 : 1] = {}; // by root, so that each root's factor is loaded once
    CAddition additions[nodes * lanes] = {}; // each sum's in its order, the sums spread evenly

    constexpr int Number(int node, int nodeSize, int first)
    {
        size[node] = nodeSize;
        int next = node + 1;
        for (int j = first; j < k; ++j) {
            parent[next] = node;
            root[next] = j;
            next = Number(next, nodeSize + 1, j + 1);
        }
        return next;
    }

    constexpr CPlan()
    {
        Number(0, 0, 0);
        int n = 0;
        for (int r = 0; r < k; ++r)
            for (int node = 1; node < nodes; ++node)
                if (root[node] == r)
                    products[n++] = {node, parent[node], root[node]};
        // Coefficient c takes the first lane's products of size c - laneRoots, then the second
        // lane's of size c. Each sum's additions form one chain, so they are spread evenly over the
        // group: the next addition is that of the sum furthest behind its share.
        int count[coefficients] = {};
        for (int node = 0; node < nodes; ++node)
            for (int lane = 0; lane < int(lanes); ++lane)
                ++count[size[node] + (lane == 0 ? laneRoots : 0)];
        int taken[coefficients] = {};
        for (int added = 0; added < nodes * int(lanes); ++added) {
            int c = -1;
            for (int i = 0; i < coefficients; ++i)
                if (taken[i] < count[i] && (c < 0 || (2 * taken[i] + 1) * count[c] < (2 * taken[c] + 1) * count[i]))
                    c = i;
            int seen = 0;
            for (int lane = 0; lane < int(lanes); ++lane) {
                int want = c - (lane == 0 ? laneRoots : 0);
                for (int node = 0; node < nodes; ++node)
                    if (size[node] == want && seen++ == taken[c]) {
                        additions[added] = {node, lane, c};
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

// What the steps of one group work on. The products are read through `parents`, the same buffer
// as `next` but not known to be: the compiler then reloads a parent from memory rather than keep it
// in a register and spill it to the stack beside the copy in the buffer.
struct CWork {
    const double* factors;
    double* next;
    const double* parents;
    const double* last;
    V2* sum;
    V re, im; // the factor of the products' current root
};

// One step: an addition of the last group and, every `lanes` steps, a product of the next.
template <int k, bool walk, bool add, size_t at>
HWY_INLINE void Step(D d, CWork& w)
{
    constexpr const CPlan<k>& plan = CSchedule<k>::plan;
    if constexpr (add) {
        constexpr auto a = plan.additions[at];
        w.sum[a.coefficient] = hn::Add(w.sum[a.coefficient], hn::LoadU(D2(), w.last + width * a.node + 2 * a.lane));
    }
    if constexpr (walk && at % lanes == 0 && at / lanes < CPlan<k>::nodes - 1) {
        constexpr auto p = plan.products[at / lanes];
        if constexpr (at == 0 || plan.products[at / lanes - 1].root != p.root) {
            w.re = hn::Load(d, w.factors + 2 * width * p.root);
            w.im = hn::Load(d, w.factors + 2 * width * p.root + width);
        }
        hn::Store(Times(d, hn::Load(d, w.parents + width * p.parent), w.re, w.im), d, w.next + width * p.node);
    }
}

// Alternates the products of the next group with the additions of the last, so that the
// multiplications fill the time the sums wait for one another; in blocks of 64 steps, since
// compilers limit the length of a fold.
const size_t block = 64;

template <int k, bool walk, bool add, size_t first, size_t... at>
HWY_INLINE void Block(D d, CWork& w, std::index_sequence<at...>)
{
    (Step<k, walk, add, first + at>(d, w), ...);
}

template <int k, bool walk, bool add, size_t... blocks>
HWY_INLINE void Steps(D d, CWork& w, std::index_sequence<blocks...>)
{
    constexpr size_t length = CPlan<k>::nodes * lanes;
    (Block<k, walk, add, blocks * block>(d, w, std::make_index_sequence<HWY_MIN(block, length - blocks * block)>()),
     ...);
}

// The heads in post-order, a group of `lanes` at a time, and for each group its tail blocks.
template <int k>
class CBlocks {
public:
    CBlocks(const std::vector<CComplex>& roots, std::vector<double>& sums)
        : roots(roots), sums(sums), head(int(roots.size()) - k - laneRoots),
          factors(hwy::AllocateAligned<double>(2 * width * k + 1)),
          buffers(hwy::AllocateAligned<double>(2 * (width << k)))
    {
        const size_t n = width;
        for (int j = 0; j < k; ++j) {
            CComplex r = roots[size_t(head + laneRoots + j)];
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
        Heads(CComplex(1, 0), 0, 0);
        Group<false, true>(); // the last group's additions
    }

private:
    const std::vector<CComplex>& roots;
    std::vector<double>& sums; // (re, im) of each coefficient
    const int head;            // roots before the lane roots and the tail
    // Per tail root b, (b.re, b.re) and (-b.im, b.im) in every pair of lanes.
    hwy::AlignedFreeUniquePtr<double[]> factors;
    hwy::AlignedFreeUniquePtr<double[]> buffers; // two, used in turn
    double* next = buffers.get();
    double* last = buffers.get() + (width << k);
    int lastSize = -1; // size of the last group's head, -1 before the first

    // Post-order over the head: each subset's children first, then the subset itself.
    void Heads(CComplex product, int size, int first)
    {
        for (int j = first; j < head; ++j)
            Heads(product * -roots[size_t(j)], size + 1, j + 1);
        CComplex ahead = laneRoots ? product * -roots[size_t(head)] : product;
        next[0] = ahead.re;
        next[1] = ahead.im;
        next[2 * lanes - 2] = product.re;
        next[2 * lanes - 1] = product.im;
        if (lastSize < 0)
            Group<true, false>();
        else
            Group<true, true>();
        lastSize = size;
        std::swap(next, last);
    }

    template <bool walk, bool add>
    void Group()
    {
        const D2 d2;
        const int count = CPlan<k>::coefficients;
        V2 sum[count];
        double* first = sums.data() + 2 * size_t(lastSize < 0 ? 0 : lastSize);
        if (add)
            for (int i = 0; i < count; ++i)
                sum[i] = hn::LoadU(d2, first + 2 * i);
        constexpr size_t blocks = (CPlan<k>::nodes * lanes + block - 1) / block;
        const D d;
        CWork w{factors.get(), next, next, last, sum, hn::Zero(d), hn::Zero(d)};
        asm("" : "+r"(w.parents));
        Steps<k, walk, add>(d, w, std::make_index_sequence<blocks>());
        if (add)
            for (int i = 0; i < count; ++i)
                hn::StoreU(sum[i], d2, first + 2 * i);
    }
};

void Expand(CPolynomial& p)
{
    std::vector<double> sums(2 * p.coefficients.size() + 2, 0.0);
    size_t m = p.roots.size();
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
