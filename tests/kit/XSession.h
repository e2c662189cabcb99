#pragma once

#include "tests/kit/DisplaySession.h"

#include <sys/types.h>

#include <string>
#include <utility>

// Xlib's own names, without its macros, which clash with GoogleTest's.
struct _XDisplay;
using XWindow = unsigned long;

// Removes the lock files and sockets of the X displays that the server, gone and waited for, held:
// a server that is killed leaves them behind.
void RemoveXDisplays(pid_t server);

// The 0xRRGGBB of each pixel of a rectangle of an X window, row after row; none if X has no image.
std::vector<uint32_t> XPixels(_XDisplay* display, XWindow window, int x, int y, int width, int height);

// A private Xvfb on a free display, with XTest for the pointer and XGetImage for the pixels.
class XSession : public DisplaySession {
public:
    XSession();
    ~XSession() override;
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    std::vector<std::string> Environment() const override { return {"DISPLAY=" + name}; }
    bool Wayland() const override { return false; }
    std::optional<std::string> DesktopId() override { return WmClass().second; }
    // The window's WM_CLASS: its instance and class names.
    std::pair<std::string, std::string> WmClass();
    // The window's _NET_WM_ICON as it holds it: width, height, then 0xAARRGGBB pixels row after row
    // (each image in turn, if there are several); empty if it has none.
    std::vector<uint32_t> WmIcon();
    std::vector<uint32_t> Capture() override;
    void Move(int x, int y) override;
    void Button(unsigned button, bool down) override;
    void Flush() override;
    // What a window manager sends when the user closes the window.
    void Close() override;
    void KillServer() override;

protected:
    // The viewable top-level window with the viewer's title. SDL may replace its first window when
    // it sets up an OpenGL renderer: only the one it draws into turns a single colour.
    bool Locate(uint32_t rgb) override;

private:
    _XDisplay* display = nullptr;
    XWindow found = 0;
    pid_t server = -1;
    int notify = -1;
    std::string name;
};
