// Preloaded into the native viewer by tools/Pacing.cpp (LD_PRELOAD): the time of every texture
// upload, one a frame, and of every poll that returns a button press, a line each in the file
// named by ZEROLUME_PACING_LOG, in milliseconds of CLOCK_MONOTONIC.

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>

namespace {

FILE* Log()
{
    static FILE* log = fopen(getenv("ZEROLUME_PACING_LOG"), "w");
    return log;
}

void Note(const char* what)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    fprintf(Log(), "%s %.3f\n", what, now.tv_sec * 1e3 + now.tv_nsec / 1e6);
    fflush(Log());
}

} // namespace

extern "C" int SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch)
{
    static auto real = reinterpret_cast<decltype(&SDL_UpdateTexture)>(dlsym(RTLD_NEXT, "SDL_UpdateTexture"));
    Note("upload");
    return real(texture, rect, pixels, pitch);
}

extern "C" int SDL_PollEvent(SDL_Event* event)
{
    static auto real = reinterpret_cast<decltype(&SDL_PollEvent)>(dlsym(RTLD_NEXT, "SDL_PollEvent"));
    int result = real(event);
    if (result && event->type == SDL_MOUSEBUTTONDOWN)
        Note("press");
    return result;
}
