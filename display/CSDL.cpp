#include "display/CSDL.h"

#ifdef SDL_VIDEO_DRIVER_WAYLAND
#include <SDL_syswm.h>
#include <wayland-client.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

CSDL sdl;

void CSDL::Error(const char* name)
{
    printf("Error in %s : %s\n", name, SDL_GetError());
    exit(1);
}

// Drivers that draw where no one sees: the viewer would run unseen until killed. One of them is
// used only when the user names it.
static bool ShowsNothing(const char* driver)
{
    for (const char* name : {"offscreen", "dummy", "evdev"})
        if (strcmp(driver, name) == 0)
            return true;
    return false;
}

// Whether libwayland can reach a compositor at all; otherwise it says so on standard error. Its
// socket is WAYLAND_SOCKET, or WAYLAND_DISPLAY as an absolute path or in XDG_RUNTIME_DIR.
static bool WaylandReachable()
{
    const char* display = getenv("WAYLAND_DISPLAY");
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    return getenv("WAYLAND_SOCKET") || (display && display[0] == '/') || (runtime && runtime[0] == '/');
}

// SDL's drivers in its own order, less those that show nothing or cannot connect, with X11 ahead of
// Wayland as SDL2 has them: SDL3 puts Wayland first, and differs there only in that default.
static std::string DriverOrder()
{
    std::vector<std::string> drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        std::string driver = SDL_GetVideoDriver(i);
        if (!ShowsNothing(driver.c_str()) && (driver != "wayland" || WaylandReachable()))
            drivers.push_back(driver);
    }
    auto x11 = std::find(drivers.begin(), drivers.end(), "x11");
    auto wayland = std::find(drivers.begin(), drivers.end(), "wayland");
    if (x11 != drivers.end() && wayland < x11)
        std::rotate(wayland, x11, x11 + 1);
    std::string order;
    for (const std::string& driver : drivers)
        order += (order.empty() ? "" : ",") + driver;
    return order;
}

void CSDL::Init(Uint32 flags)
{
    const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    bool named = requested && *requested;
    if (!named)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, DriverOrder().c_str());
    if (SDL_Init(flags) != 0) {
        if (!named)
            SDL_SetError("No display found. Start the viewer in a desktop session, or set DISPLAY (X11) "
                         "or WAYLAND_DISPLAY (Wayland) to the display to show it on.");
        Error("CSDL::Init");
    }
}

void CSDL::SetHint(const char* name, const char* value)
{
    SDL_SetHint(name, value);
}

void CSDL::SetEnvironment(const char* name, const char* value)
{
    SDL_setenv(name, value, 0);
}

// Where SDL's renderer will be its OpenGL one: on X11 and Wayland, unless one is named in the hint.
static bool RendersWithOpenGL()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* renderer = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    return driver && (strcmp(driver, "x11") == 0 || strcmp(driver, "wayland") == 0) && !(renderer && *renderer);
}

SDL_Window* CSDL::CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags)
{
    // The OpenGL renderer destroys a window made without this flag and makes it anew, and SDL3 gives
    // the new one the state the window manager gave the first: mutter marks a new X11 window
    // minimized until its frame is ready, so on a busy machine the viewer's window came up minimized.
    if (RendersWithOpenGL())
        flags |= SDL_WINDOW_OPENGL;
    SDL_Window* window = SDL_CreateWindow(title, x, y, w, h, flags);
    if (!window)
        Error("CSDL::CreateWindow");
    return window;
}

void CSDL::SetWindowMinimumSize(SDL_Window* window, int w, int h)
{
    SDL_SetWindowMinimumSize(window, w, h);
}

void CSDL::SetWindowMaximumSize(SDL_Window* window, int w, int h)
{
    SDL_SetWindowMaximumSize(window, w, h);
}

void CSDL::DestroyWindow(SDL_Window* window)
{
    SDL_DestroyWindow(window);
}

SDL_Surface* CSDL::CreateRGBSurfaceWithFormatFrom(void* pixels, int w, int h, int depth, int pitch, Uint32 format)
{
    return SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, depth, pitch, format);
}

