#include "tests/kit/MutterSession.h"

#include "tests/kit/PointerHelper.h"
#include "tests/kit/XSession.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <linux/input-event-codes.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

// Room for the window, its title bar and a margin: mutter composites and casts every frame in
// software, so every pixel more slows the viewer.
const int monitorWidth = 1344, monitorHeight = 800;
// The frames as gst-launch writes them: BGRx, row after row, no gaps.
const size_t frameBytes = size_t(monitorWidth) * monitorHeight * 4;
// The ScreenCast stream's rate: enough to see a change soon, little enough to leave the processors
// to the viewer.
const char* const frameRate = "10/1";
// libdecor's title bar: 24 pixels high, the close button the last 32 pixels of it.
const int titleHeight = 24, buttonWidth = 32;

} // namespace

MutterSession::MutterSession(bool xwayland) : MutterSession(xwayland, "zerolume-mutter-")
{
    StartBus();
    StartCompositor({"mutter"});
    StartInput();
}

MutterSession::MutterSession(bool xwayland, const std::string& folderPrefix)
    : xwayland(xwayland), runtime(folderPrefix), log(runtime.path + "/session.log"),
      bus("unix:path=" + runtime.path + "/bus")
{
    environment = {"PATH=/usr/bin:/bin", "HOME=" + runtime.path, "XDG_RUNTIME_DIR=" + runtime.path,
                   "DBUS_SESSION_BUS_ADDRESS=" + bus, "GSETTINGS_BACKEND=memory"};
}

void MutterSession::StartBus()
{
    ProcessGroup::Helper dbus =
        Start({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + bus, "--print-address=1"}, true);
    if (ReadLine(dbus.out, 10000).empty())
        throw std::runtime_error("no session bus:\n" + Tail(log));
}

void MutterSession::StartCompositor(std::vector<std::string> argv)
{
    for (const char* option : {"--headless", "--wayland", "--wayland-display=wayland-0", "--virtual-monitor"})
        argv.push_back(option);
    argv.push_back(std::to_string(monitorWidth) + "x" + std::to_string(monitorHeight));
    if (!xwayland)
        argv.push_back("--no-x11");
    mutter = Start(argv);
    for (int waited = 0; waited < 20000 && FindFile(runtime.path, "wayland-0").empty(); waited += 10)
        SleepMs(10);
    if (xwayland) {
        // mutter names its X display only in its log.
        const std::string announcement = "Using public X11 display ";
        for (int waited = 0; waited < 20000 && display.empty(); waited += 10) {
            std::string text = ReadFile(log);
            size_t at = text.find(announcement);
            if (at != std::string::npos)
                display = text.substr(at + announcement.size(),
                                      text.find_first_of(", \n", at + announcement.size()) - at - announcement.size());
            SleepMs(10);
        }
        authority = FindFile(runtime.path, ".mutter-Xwaylandauth.");
        if (display.empty() || authority.empty())
            throw std::runtime_error("mutter started no XWayland:\n" + Tail(log));
        authority = runtime.path + "/" + authority;
    }
    if (FindFile(runtime.path, "wayland-0").empty())
        throw std::runtime_error("mutter did not start:\n" + Tail(log));
}

void MutterSession::StartInput()
{
    Start({"pipewire"});
    // wireplumber gives up at once if PipeWire does not listen yet, and without it no screen cast
    // ever starts: a loaded machine can start it first.
    const std::string pipewire = runtime.path + "/pipewire-0";
    for (int waited = 0; waited < 20000 && !Listens(pipewire); waited += 10)
        SleepMs(10);
    if (!Listens(pipewire))
        throw std::runtime_error("PipeWire did not start:\n" + Tail(log));
    Start({"wireplumber"});
    input = Start({"/usr/bin/python3", ZEROLUME_KIT "/remote-desktop.py"}, true, true);
    std::string node = ReadLine(input.out, 20000);
    if (node.rfind("node ", 0) != 0)
        throw std::runtime_error("no remote desktop session:\n" + Tail(log));
    // The pointer is on the screen before the viewer starts, as a desktop's mouse is, in the corner
    // where no window opens. mutter gives its seat a pointer only with the first motion; a client
    // makes its pointer objects then, and mutter 48 sends them no enter for the surface that the
    // motion already put the pointer over, nor any event until the pointer moves onto another.
    SendMove(input, 0, 0, monitorWidth, monitorHeight);
    Flush();
    cast = Start({"gst-launch-1.0", "-q", "pipewiresrc", "path=" + node.substr(5), "!",
                  std::string("video/x-raw,format=BGRx,max-framerate=") + frameRate, "!", "fdsink", "fd=1"},
                 true);
    reader = std::thread(&MutterSession::Read, this, cast.out);
}

MutterSession::~MutterSession()
{
    if (cast.pid > 0)
        kill(cast.pid, SIGKILL);
    if (reader.joinable())
        reader.join();
    if (mutter.pid > 0)
        KillServer();
}

ProcessGroup::Helper MutterSession::Start(const std::vector<std::string>& argv, bool output, bool input)
{
    return helpers.Start(argv, environment, {input, output, log});
}

