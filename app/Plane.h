#pragma once

#include "math/CComplex.h"

#include <cstdint>

// The window's view of the complex plane: (640, 360) is 0, 360 pixels are one unit and the
// imaginary part grows downwards. A multiplication by the double 1/360, not a division by 360:
// a root placed on a pixel must be that pixel's starting point to the last bit.
inline CComplex PlanePoint(int32_t x, int32_t y)
{
    const double unitsPerPixel = 1.0 / 360;
    return CComplex((x - 640.0f) * unitsPerPixel, (y - 360.0f) * unitsPerPixel);
}
