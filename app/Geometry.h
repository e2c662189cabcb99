#pragma once

#include "math/CComplex.h"

#include <cstdint>

// The picture the renderer computes: the window's size, the blocks that the passes fill in and
// the window's view of the complex plane. The renderer never asks the screen for its size; main
// opens the window with these.
const int32_t pictureWidth = 1280, pictureHeight = 720;

// Pass k computes one cell of every blockSize x blockSize block, so there are as many passes as
// cells in a block, and each pass covers passColumns x passRows pixels.
const int32_t blockSize = 8;
const int32_t passCount = blockSize * blockSize;
const int32_t passColumns = pictureWidth / blockSize, passRows = pictureHeight / blockSize;
const int32_t passPixels = passColumns * passRows;

// A pixel of the window, x to the right and y downwards.
struct CPixel {
    int32_t x;
    int32_t y;
};

// Pixel i of the pass that computes cell (x0, y0), counting row after row.
inline CPixel PassPixel(int32_t x0, int32_t y0, int32_t i)
{
    return {x0 + blockSize * (i % passColumns), y0 + blockSize * (i / passColumns)};
}

// The centre of the window is 0, pixelsPerUnit pixels are one unit, and the imaginary part grows
// downwards. A multiplication by the double 1/360, not a division by 360: a root placed on a pixel
// must be that pixel's starting point to the last bit.
const int32_t centreX = pictureWidth / 2, centreY = pictureHeight / 2;
const int32_t pixelsPerUnit = 360;

inline CComplex PlanePoint(int32_t x, int32_t y)
{
    const double unitsPerPixel = 1.0 / pixelsPerUnit;
    return CComplex((x - float(centreX)) * unitsPerPixel, (y - float(centreY)) * unitsPerPixel);
}