void CSDL::SetWindowIcon(SDL_Window* window, SDL_Surface* icon)
{
    SDL_SetWindowIcon(window, icon);
}

void CSDL::FreeSurface(SDL_Surface* surface)
{
    SDL_FreeSurface(surface);
}

#ifdef __EMSCRIPTEN__
const char* CSDL::GetWindowTitle(SDL_Window* window)
{
    return SDL_GetWindowTitle(window);
}

const char* CSDL::GetCurrentVideoDriver()
{
    return SDL_GetCurrentVideoDriver();
}
#endif

SDL_Renderer* CSDL::CreateRenderer(SDL_Window* window, int index, Uint32 flags)
{
    SDL_Renderer* renderer = SDL_CreateRenderer(window, index, flags);
    if (!renderer)
        Error("CSDL::CreateRenderer");
    // SDL3 answers a request that no renderer meets with its software one, where SDL2 fails. One named
    // in SDL's hint, by the user or by CScreen on a big-endian machine, is used as it is.
    const char* requested = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (requested && *requested)
        return renderer;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0)
        Error("CSDL::CreateRenderer");
    if ((info.flags & flags) != flags) {
        SDL_SetError("No renderer has the flags asked for: SDL's %s renderer lacks 0x%x", info.name,
                     unsigned(flags & ~info.flags));
        Error("CSDL::CreateRenderer");
    }
    return renderer;
}

void CSDL::DestroyRenderer(SDL_Renderer* renderer)
{
    SDL_DestroyRenderer(renderer);
}

void CSDL::Quit()
{
    SDL_Quit();
}

void CSDL::Delay(Uint32 ms)
{
    SDL_Delay(ms);
}

int CSDL::PollEvent(SDL_Event* event)
{
    return SDL_PollEvent(event);
}

// SDL's Wayland driver reports a failed dispatch, a compositor gone for instance, as a plain quit
// event; the connection's own error state tells that apart from a close. (Xlib ends the process
// itself when it loses its X server.)
void CSDL::CheckDisplay([[maybe_unused]] SDL_Window* window)
{
#ifdef SDL_VIDEO_DRIVER_WAYLAND
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND)
        return;
    if (int error = wl_display_get_error(info.info.wl.display)) {
        SDL_SetError("The connection to the Wayland display was lost: %s", strerror(error));
        Error("CSDL::CheckDisplay");
    }
#endif
}

void CSDL::SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a)
{
    if (SDL_SetRenderDrawColor(renderer, r, g, b, a) != 0)
        Error("CSDL::SetRenderDrawColor");
}

void CSDL::RenderClear(SDL_Renderer* renderer)
{
    if (SDL_RenderClear(renderer) != 0)
        Error("CSDL::RenderClear");
}

void CSDL::RenderPresent(SDL_Renderer* renderer)
{
#ifdef __EMSCRIPTEN__
    // In the browser SDL yields after every present, and Chromium makes that yield at least 4 ms; the
    // frame's delay, which follows, yields anyway and lets the browser show the frame. The hint is
    // read at every call, SDL_Delay's included, so it is off for the present alone.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
    SDL_RenderPresent(renderer);
    SDL_ResetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY);
#else
    SDL_RenderPresent(renderer);
#endif
}

SDL_Texture* CSDL::CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h)
{
    SDL_Texture* texture = SDL_CreateTexture(renderer, format, access, w, h);
    if (!texture)
        Error("CSDL::CreateTexture");
    return texture;
}

void CSDL::UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch)
{
    if (SDL_UpdateTexture(texture, rect, pixels, pitch) != 0)
        Error("CSDL::UpdateTexture");
}

void CSDL::DestroyTexture(SDL_Texture* texture)
{
    SDL_DestroyTexture(texture);
}

void CSDL::RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source, const SDL_Rect* target)
{
    if (SDL_RenderCopy(renderer, texture, source, target) != 0)
        Error("CSDL::RenderCopy");
}
