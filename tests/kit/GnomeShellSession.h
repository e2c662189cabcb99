#pragma once

#include "tests/kit/MutterSession.h"

#include <ostream>
#include <string>
#include <vector>

// GNOME Shell, which is mutter with the shell on top: the same session as MutterSession's, with
// input, screen cast, title bars and close alike, the shell started headless in its place. It runs
// in a mount namespace of its own, with a tmpfs over /run/systemd and a system bus with no system
// service on it, and sees the desktop entry and icons that `cmake --install` puts into the session's folder.
// The shell's overview, which it opens at start-up, is closed before the viewer starts.
class GnomeShellSession : public MutterSession {
public:
    explicit GnomeShellSession(bool xwayland);

    // A window as the shell's window tracker has it: the id of the application it gave the window,
    // its desktop entry's ("org.zerolume.Zerolume.desktop") or "window:N" for a window that it
    // matched to none, and whether the window came through XWayland.
    struct Window {
        std::string app;
        bool x11 = false;
        bool operator==(const Window& other) const { return app == other.app && x11 == other.x11; }
        friend void PrintTo(const Window& window, std::ostream* out)
        {
            *out << window.app << (window.x11 ? " through XWayland" : " on Wayland");
        }
    };
    // Every window titled `title`.
    std::vector<Window> Windows(const std::string& title);
    // Where the viewer's desktop entry is installed.
    std::string Prefix() const { return runtime.path + "/prefix"; }

private:
    // The JSON of what the JavaScript `code` gives, run in the shell (its Eval, in unsafe mode).
    std::string Eval(const std::string& code);
    std::string Call(const std::vector<std::string>& call);
};
