#pragma once

#include "tests/kit/DisplaySession.h"
#include "tests/kit/Process.h"

struct _XDisplay;

// KWin, KDE Plasma's compositor, with one 1344x800 output, on a private session bus and with private
// configuration, data and cache folders, as a Plasma session of its own: KWin 5 on its virtual
// backend, its screen read through its ScreenShot2 API; KWin 6, which composites a virtual output in
// software without screenshots, as a window filling a private Xvfb, read back there. The viewer is on
// Wayland, with the title bar that KWin draws for it (Breeze); the window is found through KWin's
// scripting and closed through the title bar's close button. Pointer, screenshots and scripts go
// through one helper (KWinHelper.cpp), which a desktop entry in KWin's data folder grants the
// fake-input protocol and the ScreenShot2 API. The viewer's desktop entry and icons are installed
// there too.
class KWinSession : public DisplaySession {
public:
    using DisplaySession::Area;

    KWinSession();
    ~KWinSession() override;

    std::vector<std::string> Environment() const override;
    bool Wayland() const override { return true; }
    // The desktop file name that KWin gives the window, the name it looks its entry up by.
    std::optional<std::string> DesktopId() override { return described.desktopFileName; }
    std::vector<uint32_t> Capture() override;
    void Move(int x, int y) override;
    void Button(unsigned button, bool down) override;
    void Flush() override;
    void Close() override;
    void KillServer() override;

    // The window as KWin's scripting describes it, from the last Locate.
    struct Description {
        std::string caption, resourceClass, desktopFileName, icon;
        Area frame, buffer; // with its decoration, and the picture alone
        int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
        bool resizeable = true;
        bool hasIcon = false; // KWin shows an icon for the window, named `icon` where Qt names it
    };
    Description Described() const { return described; }
    // Screen pixels as 0x00RRGGBB, row after row; empty if KWin gave none.
    std::vector<uint32_t> CaptureScreen(Area area);

protected:
    bool Locate(uint32_t rgb) override;

private:
    TempDir runtime; // goes after the helpers, which use it
    ProcessGroup helpers;
    ProcessGroup::Helper kwin, helper, xvfb;
    bool nested = false;    // KWin as a window in a private Xvfb, not on its virtual backend
    _XDisplay* x = nullptr; // that Xvfb
    std::string log, bus;
    int scripts = 0;
    Description described;
};
