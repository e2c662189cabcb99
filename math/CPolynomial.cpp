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
void CPolynomial::Expand()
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
