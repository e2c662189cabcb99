#pragma once

#include "tests/kit/DisplaySession.h"
#include "tests/kit/Process.h"

// sway, headless on one 1920x1080 output, with its default tiling and no rule for the viewer's window.
// sway will not run as root, so it runs as nobody, in a runtime folder of nobody's; a client of
// root's can still use its sockets. The pointer is a virtual-pointer device (VirtualPointer.cpp),
// made before the viewer starts; grim reads the pixels back.
class SwaySession : public DisplaySession {
public:
    SwaySession();

    std::vector<std::string> Environment() const override;
    bool Wayland() const override { return true; }
    std::optional<std::string> DesktopId() override { return appId; }
    std::vector<uint32_t> Capture() override;
    void Move(int x, int y) override;
    void Button(unsigned button, bool down) override;
    void Flush() override;
    void Close() override;
    void KillServer() override;

protected:
    // By title, in sway's layout tree.
    bool Locate(uint32_t rgb) override;

private:
    void Pointer(int x, int y);

    TempDir runtime; // goes after the helpers, which use it
    ProcessGroup helpers;
    ProcessGroup::Helper sway, pointer;
    std::string display, ipc;
    std::string view;  // sway's id for the window
    std::string appId; // and its app id
    int pointerX = 0, pointerY = 0;
};
