#pragma once

#include "display/CColor.h"
#include "display/CSDL.h"

#include <cstdint>

// The window and a pixel buffer in memory that is uploaded whole to a texture on each Present.
// Set-up is Init then CreateBuffer; tear-down is Destroy, once.
class CScreen {
public:
    int32_t width;
    int32_t height;
    SDL_Window* window;
    SDL_Renderer* renderer;
    SDL_Texture* texture;
    CColor* pixels = nullptr; // width x height, row after row; null until CreateBuffer

    void Init(const char* title, int32_t w, int32_t h);
    void CreateBuffer();
    void Destroy();
    void Clear(CColor color);
    void Present();

    int32_t Index(int32_t x, int32_t y) const { return x + y * width; }
    // Unchecked: callers keep 0 <= x < width and 0 <= y < height.
    void SetPixel(int32_t x, int32_t y, CColor color) { pixels[Index(x, y)] = color; }
    CColor GetPixel(int32_t x, int32_t y) const { return pixels[Index(x, y)]; }

private:
    void CreateWindow(const char* title); // and its renderer
    void CreateTexture();
};

extern CScreen screen;
