#pragma once

#include "app/Geometry.h"
#include "app/Renderer.h"
#include "display/CScreen.h"
#include "math/CPolynomial.h"

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

// The renderer's own pictures, which the unit, end-to-end and browser tests hold the viewers to.

using Pixel = std::pair<int, int>;

// Sets poly and dpoly as clicks that add these roots leave them, or roots on these pixels.
inline void PlaceRootsAt(const std::vector<CComplex>& roots)
{
    poly = CPolynomial();
    dpoly = CPolynomial();
    for (CComplex r : roots) {
        poly.AddRoot(r);
        poly.Expand();
        poly.Derivative(dpoly);
    }
}

inline void PlaceRoots(const std::vector<Pixel>& pixels)
{
    std::vector<CComplex> roots;
    for (Pixel p : pixels)
        roots.push_back(PlanePoint(p.first, p.second));
    PlaceRootsAt(roots);
}

// As a right click leaves poly and dpoly.
inline void RemoveNewestRoot()
{
    poly.RemoveRoot();
    poly.Expand();
    poly.Derivative(dpoly);
}

// The screen's buffer as 0xAARRGGBB.
inline std::vector<uint32_t> ScreenPixels()
{
    std::vector<uint32_t> out(size_t(screen.width) * size_t(screen.height));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = screen.pixels[i].Packed();
    return out;
}

// All 64 passes into the screen's buffer; the buffer as 0xAARRGGBB.
inline std::vector<uint32_t> RenderPicture(const std::vector<CColor>& palette)
{
    for (int32_t pass = 0; pass < passCount;)
        PassStep(pass, palette);
    return ScreenPixels();
}

// FNV-1a over a picture of 0xAARRGGBB pixels, row after row, taking from each pixel the channels at
// these shifts: no byte order enters.
inline uint64_t Hash(const std::vector<uint32_t>& picture, std::initializer_list<int> shifts)
{
    uint64_t h = 14695981039346656037u;
    for (uint32_t argb : picture) {
        for (int shift : shifts) {
            h ^= (argb >> shift) & 0xFF;
            h *= 1099511628211u;
        }
    }
    return h;
}
