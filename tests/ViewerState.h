#pragma once

#include "app/Geometry.h"
#include "app/Renderer.h"
#include "display/CScreen.h"
#include "math/CPolynomial.h"

#include "tests/SdlTest.h"

#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

using Pixel = std::pair<int, int>;

// GoogleTest's name for a case that has a `name`: the letters and digits of it.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    std::string name;
    for (char c : info.param.name)
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
    return name;
}

// Sets poly and dpoly as clicks on these pixels leave them.
inline void PlaceRoots(const std::vector<Pixel>& pixels)
{
    poly = CPolynomial();
    dpoly = CPolynomial();
    for (Pixel p : pixels) {
        poly.AddRoot(PlanePoint(p.first, p.second));
        poly.Expand();
        poly.Derivative(dpoly);
    }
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

// The global screen at the viewer's size, on SDL's dummy driver.
class ScreenTest : public SdlTest {
protected:
    void SetUp() override
    {
        UseDummyVideo();
        screen.Init("test", pictureWidth, pictureHeight);
        screen.CreateBuffer();
        screen.Clear(CColor(0, 0, 0, 255));
    }
    void TearDown() override { screen.Destroy(); }
};

// The renderer on a buffer that starts with a colour no pass writes, before any root is placed.
const CColor sentinel(1, 2, 3, 4);
const CColor red(255, 0, 0, 255), blue(0, 0, 255, 255), grey(128, 128, 128, 255), black(0, 0, 0, 255);

class RenderPassTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        screen.Clear(sentinel);
        PlaceRoots({});
    }
    // Which pixels hold something other than the sentinel.
    std::vector<Pixel> Written()
    {
        std::vector<Pixel> out;
        for (int y = 0; y < pictureHeight; ++y)
            for (int x = 0; x < pictureWidth; ++x)
                if (screen.GetPixel(x, y).Packed() != sentinel.Packed())
                    out.push_back({x, y});
        return out;
    }
};
