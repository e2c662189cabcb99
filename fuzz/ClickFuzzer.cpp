// Turns its input into frames of SDL events pushed to the real event queue, runs the frame loop's
// poll and click step over them (and, where the input asks, the pass step), and checks after every
// frame what must always hold, whatever the events.

#include "app/Editor.h"
#include "app/Renderer.h"
#include "display/CInput.h"
#include "display/CScreen.h"
#include "math/CPolynomial.h"

#include <SDL.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Beyond this many roots a left press becomes a middle one: it still latches, but the expansion,
// whose cost doubles with every root, stays short enough to fuzz.
const size_t maxRoots = 12;

void Check(bool holds)
{
    if (!holds)
        __builtin_trap();
}

// SDL3 carries the pointer's position as a float, exact up to 2^24 either way.
int32_t Coordinate(FuzzedDataProvider& in)
{
    return in.ConsumeIntegralInRange(-(1 << 24), 1 << 24);
}

SDL_Event NextEvent(FuzzedDataProvider& in)
{
    SDL_Event e{};
    switch (in.ConsumeIntegralInRange(0, 6)) {
    case 0:
        e.type = SDL_MOUSEMOTION;
        e.motion.x = Coordinate(in);
        e.motion.y = Coordinate(in);
        break;
    case 1:
    case 2:
        e.type = in.ConsumeBool() ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = in.ConsumeIntegralInRange<uint8_t>(1, 5);
        e.button.x = Coordinate(in);
        e.button.y = Coordinate(in);
        break;
    case 3: e.type = SDL_QUIT; break;
    case 4: e.type = SDL_KEYDOWN; break;
    case 5: e.type = SDL_MOUSEWHEEL; break;
    default: e.type = SDL_WINDOWEVENT; break;
    }
    return e;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    screen.Init("fuzz", pictureWidth, pictureHeight);
    screen.CreateBuffer();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    input = CInput{};
    poly = CPolynomial();
    dpoly = CPolynomial();
    std::vector<CColor> palette{CColor(0, 0, 0, 255)};
    int32_t pass = 0;
    bool quitSeen = false;
    srand(1);

    while (in.remaining_bytes() > 0) {
        if (in.ConsumeBool())
            PassStep(pass, palette);

        // The events of one poll, and the position that the last latching one leaves.
        int32_t x = input.x, y = input.y;
        bool pressed = false;
        for (int n = in.ConsumeIntegralInRange(0, 12); n > 0; --n) {
            SDL_Event e = NextEvent(in);
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                if (e.button.button == SDL_BUTTON_LEFT && poly.roots.size() >= maxRoots)
                    e.button.button = SDL_BUTTON_MIDDLE;
                x = e.button.x;
                y = e.button.y;
                pressed |= e.button.button == SDL_BUTTON_LEFT || e.button.button == SDL_BUTTON_RIGHT;
            } else if (e.type == SDL_MOUSEMOTION && !pressed) {
                x = e.motion.x;
                y = e.motion.y;
            }
            quitSeen |= e.type == SDL_QUIT;
            Check(SDL_PushEvent(&e) == 1);
        }
        input.Poll();
        ClickStep(palette, pass);

        Check(palette.size() == poly.roots.size() + 1);
        Check(palette.back().Packed() == 0xFF000000);
        Check(pass >= 0 && pass <= passCount);
        Check(input.x == x && input.y == y);
        Check(input.quit == quitSeen);
        Check(poly.coefficients.empty() || poly.coefficients.size() == poly.roots.size() + 1);
    }
    return 0;
}
