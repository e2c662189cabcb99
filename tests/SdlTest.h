#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

// Removes a variable from the environment that SDL reads. unsetenv is POSIX; in Windows' C
// run-time an empty value removes the variable.
inline void UnsetEnv(const char* name)
{
#ifdef _WIN32
    _putenv_s(name, "");
#else
    unsetenv(name);
#endif
}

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
