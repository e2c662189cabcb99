#pragma once

#include <cstdint>

// The bits of the buttons in CInput's bit sets.
const uint8_t leftButton = 1, rightButton = 2;

// The mouse and quit state that the frame loop needs, gathered from SDL's event queue.
class CInput {
public:
    uint8_t buttons;  // held down now
    uint8_t pressed;  // went down during the latest Poll
    uint8_t released; // went up during the latest Poll
    int32_t x;        // pointer position in window pixels, as last latched
    int32_t y;
    bool quit; // never cleared

    void Poll();
    bool QuitRequested() const { return quit; }
    void Delay(uint32_t ms);
};

extern CInput input;
