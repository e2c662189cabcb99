#pragma once

#include <cstdint>

// Four 8-bit channels in the memory order blue, green, red, alpha: SDL's BGRA32 on either byte order,
// which is ARGB8888 where a 32-bit word is stored little-endian. Packed() is the value 0xAARRGGBB.
class CColor {
public:
    uint8_t blue;
    uint8_t green;
    uint8_t red;
    uint8_t alpha;

    CColor() : CColor(0, 0, 0, 255) {}
    CColor(int red, int green, int blue, int alpha)
        : blue(uint8_t(blue)), green(uint8_t(green)), red(uint8_t(red)), alpha(uint8_t(alpha))
    {
    }
    explicit CColor(uint32_t argb) : CColor(argb >> 16, argb >> 8, argb, argb >> 24) {}

    uint32_t Packed() const { return uint32_t(alpha) << 24 | red << 16 | green << 8 | blue; }
};

static_assert(sizeof(CColor) == 4, "a colour is one 32-bit pixel");
