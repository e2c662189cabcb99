#include "display/CScreen.h"

#include "display/Icon.h"

#include <algorithm>

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>

#include <cstring>
#include <string>

namespace {
// A lost WebGL context comes back empty: SDL's renderer holds shaders and a texture that no longer
// exist, and SDL 2.26 does not notice. The buffer is still in memory, so a window, renderer and
// texture made anew show the same picture at the next Present. The window too: deleting the old GL
// context makes emscripten drop every event handler on the canvas, SDL's mouse and this one's, and
// SDL sets them up again only for a new window.
bool contextRestored = false;

EM_BOOL OnContextRestored(int, const void*, void*)
{
    contextRestored = true;
    return EM_FALSE;
}
} // namespace
#endif

CScreen screen;

void CScreen::Init(const char* title, int32_t w, int32_t h)
{
#if defined(__unix__) && !defined(__EMSCRIPTEN__)
    // Desktops match a window to its launcher by its X11 class and Wayland app id, which SDL 2 takes
    // from the executable's name unless this variable names them (read as its video starts); SDL 3,
    // also under sdl2-compat, reads the hint. Both the desktop entry's id; the user's own still win.
    const char* desktopId = "org.zerolume.Zerolume";
    sdl.SetEnvironment("SDL_VIDEO_X11_WMCLASS", desktopId);
    sdl.SetHint("SDL_APP_ID", desktopId);
#endif
    sdl.Init(SDL_INIT_VIDEO);
    width = w;
    height = h;
    CreateWindow(title);
}

void CScreen::CreateWindow(const char* title)
{
#if SDL_BYTEORDER == SDL_BIG_ENDIAN
    // On X11 SDL's GL renderers, and its software one while it shows frames through a GL texture,
    // end in Mesa's software path, which sends a big-endian client's pixels to the X server unmarked:
    // on a little-endian server every pixel shows byte-reversed. SDL's own framebuffer marks them.
    // Normal priority: what the user sets in the environment still wins.
    sdl.SetHint(SDL_HINT_RENDER_DRIVER, "software");
    sdl.SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
#endif
    window = sdl.CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, SDL_WINDOW_SHOWN);
    // Not resizable is a wish that some window systems leave to the compositor: SDL's Wayland driver
    // gives such a window no size limits, and a tiling compositor then stretches it over a tile.
    // Limits of exactly its size keep it as it is everywhere.
    sdl.SetWindowMinimumSize(window, width, height);
    sdl.SetWindowMaximumSize(window, width, height);
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
    // Windows takes the program's own icon, drawn at each size it shows; the browser, the page's.
    // SDL keeps a copy of the pixels. Without a surface (no memory) the window only lacks its icon.
    SDL_Surface* icon = sdl.CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(iconPixels), iconSize, iconSize,
                                                           32, iconSize * 4, SDL_PIXELFORMAT_RGBA32);
    sdl.SetWindowIcon(window, icon);
    sdl.FreeSurface(icon);
#endif
    renderer = sdl.CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
#ifdef __EMSCRIPTEN__
    // The suites run under node, with a video driver that has no canvas.
    if (strcmp(sdl.GetCurrentVideoDriver(), "emscripten") == 0)
        emscripten_set_webglcontextrestored_callback("#canvas", nullptr, EM_FALSE, OnContextRestored);
#endif
}

void CScreen::CreateTexture()
{
    // Named by memory order, as CColor lays out its channels.
    texture = sdl.CreateTexture(renderer, SDL_PIXELFORMAT_BGRA32, SDL_TEXTUREACCESS_STATIC, width, height);
}

void CScreen::CreateBuffer()
{
    CreateTexture();
    pixels = new CColor[width * height];
    // Transparent black until something is drawn.
    std::fill_n(pixels, width * height, CColor(0, 0, 0, 0));
}

void CScreen::Destroy()
{
    // The frame loop ends on a quit event, which is also how SDL reports a lost display: that is a
    // failure, not a close, and nothing is left to tear down on a display that has gone.
    sdl.CheckDisplay(window);
    if (pixels) {
        delete[] pixels;
        sdl.DestroyTexture(texture);
    }
    sdl.DestroyRenderer(renderer);
    sdl.DestroyWindow(window);
    sdl.Quit();
}

// With a buffer only the buffer changes, and shows at the next Present.
void CScreen::Clear(CColor color)
{
    if (pixels) {
        std::fill_n(pixels, width * height, color);
        return;
    }
    uint32_t argb = color.Packed();
    sdl.SetRenderDrawColor(renderer, argb >> 16, argb >> 8, argb, argb >> 24);
    sdl.RenderClear(renderer);
}

void CScreen::Present()
{
#ifdef __EMSCRIPTEN__
    if (contextRestored) {
        contextRestored = false;
        std::string title = sdl.GetWindowTitle(window);
        sdl.DestroyRenderer(renderer); // and its texture
        sdl.DestroyWindow(window);
        CreateWindow(title.c_str());
        if (pixels)
            CreateTexture();
    }
#endif
    if (pixels) {
        sdl.UpdateTexture(texture, nullptr, pixels, width * 4);
        sdl.RenderCopy(renderer, texture, nullptr, nullptr);
    }
    sdl.RenderPresent(renderer);
}
