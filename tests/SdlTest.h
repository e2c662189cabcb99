#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

// SDL's dummy video driver and software renderer: a real event queue, windows and renderers with
// no display.
inline void UseDummyVideo()
{
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
}

class SdlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseDummyVideo();
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override { SDL_Quit(); }
};
