#pragma once

#include "app/Geometry.h"
#include "app/Renderer.h"
#include "display/CScreen.h"
#include "math/CPolynomial.h"

#include "tests/SdlTest.h"

#include <cctype>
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

// All 64 passes into the screen's buffer; the buffer as 0xAARRGGBB.
inline std::vector<uint32_t> RenderPicture(const std::vector<CColor>& palette)
{
    for (int32_t pass = 0; pass < passCount;)
        PassStep(pass, palette);
    std::vector<uint32_t> out(size_t(screen.width) * size_t(screen.height));
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = screen.pixels[i].Packed();
    return out;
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
