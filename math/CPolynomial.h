#pragma once

#include "math/CComplex.h"

#include <vector>

// A polynomial held both as its roots and as the coefficients of their expanded product.
class CPolynomial {
public:
    std::vector<CComplex> coefficients; // highest degree first; empty is the zero polynomial
    std::vector<CComplex> roots;        // in the order they were added

    // Both keep one coefficient more than there are roots; Expand recomputes them.
    void AddRoot(CComplex r);
    void RemoveRoot();

    // Expand, ExpandDepthFirst and ExpandByCombinations give the same coefficients to the last bit.
    // ExpandByCombinations is the straightforward form, kept as the reference; ExpandDepthFirst
    // shares each parent subset's product among its children; Expand runs that walk in the vector
    // unit, on the best target the CPU has, and is ExpandDepthFirst where there is none.
    void Expand();
    void ExpandDepthFirst();
    void ExpandByCombinations();
    void Derivative(CPolynomial& out) const;
    CComplex Evaluate(CComplex z) const;
    int Degree() const;
    void Print() const;
};

// The polynomial whose roots the user places, and its derivative.
extern CPolynomial poly;
extern CPolynomial dpoly;
