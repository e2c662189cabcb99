#include "app/Renderer.h"

#include "app/Geometry.h"
#include "display/CScreen.h"
#include "math/CPolynomial.h"

#include <cmath>

const uint8_t passOrder[passCount] = {
    0,  36, 4,  32, 18, 54, 22, 50, //
    2,  38, 6,  34, 16, 52, 20, 48, //
    9,  45, 13, 41, 27, 63, 31, 59, //
    11, 47, 15, 43, 25, 61, 29, 57, //
    1,  37, 5,  33, 19, 55, 23, 51, //
    3,  39, 7,  35, 17, 53, 21, 49, //
    8,  44, 12, 40, 26, 62, 30, 58, //
    10, 46, 14, 42, 24, 60, 28, 56,
};

CComplex EvaluatePoly(CComplex z)
{
    return poly.Evaluate(z);
}

CComplex EvaluateDerivative(CComplex z)
{
    return dpoly.Evaluate(z);
}

CColor Shade(CColor color, int steps)
{
    float b = float(1 - std::log(double(steps)) / 5);
    if (b < 0)
        b = 0;
    // An 8-bit channel times a float is exact in double, so the truncation sees the exact product.
    auto scale = [b](uint8_t channel) { return int(channel * double(b)); };
    return CColor(scale(color.red), scale(color.green), scale(color.blue), color.alpha);
}

// The first step is always taken, so a pixel on a root counts one step. A zero derivative makes z
// NaN for good, and the pixel ends in the no-convergence colour.
CLanding Land(CComplex z)
{
    size_t none = poly.roots.size();
    for (int k = 1; k <= maxSteps; ++k) {
        CComplex d = EvaluateDerivative(z);
        CComplex v = EvaluatePoly(z);
        z = z - v / d;
        for (size_t i = 0; i < none; ++i)
            if ((z - poly.roots[i]).Norm() < tolerance)
                return {i, k};
    }
    return {none, maxSteps};
}

static CColor PixelColor(CComplex z, const std::vector<CColor>& palette)
{
    CLanding end = Land(z);
    return end.root < poly.roots.size() ? Shade(palette[end.root], end.steps) : palette[end.root];
}

void RenderPassScalar(int32_t x0, int32_t y0, const std::vector<CColor>& palette)
{
    for (int32_t i = 0; i < passPixels; ++i) {
        CPixel p = PassPixel(x0, y0, i);
        screen.SetPixel(p.x, p.y, PixelColor(PlanePoint(p.x, p.y), palette));
    }
}

void PassStep(int32_t& pass, const std::vector<CColor>& palette)
{
    if (pass < passCount) {
        CPixel cell = PassCell(pass);
        RenderPass(cell.x, cell.y, palette);
        ++pass;
    }
}
