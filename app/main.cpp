#include "display/CColor.h"
#include "display/CInput.h"
#include "display/CScreen.h"

#include <SDL.h> // SDL's main glue provides the process entry where the platform needs it

#include <cstdlib>
#include <ctime>
#include <vector>

int main(int, char**)
{
    // Window and renderer, then the texture and its buffer, filled with opaque black
    screen.Init("Zerolume", 1280, 720);
    screen.CreateBuffer();
    screen.Clear(CColor(0, 0, 0, 255));

    // The palette starts with the no-convergence colour alone; root colours come from rand
    std::vector<CColor> palette{CColor(0, 0, 0, 255)};
    srand(unsigned(time(nullptr)));

    // One frame per iteration until the window is closed
    while (!input.QuitRequested()) {
        screen.Present();
        input.Delay(20);
        input.Poll();
    }

    // Tear-down; the palette goes with main's scope
    screen.Destroy();
    return 0;
}
