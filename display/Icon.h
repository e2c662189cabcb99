#pragma once

// The window's icon: the package's icon of this size, red, green, blue and alpha bytes row after
// row, embedded at build time (the top-level CMakeLists.txt), for the viewer reads no files.
constexpr int iconSize = 128;
extern const unsigned char iconPixels[iconSize * iconSize * 4];
