#pragma once

#include <SDL.h>

// Every call the program makes into SDL. The checked ones end the process on failure with
// "Error in <operation> : <SDL's error>" on standard output and status 1.
class CSDL {
public:
    void Init(Uint32 flags);
    void SetHint(const char* name, const char* value);
    // Sets an environment variable that SDL reads, unless the user has set it.
    void SetEnvironment(const char* name, const char* value);
    SDL_Window* CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags);
    void SetWindowMinimumSize(SDL_Window* window, int w, int h);
    void SetWindowMaximumSize(SDL_Window* window, int w, int h);
    void DestroyWindow(SDL_Window* window);
    SDL_Surface* CreateRGBSurfaceWithFormatFrom(void* pixels, int w, int h, int depth, int pitch, Uint32 format);
    void SetWindowIcon(SDL_Window* window, SDL_Surface* icon);
    void FreeSurface(SDL_Surface* surface);
#ifdef __EMSCRIPTEN__
    // For a window made anew after the browser gives back a lost WebGL context (CScreen::Present).
    const char* GetWindowTitle(SDL_Window* window);
    const char* GetCurrentVideoDriver();
#endif
    SDL_Renderer* CreateRenderer(SDL_Window* window, int index, Uint32 flags);
    void DestroyRenderer(SDL_Renderer* renderer);
    void Quit();
    void Delay(Uint32 ms);
    int PollEvent(SDL_Event* event);
    void CheckDisplay(SDL_Window* window);
    void SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a);
    void RenderClear(SDL_Renderer* renderer);
    void RenderPresent(SDL_Renderer* renderer);
    SDL_Texture* CreateTexture(SDL_Renderer* renderer, Uint32 format, int access, int w, int h);
    void UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch);
    void DestroyTexture(SDL_Texture* texture);
    void RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source, const SDL_Rect* target);

private:
    // No tear-down on this path: exit flushes standard output and the operating system frees the rest.
    [[noreturn]] static void Error(const char* name);
};

extern CSDL sdl;
