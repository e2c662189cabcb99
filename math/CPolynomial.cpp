#include "math/CPolynomial.h"

#include <cstdio>

CPolynomial poly;
CPolynomial dpoly;

void CPolynomial::AddRoot(CComplex r)
{
    roots.push_back(r);
    coefficients.resize(roots.size() + 1);
}

void CPolynomial::RemoveRoot()
{
    roots.pop_back();
    coefficients.resize(roots.size() + 1);
}

// Coefficient i is the sum, over the i-element subsets of the roots in lexicographic order, of the
// product of their negations taken from (1, 0) left to right. The order fixes every rounding.
void CPolynomial::ExpandByCombinations()
{
    int m = int(roots.size());
    int n = Degree();
    std::vector<int> idx(m + 1, 0);
    coefficients[0] = CComplex(1, 0);
    for (int i = 1; i <= n; ++i) {
        coefficients[i] = CComplex(0, 0);
        for (int j = 0; j < i; ++j)
            idx[j] = j;
        for (;;) {
            CComplex product(1, 0);
            for (int k = 0; k < i; ++k)
                product = product * -roots[idx[k]];
            coefficients[i] = coefficients[i] + product;

            int l = i - 1;
            ++idx[l];
            while (idx[l] == m - i + 1 + l) {
                if (--l < 0)
                    break;
                ++idx[l];
            }
            if (l < 0)
                break;
            for (int p = l + 1; p < i; ++p)
                idx[p] = idx[p - 1] + 1;
        }
    }
}

namespace {

// A complex number as one vector of (re, im), and a negated root prepared for multiplying by it:
// a * b is a * (b.re, b.re) + (a.im, a.re) * (-b.im, b.im), which rounds exactly as CComplex's
// (a.re b.re - a.im b.im, a.im b.re + a.re b.im) since x + y * -z is x - y * z in IEEE arithmetic.
typedef double CPair __attribute__((vector_size(16)));

struct CFactor {
    CPair re; // (b.re, b.re)
    CPair im; // (-b.im, b.im)
};

inline CPair Times(CPair a, const CFactor& b)
{
    return a * b.re + __builtin_shufflevector(a, a, 1, 0) * b.im;
}

// The walk's last levels, written out: for each nonempty subset T of the k factors from `factor` on,
// in lexicographic order, product * T is added to sum[|T| - 1]. Each subset is its first child,
// then that child's own subsets, then the parent's later children.
template <int k>
inline void Tail(CPair product, const CFactor* factor, CPair* sum)
{
    CPair child = Times(product, factor[0]);
    sum[0] += child;
    Tail<k - 1>(child, factor + 1, sum + 1);
    Tail<k - 1>(product, factor + 1, sum);
}

template <>
inline void Tail<0>(CPair, const CFactor*, CPair*)
{
}

// Depth-first over the subsets of the first roots; each subset is followed by its children's
// subtrees and then by its written-out tail over the last `tail` roots. A subset of `size` roots with
// the given product has its children among the roots from `first` on.
template <int tail>
struct CExpansion {
    const std::vector<CFactor>& factors;
    CPair* coefficients;

    void Walk(CPair product, int size, int first) const
    {
        int m = int(factors.size());
        for (int j = first; j < m - tail; ++j) {
            CPair child = Times(product, factors[j]);
            coefficients[size + 1] += child;
            Walk(child, size + 1, j + 1);
        }
        // The sums stay in registers through the tail.
        CPair sum[tail + 1];
        for (int i = 0; i < tail; ++i)
            sum[i] = coefficients[size + 1 + i];
        Tail<tail>(product, factors.data() + (m - tail), sum);
        for (int i = 0; i < tail; ++i)
            coefficients[size + 1 + i] = sum[i];
    }
};

} // namespace

// The same sums by one depth-first walk of the tree of subsets. It visits the subsets in
// lexicographic order, so each coefficient still receives its products in that order, and each
// subset's product is its parent's times one more negated root: one multiplication per subset
// instead of one per element.
void CPolynomial::ExpandDepthFirst()
{
    std::vector<CFactor> factors;
    for (CComplex r : roots)
        factors.push_back({CPair{-r.re, -r.re}, CPair{r.im, -r.im}});
    std::vector<CPair> sums(coefficients.size(), CPair{0, 0});
    CPair one{1, 0};
    sums[0] = one;
    if (factors.size() >= 6)
        CExpansion<6>{factors, sums.data()}.Walk(one, 0, 0);
    else
        CExpansion<0>{factors, sums.data()}.Walk(one, 0, 0);
    for (size_t i = 0; i < coefficients.size(); ++i)
        coefficients[i] = CComplex(sums[i][0], sums[i][1]);
}

void CPolynomial::Derivative(CPolynomial& out) const
{
    int n = Degree();
    out.coefficients.clear();
    for (int i = 0; i < n; ++i)
        out.coefficients.push_back(coefficients[i] * double(n - i));
}

// An explicit sum of powers from the constant term up, not Horner's scheme: the rounding differs.
CComplex CPolynomial::Evaluate(CComplex z) const
{
    CComplex sum(0, 0);
    CComplex power(1, 0);
    for (auto c = coefficients.rbegin(); c != coefficients.rend(); ++c) {
        sum = sum + power * *c;
        power = power * z;
    }
    return sum;
}

int CPolynomial::Degree() const
{
    return int(coefficients.size()) - 1;
}

void CPolynomial::Print() const
{
    puts("roots:");
    for (CComplex r : roots)
        printf("  %f + %f i\n", r.re, r.im);
    puts("coef:");
    for (CComplex c : coefficients)
        printf("  %f + %f i\n", c.re, c.im);
}
