#include "app/Editor.h"
#include "app/Geometry.h"
#include "app/Renderer.h"
#include "display/CColor.h"
#include "display/CInput.h"
#include "display/CScreen.h"

#include <SDL.h> // SDL's main glue provides the process entry where the platform needs it

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <vector>

int main(int, char**)
{
    // Window and renderer, then the texture and its buffer, filled with opaque black
    screen.Init("Zerolume", pictureWidth, pictureHeight);
    screen.CreateBuffer();
    screen.Clear(CColor(0, 0, 0, 255));

    // The palette starts with the no-convergence colour alone; root colours come from rand
    std::vector<CColor> palette{CColor(0, 0, 0, 255)};
    srand(unsigned(time(nullptr)));
    int32_t pass = 0;

    // One frame per iteration until the window is closed: a quit seen in the poll still lets that
    // frame's clicks apply, and stops the loop before anything more is rendered
    while (!input.QuitRequested()) {
        // Next pass of the current picture, if any remain
        PassStep(pass, palette);
        // Upload the buffer and show it
        screen.Present();
        // Fixed pacing, not the display's refresh
        input.Delay(20);
        // Drain SDL's events
        input.Poll();
        // Edit the roots for this poll's clicks; an edit restarts the passes
        ClickStep(palette, pass);
    }

    // Tear-down; the palette goes with main's scope
    screen.Destroy();
    return 0;
}
