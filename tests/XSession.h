#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// Xlib's own names, without its macros, which clash with GoogleTest's.
struct _XDisplay;
using XWindow = unsigned long;

// A private Xvfb on a free display, and a client connection to it. The server goes with the object.
class XSession {
public:
    XSession();
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    std::string DisplayVar() const { return "DISPLAY=" + name; }

    // The viewable top-level window with this title once all its pixels are 0x00RRGGBB `rgb`, or 0
    // once the timeout has passed. Windows that vanish meanwhile are looked for again: SDL may
    // replace its first window when it sets up an OpenGL renderer, and only the window that the
    // program draws into turns a single colour (the root is patterned).
    XWindow FindWindowShowing(const char* title, uint32_t rgb, int timeoutMs);
    void Size(XWindow w, int& width, int& height);

    // The window's pixels as 0x00RRGGBB, row after row; empty if the window is gone.
    std::vector<uint32_t> Capture(XWindow w);

    // The window's pixels once they have stopped changing for a while, as they do when the
    // passes after an edit are done.
    std::vector<uint32_t> Settled(XWindow w);

    // Whether the window's pixels come to differ from `before` within the timeout.
    bool Changes(XWindow w, const std::vector<uint32_t>& before, int timeoutMs);

    // Real pointer events through the XTest extension, in window coordinates.
    void Move(XWindow w, int x, int y);
    void Button(unsigned button, bool down);
    void Click(XWindow w, int x, int y, unsigned button);
    void Flush();

    // What a window manager sends when the user closes the window.
    void RequestClose(XWindow w);

    _XDisplay* display = nullptr;

private:
    XWindow placed = 0;
    int originX = 0, originY = 0;
    pid_t server = -1;
    int notify = -1;
    std::string name;
};

// Writes 0x00RRGGBB pixels as a binary PPM image.
bool WritePpm(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height);
