#include "tests/kit/XSession.h"

#include "tests/kit/Process.h"
#include "tests/kit/Viewer.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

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

void RemoveXDisplays(pid_t server)
{
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/tmp", ignored)) {
        std::string name = entry.path().filename();
        if (name.rfind(".X", 0) != 0 || name.size() < 7 || name.compare(name.size() - 5, 5, "-lock") != 0)
            continue;
        std::ifstream lock(entry.path());
        pid_t holder = 0;
        if (lock >> holder && holder == server) {
            std::filesystem::remove("/tmp/.X11-unix/X" + name.substr(2, name.size() - 7), ignored);
            std::filesystem::remove(entry.path(), ignored);
        }
    }
}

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
        std::vector<const char*> argv{"Xvfb",        "-displayfd", fd.c_str(), "-screen",  "0",
                                      "1600x900x24", "-nolisten",  "tcp",      "-noreset", "-retro"};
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
    // The pipe stays open for the server's life: a server that finds it closed gives up.
    notify = fds[0];
    std::string number = ReadLine(notify, 60000);
    if (number.empty())
        throw std::runtime_error("Xvfb did not start");
    name = ":" + number;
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

bool XSession::Locate(uint32_t)
{
    found = display ? FindIn(display, DefaultRootWindow(display), "Zerolume") : 0;
    if (!found)
        return false;
    XWindowAttributes a{};
    Window child;
    XGetWindowAttributes(display, found, &a);
    XTranslateCoordinates(display, found, DefaultRootWindow(display), 0, 0, &window.x, &window.y, &child);
    window.width = a.width;
    window.height = a.height;
    return true;
}

std::vector<uint32_t> XPixels(Display* display, Window window, int x, int y, int width, int height)
{
    XImage* image = XGetImage(display, window, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image)
        return {};
    std::vector<uint32_t> out(size_t(width) * size_t(height));
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            out[size_t(column) + size_t(row) * size_t(width)] = uint32_t(XGetPixel(image, column, row)) & 0xFFFFFF;
    XDestroyImage(image);
    return out;
}

std::pair<std::string, std::string> XSession::WmClass()
{
    XClassHint hint{};
    if (!display || !found || !XGetClassHint(display, found, &hint))
        return {};
    std::pair<std::string, std::string> names{hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : ""};
    XFree(hint.res_name);
    XFree(hint.res_class);
    return names;
}

// Xlib hands a property of 32-bit items over as longs.
std::vector<uint32_t> XSession::WmIcon()
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (!display || !found ||
        XGetWindowProperty(display, found, XInternAtom(display, "_NET_WM_ICON", False), 0, 1 << 24, False, XA_CARDINAL,
                           &type, &format, &count, &after, &data) != Success)
        return {};
    std::vector<uint32_t> items;
    if (type == XA_CARDINAL && format == 32) {
        const unsigned long* longs = reinterpret_cast<const unsigned long*>(data);
        items.assign(longs, longs + count);
    }
    if (data)
        XFree(data);
    return items;
}

std::vector<uint32_t> XSession::Capture()
{
    if (!display || !found)
        return {};
    return XPixels(display, found, 0, 0, window.width, window.height);
}

void XSession::Move(int x, int y)
{
    XTestFakeMotionEvent(display, DefaultScreen(display), window.x + x, window.y + y, CurrentTime);
}

void XSession::Button(unsigned button, bool down)
{
    XTestFakeButtonEvent(display, button, down, CurrentTime);
}

void XSession::Flush()
{
    XSync(display, False);
}

void XSession::Close()
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = found;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, found, False, NoEventMask, &e);
    XSync(display, False);
}

// Our own connection goes first: Xlib would end this program too on losing it.
void XSession::KillServer()
{
    XCloseDisplay(display);
    display = nullptr;
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
    RemoveXDisplays(server);
    server = -1;
}
