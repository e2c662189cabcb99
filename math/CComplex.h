#pragma once

#include <cmath>

// A complex number of two doubles. Every operation returns a new value and leaves its operands alone.
class CComplex {
public:
    double re;
    double im;

    CComplex(double re = 0, double im = 0) : re(re), im(im) {}

    double Norm() const { return re * re + im * im; }
    double Abs() const { return std::sqrt(Norm()); }
    float Arg() const { return float(std::atan2(im, re)); }
    CComplex Conj() const { return CComplex(re, -im); }

    CComplex operator+(CComplex b) const { return CComplex(re + b.re, im + b.im); }
    CComplex operator-(CComplex b) const { return CComplex(re - b.re, im - b.im); }
    CComplex operator-() const { return CComplex(-re, -im); }
    CComplex operator*(CComplex b) const { return CComplex(re * b.re - im * b.im, im * b.re + re * b.im); }
    CComplex operator*(double s) const { return CComplex(s * re, s * im); }
    CComplex operator/(double s) const { return CComplex(re / s, im / s); }

    // The textbook formula, with no scaling and no zero test: a zero divisor gives NaN parts,
    // which the Newton iteration relies on to reject the step.
    CComplex operator/(CComplex b) const
    {
        double d = b.re * b.re + b.im * b.im;
        return CComplex((re * b.re + im * b.im) / d, (im * b.re - re * b.im) / d);
    }
};

inline CComplex sin(CComplex z)
{
    return CComplex(std::sin(z.re) * std::cosh(z.im), std::cos(z.re) * std::sinh(z.im));
}

inline CComplex cos(CComplex z)
{
    return CComplex(std::cos(z.re) * std::cosh(z.im), -std::sin(z.re) * std::sinh(z.im));
}
