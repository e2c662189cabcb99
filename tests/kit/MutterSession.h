#pragma once

#include "tests/kit/DisplaySession.h"
#include "tests/kit/Process.h"

#include <condition_variable>
#include <mutex>
#include <thread>

// mutter, GNOME's compositor, headless with one 1344x800 monitor, on a private session bus. Natively,
// SDL draws the window's title bar with libdecor and the window is closed through its close button;
// through XWayland, as a GNOME session offers it, mutter draws the title bar and Alt+F4 closes the
// window. Input goes through mutter's RemoteDesktop API (remote-desktop.py); its ScreenCast API sends
// the monitor's frames, without the cursor, through PipeWire to gst-launch. mutter names its
// windows to no client, so the window is found as the rectangle of the colour it shows.
class MutterSession : public DisplaySession {
public:
    explicit MutterSession(bool xwayland);
    ~MutterSession() override;

    std::vector<std::string> Environment() const override;
    bool Wayland() const override { return !xwayland; }
    std::vector<uint32_t> Capture() override;
    void Move(int x, int y) override;
    void Button(unsigned button, bool down) override;
    void Flush() override;
    void Close() override;
    void KillServer() override;

protected:
    // A session that the derived class starts step by step, as the public constructor does: the
    // bus, the compositor, then the input and the screen cast.
    MutterSession(bool xwayland, const std::string& folderPrefix);
    void StartBus();
    // `argv` is the compositor with what goes before its options, as a wrapper does.
    void StartCompositor(std::vector<std::string> argv);
    void StartInput();
    ProcessGroup::Helper Start(const std::vector<std::string>& argv, bool output = false, bool input = false);

    // Until the stream's next frame, or a second without one.
    bool NextFrame() override;
    bool Locate(uint32_t rgb) override;

    bool xwayland;
    TempDir runtime; // goes after the helpers, which use it
    std::string log, bus;
    // Every helper's environment: this session's alone, whatever session the tests run in.
    std::vector<std::string> environment;
    // The rows above the windows' area, where Locate looks for none: a shell's top bar.
    int top = 0;

private:
    // Keeps the latest frame that gst-launch writes.
    void Read(int fd);
    static uint32_t Pixel(const std::vector<uint8_t>& frame, int x, int y);

    ProcessGroup helpers;
    ProcessGroup::Helper mutter, input, cast;
    std::string display, authority;
    std::mutex frameLock;
    std::condition_variable frameCame;
    std::vector<uint8_t> latest; // guarded by frameLock, as is frames
    uint64_t frames = 0;
    uint64_t seen = 0; // the frame that NextFrame last saw
    std::thread reader;
    Area located; // found in frame number locatedIn
    uint64_t locatedIn = 0;
};
