#pragma once

#include "tests/Reference.h"
#include "tests/SdlTest.h"

#include <cctype>
#include <string>
#include <vector>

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
