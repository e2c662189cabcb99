/*
 * Runs sway for a test and drives it from outside: a pointer helper moves and clicks, swaymsg
 * closes the window, and grim copies its pixels. The constructor returns only once sway's two
 * sockets exist and the pointer helper has reported ready. Locate then stores the window's place,
 * id and app id; Capture, Move and Close work from these, so it must have succeeded first.
 */
#include "tests/kit/SwaySession.h"

#include "tests/kit/PointerHelper.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <tuple>
#include <time.h>
#include <unistd.h>

namespace {

const int outputWidth = 1920, outputHeight = 1080;

// A binary PPM as 0x00RRGGBB pixels; empty unless it is width x height.
std::vector<uint32_t> FromPpm(const std::string& ppm, int width, int height)
{
    std::istringstream in(ppm);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    // One byte of white space ends the header; reading on with >> could swallow pixels that look
    // like spaces. For a header of P6, 2 1 and 255, each on a line, start is 11 and 17 bytes are
    // needed.
    in.get();
    size_t start = size_t(in.tellg());
    if (magic != "P6" || w != width || h != height || max != 255 || ppm.size() < start + size_t(w) * size_t(h) * 3)
        return {};
    std::vector<uint32_t> out(size_t(w) * size_t(h));
    const unsigned char* p = reinterpret_cast<const unsigned char*>(ppm.data()) + start;
    for (uint32_t& pixel : out) {
        pixel = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        p += 3;
    }
    return out;
}

} // namespace

SwaySession::SwaySession() : runtime("zerolume-sway-")
{
    const passwd* nobody = getpwnam("nobody");
    // mkdtemp lets only the owner into the folder, so sway, run as nobody, could not make its
    // sockets there otherwise.
    if (!nobody || chown(runtime.path.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
        throw std::runtime_error("cannot give " + runtime.path + " to nobody");
    std::string config = runtime.path + "/config";
    // The temporary stream closes at the end of this statement, so the file is whole before sway
    // reads it.
    std::ofstream(config) << "output HEADLESS-1 mode " << outputWidth << "x" << outputHeight << " position 0 0\n"
                          << "default_border none\n"
                          << "default_floating_border none\n"
                          << "xwayland disable\n";
    std::string log = runtime.path + "/sway.log";
    sway = helpers.Start({"sway", "-c", config},
                         {"PATH=/usr/bin:/bin", "HOME=" + runtime.path, "XDG_RUNTIME_DIR=" + runtime.path,
                          "WLR_BACKENDS=headless", "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1"},
                         {false, false, log, nobody->pw_uid});
    for (int waited = 0; waited < 10000 && (display.empty() || ipc.empty()); waited += 10) {
        display = FindFile(runtime.path, "wayland-");
        ipc = FindFile(runtime.path, "sway-ipc.");
        timespec tick{0, 10 * 1000 * 1000};
        nanosleep(&tick, nullptr);
    }
    if (display.empty() || ipc.empty())
        throw std::runtime_error("sway did not start:\n" + Tail(log));
    // The display stays a bare name, which clients look up in XDG_RUNTIME_DIR; swaymsg and the
    // Python script get a full path.
    ipc = runtime.path + "/" + ipc;
#ifdef ZEROLUME_VIRTUAL_POINTER
    std::vector<std::string> env = Environment();
    env.push_back("PATH=/usr/bin:/bin");
    pointer = helpers.Start({ZEROLUME_VIRTUAL_POINTER, std::to_string(outputWidth), std::to_string(outputHeight)}, env,
                            {true, true, log});
    if (ReadLine(pointer.out, 10000) != "ready")
        throw std::runtime_error("no virtual pointer:\n" + Tail(log));
#else
    throw std::runtime_error("the virtual-pointer client is not built; make test-wayland builds it");
#endif
}

std::vector<std::string> SwaySession::Environment() const
{
    return {"WAYLAND_DISPLAY=" + display, "XDG_RUNTIME_DIR=" + runtime.path};
}

bool SwaySession::Locate(uint32_t)
{
    std::istringstream place(Output({"/usr/bin/python3", ZEROLUME_KIT "/sway-window.py", ipc, "Zerolume"}, {}, 10000));
    if (!(place >> view >> window.x >> window.y >> window.width >> window.height))
        return false;
    // The app id may be missing from the answer, and the read then leaves the string alone;
    // clearing it drops an earlier one.
    appId.clear();
    place >> appId;
    return true;
}

// grim draws the cursor in, so the pointer waits outside the window, at the output's far corner.
std::vector<uint32_t> SwaySession::Capture()
{
    if (pointerX >= window.x && pointerX < window.x + window.width && pointerY >= window.y &&
        pointerY < window.y + window.height) {
        Pointer(outputWidth - 1, outputHeight - 1);
        // Without waiting for the move to be handled, grim could still catch the cursor over the
        // window.
        Flush();
    }
    std::ostringstream area;
    area << window.x << "," << window.y << " " << window.width << "x" << window.height;
    return FromPpm(Output({"grim", "-t", "ppm", "-g", area.str(), "-"}, Environment(), 10000), window.width,
                   window.height);
}

void SwaySession::Pointer(int x, int y)
{
    // SendMove keeps the position on the output, and Capture must compare with where the pointer
    // really went.
    std::tie(pointerX, pointerY) = SendMove(pointer, x, y, outputWidth, outputHeight);
}

void SwaySession::Move(int x, int y)
{
    Pointer(window.x + x, window.y + y);
}

void SwaySession::Button(unsigned button, bool down)
{
    SendButton(pointer, button, down);
}

void SwaySession::Flush()
{
    SendSync(pointer);
}

// What the user's binding for closing a window does.
void SwaySession::Close()
{
    Output({"swaymsg", "-s", ipc, "[con_id=" + view + "] kill"}, {}, 10000);
}

void SwaySession::KillServer()
{
    // Only signals; the destructor of helpers reaps the process.
    kill(sway.pid, SIGKILL);
}
