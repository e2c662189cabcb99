/*
 * Builds SDL mouse events, and bare events of a given type, for the tests to push. Fields not set
 * here are zero.
 */
#pragma once

#include <SDL.h>

// SDL events as the tests push them onto the real queue.

inline SDL_Event Button(Uint32 type, Uint8 button, int x, int y)
{
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    // The state follows from the type, so the two cannot disagree.
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}
inline SDL_Event Down(Uint8 button, int x, int y)
{
    return Button(SDL_MOUSEBUTTONDOWN, button, x, y);
}
inline SDL_Event Up(Uint8 button, int x, int y)
{
    return Button(SDL_MOUSEBUTTONUP, button, x, y);
}
inline SDL_Event Motion(int x, int y)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
// For events whose type alone matters, such as SDL_QUIT.
inline SDL_Event Of(Uint32 type)
{
    SDL_Event e{};
    e.type = type;
    return e;
}

const Uint8 L = SDL_BUTTON_LEFT, M = SDL_BUTTON_MIDDLE, R = SDL_BUTTON_RIGHT;
