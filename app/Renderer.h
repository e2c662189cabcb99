#pragma once

#include "app/Geometry.h"
#include "display/CColor.h"
#include "math/CComplex.h"

#include <cstdint>
#include <vector>

// The passes' cells, numbered row after row within a block, in the order of the inverse of the
// 8x8 Bayer matrix, so that each pass lands evenly between the ones before it.
extern const uint8_t passOrder[passCount];

// The cell (x, y) of every block that pass `pass` computes.
inline CPixel PassCell(int32_t pass)
{
    return {passOrder[pass] % blockSize, passOrder[pass] / blockSize};
}

CComplex EvaluatePoly(CComplex z);
CComplex EvaluateDerivative(CComplex z);

const int maxSteps = 40;
const double tolerance = 1e-6; // squared distance to a root: 0.001 away

// A root's colour for a pixel that reached it in the given number of Newton steps (1 to 40).
CColor Shade(CColor color, int steps);

// Where Newton's method for poly from a point ends: the index of the root it reached in poly.roots
// and the steps it took, or poly.roots.size() after maxSteps steps.
struct CLanding {
    size_t root;
    int steps;
};
CLanding Land(CComplex z);

// Runs Newton's method for poly from one cell (x0, y0) of every block of the picture and stores each
// pixel's colour in the screen's buffer. The palette holds one colour per root of poly followed by
// the no-convergence colour.
//
// RenderPass runs several pixels at once in the vector unit, on the best target the CPU has.
// RenderPassScalar is the same computation one pixel at a time: the readable reference, which the
// vector form matches to the last bit, and the fallback where there is no vector unit.
void RenderPass(int32_t x0, int32_t y0, const std::vector<CColor>& palette);
void RenderPassScalar(int32_t x0, int32_t y0, const std::vector<CColor>& palette);

// The vector target that RenderPass runs on, for instance "AVX2".
const char* RenderPassTarget();

// Renders pass `pass` and moves on to the next, until all passCount are done.
void PassStep(int32_t& pass, const std::vector<CColor>& palette);
