#include "display/CInput.h"

#include "display/CSDL.h"

CInput input;

static uint8_t ButtonBit(uint8_t button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return leftButton;
    case SDL_BUTTON_RIGHT: return rightButton;
    default: return 0;
    }
}

// Every button press latches the position; motion latches only until the first left or right
// press of this poll, so that a click keeps the position it was made at.
void CInput::Poll()
{
    pressed = 0;
    released = 0;
    SDL_Event event;
    while (sdl.PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT: quit = true; break;
        case SDL_MOUSEBUTTONDOWN:
            pressed |= ButtonBit(event.button.button);
            buttons |= ButtonBit(event.button.button);
            x = event.button.x;
            y = event.button.y;
            break;
        case SDL_MOUSEBUTTONUP:
            released |= ButtonBit(event.button.button);
            buttons &= ~ButtonBit(event.button.button);
            break;
        case SDL_MOUSEMOTION:
            if (pressed == 0) {
                x = event.motion.x;
                y = event.motion.y;
            }
            break;
        }
    }
}

void CInput::Delay(uint32_t ms)
{
    sdl.Delay(ms);
}
