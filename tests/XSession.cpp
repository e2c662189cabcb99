#include "tests/XSession.h"

#include "tests/Process.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

void SleepMs(int ms)
{
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, nullptr);
}

Window FindIn(Display* d, Window w, const char* title)
{
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        bool match = strcmp(name, title) == 0;
        XFree(name);
        XWindowAttributes a;
        if (match && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable)
            return w;
    }
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i)
            found = FindIn(d, children[i], title);
        if (children)
            XFree(children);
    }
    return found;
}

// Windows come and go while the tests look at them; a failed request is not fatal here.
int IgnoreError(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

XSession::XSession()
{
    // Xvfb picks a free display itself and writes its number to the pipe once it accepts clients.
    // With -retro the root is patterned, not black, so that a window shows black only once its
    // program has drawn it so.
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe");
    server = fork();
    if (server == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        std::string fd = std::to_string(fds[1]);
        std::vector<const char*> argv{"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x900x24",
                                      "-nolisten", "tcp", "-noreset", "-retro"};
        // A viewer under an emulator is a local client in name only: like a remote client it must
        // send its images over the connection, which marks their byte order. Shared memory cannot be
        // byte-swapped.
        if (emulator) {
            argv.push_back("-extension");
            argv.push_back("MIT-SHM");
        }
        argv.push_back(nullptr);
        execvp(argv[0], const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    close(fds[1]);
    char number[32] = {};
    // The pipe stays open for the server's life: a server that finds it closed gives up.
    notify = fds[0];
    ssize_t n = read(notify, number, sizeof number - 1);
    if (n <= 0)
        throw std::runtime_error("Xvfb did not start");
    name = ":" + std::string(number, strcspn(number, "\n"));
    XSetErrorHandler(IgnoreError);
    display = XOpenDisplay(name.c_str());
    if (!display)
        throw std::runtime_error("cannot connect to Xvfb on " + name);
}

XSession::~XSession()
{
    if (display)
        XCloseDisplay(display);
    if (server > 0) {
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
    }
    close(notify);
}

XWindow XSession::FindWindowShowing(const char* title, uint32_t rgb, int timeoutMs)
{
    for (int waited = 0; waited <= timeoutMs; waited += 50) {
        if (Window w = FindIn(display, DefaultRootWindow(display), title)) {
            std::vector<uint32_t> pixels = Capture(w);
            if (!pixels.empty() && std::all_of(pixels.begin(), pixels.end(), [&](uint32_t p) { return p == rgb; }))
                return w;
        }
        SleepMs(50);
    }
    return 0;
}

void XSession::Size(XWindow w, int& width, int& height)
{
    XWindowAttributes a{};
    XGetWindowAttributes(display, w, &a);
    width = a.width;
    height = a.height;
}

std::vector<uint32_t> XSession::Capture(XWindow w)
{
    int width, height;
    Size(w, width, height);
    XImage* image = XGetImage(display, w, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image)
        return {};
    std::vector<uint32_t> out(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out[size_t(x) + size_t(y) * size_t(width)] = uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF;
    XDestroyImage(image);
    return out;
}

std::vector<uint32_t> XSession::Settled(XWindow w)
{
    using Clock = std::chrono::steady_clock;
    // Under an emulator a frame, with its image sent over the connection, takes up to about a second.
    const int slower = emulator ? 5 : 1;
    std::vector<uint32_t> last = Capture(w);
    auto since = Clock::now(), start = since;
    while (Clock::now() - since < slower * std::chrono::milliseconds(600) &&
           Clock::now() - start < slower * std::chrono::seconds(60)) {
        SleepMs(50);
        std::vector<uint32_t> now = Capture(w);
        if (now != last) {
            last = now;
            since = Clock::now();
        }
    }
    return last;
}

bool XSession::Changes(XWindow w, const std::vector<uint32_t>& before, int timeoutMs)
{
    for (int waited = 0; waited <= timeoutMs; waited += 20) {
        if (Capture(w) != before)
            return true;
        SleepMs(20);
    }
    return false;
}

void XSession::Move(XWindow w, int x, int y)
{
    // Nothing moves the window, so its place on the screen is looked up once.
    if (w != placed) {
        Window child;
        XTranslateCoordinates(display, w, DefaultRootWindow(display), 0, 0, &originX, &originY, &child);
        placed = w;
    }
    XTestFakeMotionEvent(display, DefaultScreen(display), originX + x, originY + y, CurrentTime);
}

void XSession::Button(unsigned button, bool down)
{
    XTestFakeButtonEvent(display, button, down, CurrentTime);
}

void XSession::Click(XWindow w, int x, int y, unsigned button)
{
    Move(w, x, y);
    Button(button, true);
    Button(button, false);
}

void XSession::Flush()
{
    XSync(display, False);
}

void XSession::RequestClose(XWindow w)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, w, False, NoEventMask, &e);
    XSync(display, False);
}

bool WritePpm(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    fprintf(f, "P6\n%d %d\n255\n", width, height);
    for (uint32_t p : pixels) {
        unsigned char rgb[3] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
        fwrite(rgb, 1, 3, f);
    }
    return fclose(f) == 0;
}
