// The native renderer's finished picture for the roots and colours given, one argument a root,
// "x,y,rrggbb" (the pixel clicked and the root's colour in hex), written to standard output as
// 1280 x 720 pixels of red, green and blue, row after row: what the browser's viewer must show.
#include "tests/Reference.h"
#include "tests/SdlTest.h"

#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<Pixel> roots;
    std::vector<CColor> palette;
    for (int i = 1; i < argc; ++i) {
        int x = 0, y = 0;
        unsigned rgb = 0;
        if (sscanf(argv[i], "%d,%d,%x", &x, &y, &rgb) != 3)
            return 2;
        roots.push_back({x, y});
        palette.push_back(CColor(0xFF000000 | rgb));
    }
    palette.push_back(CColor(0, 0, 0, 255));

    UseDummyVideo();
    screen.Init("reference", 1280, 720);
    screen.CreateBuffer();
    PlaceRoots(roots);
    std::vector<unsigned char> out;
    for (uint32_t argb : RenderPicture(palette))
        out.insert(out.end(), {static_cast<unsigned char>(argb >> 16), static_cast<unsigned char>(argb >> 8),
                               static_cast<unsigned char>(argb)});
    fwrite(out.data(), 1, out.size(), stdout);
    screen.Destroy();
    return 0;
}