void MutterSession::Read(int fd)
{
    std::vector<uint8_t> frame(frameBytes);
    for (;;) {
        for (size_t done = 0; done < frameBytes;) {
            ssize_t n = read(fd, frame.data() + done, frameBytes - done);
            if (n <= 0)
                return;
            done += size_t(n);
        }
        {
            std::lock_guard<std::mutex> hold(frameLock);
            latest.swap(frame);
            ++frames;
        }
        frameCame.notify_all();
        frame.resize(frameBytes);
    }
}

bool MutterSession::NextFrame()
{
    std::unique_lock<std::mutex> hold(frameLock);
    bool fresh = frameCame.wait_for(hold, std::chrono::seconds(1), [&] { return frames != seen; });
    seen = frames;
    return fresh;
}

std::vector<std::string> MutterSession::Environment() const
{
    std::vector<std::string> env{"WAYLAND_DISPLAY=wayland-0", "XDG_RUNTIME_DIR=" + runtime.path,
                                 "DBUS_SESSION_BUS_ADDRESS=" + bus};
    if (xwayland) {
        env.push_back("DISPLAY=" + display);
        env.push_back("XAUTHORITY=" + authority);
    }
    return env;
}

uint32_t MutterSession::Pixel(const std::vector<uint8_t>& frame, int x, int y)
{
    const uint8_t* p = frame.data() + (size_t(x) + size_t(y) * monitorWidth) * 4;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// The widest run of `rgb` in the first row that has one of a window's width, and the rows below
// that repeat it, if two frames show it alike: mutter may still be moving the window into place.
bool MutterSession::Locate(uint32_t rgb)
{
    const int narrowest = 64;
    uint64_t number;
    std::vector<uint8_t> frame;
    {
        std::lock_guard<std::mutex> hold(frameLock);
        frame = latest;
        number = frames;
    }
    if (frame.empty())
        return false;
    Area found;
    for (int y = top; y < monitorHeight && found.width == 0; ++y) {
        for (int x = 0; x < monitorWidth; ++x) {
            int run = 0;
            while (x + run < monitorWidth && Pixel(frame, x + run, y) == rgb)
                ++run;
            if (run >= narrowest && run > found.width)
                found = {x, y, run, 0};
            x += run;
        }
    }
    if (found.width == 0)
        return false;
    auto repeats = [&](int y) {
        for (int x = found.x; x < found.x + found.width; ++x)
            if (Pixel(frame, x, y) != rgb)
                return false;
        return true;
    };
    while (found.y + found.height < monitorHeight && repeats(found.y + found.height))
        ++found.height;
    bool steady = number != locatedIn && found.x == located.x && found.y == located.y && found.width == located.width &&
                  found.height == located.height;
    located = found;
    locatedIn = number;
    if (steady)
        window = found;
    return steady;
}

std::vector<uint32_t> MutterSession::Capture()
{
    std::lock_guard<std::mutex> hold(frameLock);
    if (latest.empty() || window.width == 0)
        return {};
    std::vector<uint32_t> out;
    out.reserve(size_t(window.width) * size_t(window.height));
    for (int y = window.y; y < window.y + window.height; ++y)
        for (int x = window.x; x < window.x + window.width; ++x)
            out.push_back(Pixel(latest, x, y));
    return out;
}

void MutterSession::Move(int x, int y)
{
    SendMove(input, window.x + x, window.y + y, monitorWidth, monitorHeight);
}

void MutterSession::Button(unsigned button, bool down)
{
    SendButton(input, button, down);
}

void MutterSession::Flush()
{
    SendSync(input);
}

// Natively through the close button at the end of libdecor's title bar, above the window, once it
// shows the pointer over it: mutter hands a press that comes straight after the pointer entered
// another surface to the surface it left. Through XWayland with mutter's binding for closing a window.
void MutterSession::Close()
{
    if (!xwayland) {
        const int x = window.width - buttonWidth / 2, y = -titleHeight / 2;
        auto button = [&] {
            std::lock_guard<std::mutex> hold(frameLock);
            return latest.empty() ? 0 : Pixel(latest, window.x + x - buttonWidth / 4, window.y + y);
        };
        uint32_t before = button();
        Move(x, y);
        Flush();
        for (int waited = 0; waited < 5000 && button() == before; waited += 20)
            SleepMs(20);
        Button(1, true);
        Button(1, false);
    } else {
        const std::pair<int, bool> keys[] = {
            {KEY_LEFTALT, true}, {KEY_F4, true}, {KEY_F4, false}, {KEY_LEFTALT, false}};
        for (auto [key, down] : keys)
            Send(input.in, "key " + std::to_string(key) + (down ? " 1\n" : " 0\n"));
    }
    Flush();
}

// Also at the end of the session: mutter leaves its X displays' lock files and sockets behind
// unless it has time to shut XWayland down, which a busy machine may not give it.
void MutterSession::KillServer()
{
    kill(mutter.pid, SIGKILL);
    waitpid(mutter.pid, nullptr, 0);
    RemoveXDisplays(mutter.pid);
    mutter.pid = -1;
}
