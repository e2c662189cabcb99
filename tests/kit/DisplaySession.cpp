/*
 * Starts the display session that the environment selects and supplies the waiting and pointer
 * logic that sessions can share. The waits poll: they take a fresh capture, compare it with a
 * colour or an earlier capture, sleep and try again. Pointer input goes as text lines to a helper
 * process, and a sync line holds the caller until that helper answers. A window has to be located
 * before its pixels mean anything, so FindWindowShowing comes first.
 */
#include "tests/kit/DisplaySession.h"

#include "tests/kit/GnomeShellSession.h"
#include "tests/kit/KWinSession.h"
#include "tests/kit/MutterSession.h"
#include "tests/kit/PointerHelper.h"
#include "tests/kit/Process.h"
#include "tests/kit/SwaySession.h"
#include "tests/kit/Viewer.h"
#include "tests/kit/XSession.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <linux/input-event-codes.h>
#include <stdexcept>
#include <time.h>

bool DisplaySession::FindWindowShowing(uint32_t rgb, int timeoutMs)
{
    // Only the sleeps count towards the timeout, not the time spent capturing; a timeout of 0
    // still gets one look.
    for (int waited = 0; waited <= timeoutMs; waited += 50) {
        if (Locate(rgb)) {
            std::vector<uint32_t> pixels = Capture();
            // all_of is true for an empty range, so a failed capture must be ruled out first.
            if (!pixels.empty() && std::all_of(pixels.begin(), pixels.end(), [&](uint32_t p) { return p == rgb; }))
                return true;
        }
        SleepMs(50);
    }
    return false;
}

void DisplaySession::Size(int& width, int& height) const
{
    width = window.width;
    height = window.height;
}

bool DisplaySession::NextFrame()
{
    SleepMs(50);
    return true;
}

// Still for a while and for several new frames, so that a screen that is slow to show the viewer's
// frames does not pass for one that shows no change.
std::optional<std::vector<uint32_t>> DisplaySession::Settled()
{
    using Clock = std::chrono::steady_clock;
    // Under an emulator a frame, with its image sent over the connection, takes up to about a second.
    const int slower = emulator ? 5 : 1;
    const int stillFrames = 6;
    std::vector<uint32_t> last = Capture();
    auto since = Clock::now(), start = since;
    int frames = 0;
    // Both conditions must hold: 600 ms (3 s under an emulator) without change, and six new
    // frames. At 50 ms a frame, six take only 300 ms, so the time decides; with slower frames the
    // count does.
    while (Clock::now() - since < slower * std::chrono::milliseconds(600) || frames < stillFrames) {
        if (Clock::now() - start > slower * std::chrono::seconds(60))
            return std::nullopt;
        // Adds 1 for a new frame and 0 when none came.
        frames += NextFrame();
        std::vector<uint32_t> now = Capture();
        if (now != last) {
            last = now;
            since = Clock::now();
            // Any change restarts both the time and the count.
            frames = 0;
        }
    }
    return last;
}

bool DisplaySession::Changes(const std::vector<uint32_t>& before, int timeoutMs)
{
    for (int waited = 0; waited <= timeoutMs; waited += 20) {
        if (Capture() != before)
            return true;
        SleepMs(20);
    }
    return false;
}

// The Linux input code of a button.
static unsigned InputCode(unsigned button)
{
    // X numbering: 1 is left, 2 is middle, and any other number becomes right.
    switch (button) {
    case 1: return BTN_LEFT;
    case 2: return BTN_MIDDLE;
    default: return BTN_RIGHT;
    }
}

std::pair<int, int> SendMove(const ProcessGroup::Helper& pointer, int x, int y, int screenWidth, int screenHeight)
{
    // Clamps to the screen, so x = 1300 on a 1280-wide screen becomes 1279; the caller gets back
    // the position actually sent.
    x = std::min(std::max(x, 0), screenWidth - 1);
    y = std::min(std::max(y, 0), screenHeight - 1);
    Send(pointer.in, "move " + std::to_string(x) + " " + std::to_string(y) + "\n");
    return {x, y};
}

void SendButton(const ProcessGroup::Helper& pointer, unsigned button, bool down)
{
    Send(pointer.in, "button " + std::to_string(InputCode(button)) + (down ? " 1\n" : " 0\n"));
}

void SendSync(const ProcessGroup::Helper& pointer)
{
    Send(pointer.in, "sync\n");
    ReadLine(pointer.out, 30000);
}

void DisplaySession::Click(int x, int y, unsigned button)
{
    // A button line carries no position, so the move must go first.
    Move(x, y);
    Button(button, true);
    Button(button, false);
}

std::unique_ptr<DisplaySession> StartSession()
{
    const char* variable = getenv("ZEROLUME_SESSION");
    // Unset and empty both mean xvfb.
    std::string name = variable && *variable ? variable : "xvfb";
    if (name == "xvfb")
        return std::make_unique<XSession>();
    if (name == "sway")
        return std::make_unique<SwaySession>();
    if (name == "mutter")
        return std::make_unique<MutterSession>(false);
    if (name == "mutter-xwayland")
        return std::make_unique<MutterSession>(true);
    if (name == "kwin")
        return std::make_unique<KWinSession>();
    if (name == "gnome-shell")
        return std::make_unique<GnomeShellSession>(false);
    if (name == "gnome-shell-xwayland")
        return std::make_unique<GnomeShellSession>(true);
    throw std::runtime_error("ZEROLUME_SESSION=" + name + ": no such session");
}

bool WritePpm(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    fprintf(f, "P6\n%d %d\n255\n", width, height);
    for (uint32_t p : pixels) {
        // 0xFF8000 gives the bytes 255, 128, 0 on any byte order.
        unsigned char rgb[3] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
        fwrite(rgb, 1, 3, f);
    }
    // Closing flushes buffered bytes, so a write error can surface only here.
    return fclose(f) == 0;
}
