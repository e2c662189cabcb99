#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A display server that a test starts for itself, with the viewer's window on it: real pointer
// events, the window's pixels read back from the screen, and a close as its user would make it.
// Window coordinates throughout; buttons numbered as X numbers them (1 left, 2 middle, 3 right).
// The server and every helper process go with the object.
class DisplaySession {
public:
    virtual ~DisplaySession() = default;

    // The NAME=value entries that put a program on this display, as a desktop session's would.
    virtual std::vector<std::string> Environment() const = 0;
    // Whether SDL, left to choose, talks Wayland here rather than X11.
    virtual bool Wayland() const = 0;

    // Waits for the viewer's window (titled "Zerolume") until all its pixels are 0x00RRGGBB `rgb`;
    // false once the timeout has passed.
    bool FindWindowShowing(uint32_t rgb, int timeoutMs);
    // The window's size, as shown.
    void Size(int& width, int& height) const;
    // The name by which the desktop matches the window to a desktop entry, as the session has it once
    // the window is found: its X11 class, its Wayland app id, empty if it has none; nothing where the
    // session tells no client.
    virtual std::optional<std::string> DesktopId() { return std::nullopt; }

    // The window's pixels as 0x00RRGGBB, row after row; empty if the window is gone.
    virtual std::vector<uint32_t> Capture() = 0;
    // The window's pixels once they have stopped changing for a while, as they do when the
    // passes after an edit are done; nothing if they are still changing after a minute.
    std::optional<std::vector<uint32_t>> Settled();
    // Whether the window's pixels come to differ from `before` within the timeout.
    bool Changes(const std::vector<uint32_t>& before, int timeoutMs);

    virtual void Move(int x, int y) = 0;
    virtual void Button(unsigned button, bool down) = 0;
    void Click(int x, int y, unsigned button);
    // Returns once the server has taken every event sent before.
    virtual void Flush() = 0;

    // Closes the window as its user would.
    virtual void Close() = 0;
    // Ends the display server at once, as a crash would.
    virtual void KillServer() = 0;

protected:
    // Waits until the screen may show something new: by default a while, as the screen is read
    // straight from the server. False if no new frame came.
    virtual bool NextFrame();

    struct Area {
        int x = 0, y = 0, width = 0, height = 0;
    };
    // Where the window is on the screen, if it is there yet. `rgb` is the colour it shows, which
    // finds it where nothing else names it.
    virtual bool Locate(uint32_t rgb) = 0;
    Area window; // set by Locate
};

// The session that ZEROLUME_SESSION names: xvfb (the default), sway, mutter, mutter-xwayland,
// kwin, gnome-shell or gnome-shell-xwayland.
std::unique_ptr<DisplaySession> StartSession();

// Writes 0x00RRGGBB pixels as a binary PPM image.
bool WritePpm(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height);
