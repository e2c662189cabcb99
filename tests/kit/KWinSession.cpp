#include "tests/kit/KWinSession.h"

#include "tests/kit/PointerHelper.h"
#include "tests/kit/XSession.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

// Room for the window, its title bar and a margin: KWin composites in software, and every pixel
// more slows the viewer.
const int outputWidth = 1344, outputHeight = 800;
const char* const socketName = "zerolume";
#ifdef ZEROLUME_KWIN_HELPER
const char* const helperProgram = ZEROLUME_KWIN_HELPER;
#else
const char* const helperProgram = nullptr;
#endif
// Breeze's close button: its middle this far from the title bar's right end.
const int closeFromRight = 18;

// Lists the windows titled Zerolume, each on a line of its own after the run's number, and a last
// line that says that the list is whole. KWin 6 names the list windowList, KWin 5 clientList;
// geometry is in fractions of a pixel in KWin 6. Then the desktop file name, quoted (it may be
// empty), whether KWin has an icon for the window and, quoted, the icon's theme name, which Qt 6's
// icons do not show: a script sees a QIcon only in Qt's debug form.
const char* const windowScript = R"js(
const list = workspace.windowList ? workspace.windowList() : workspace.clientList();
const r = Math.round;
for (const w of list) {
    if (w.caption !== "Zerolume")
        continue;
    const f = w.frameGeometry, b = w.bufferGeometry;
    const icon = String(w.icon), named = /QIcon\("([^"]*)"/.exec(icon);
    print("zerolume", run, "window", w.caption, w.resourceClass, r(f.x), r(f.y), r(f.width), r(f.height),
          r(b.x), r(b.y), r(b.width), r(b.height), r(w.minSize.width), r(w.minSize.height),
          r(w.maxSize.width), r(w.maxSize.height), w.resizeable,
          JSON.stringify(w.desktopFileName), /QIcon\((?!null)/.test(icon), JSON.stringify(named ? named[1] : ""));
}
print("zerolume", run, "end");
)js";

} // namespace

KWinSession::KWinSession() : runtime("zerolume-kwin-")
{
    namespace fs = std::filesystem;
    log = runtime.path + "/session.log";
    bus = "unix:path=" + runtime.path + "/bus";
    if (!helperProgram)
        throw std::runtime_error("the KWin helper is not built; make test-wayland builds it");
    for (const char* folder : {"/config/menus", "/cache", "/data/applications"})
        fs::create_directories(runtime.path + folder);
    // KWin grants the protocol and the API to the executable that a desktop entry names. KDE's
    // Frameworks 6 find desktop entries only through an applications menu, which Plasma's session
    // brings and a bare KWin lacks: this one takes every entry.
    std::ofstream(runtime.path + "/config/menus/applications.menu")
        << "<Menu><Name>Applications</Name><DefaultAppDirs/><Include><All/></Include></Menu>\n";
    // The desktop entry and the icons where the package puts them, under the data folder.
    fs::copy_file(ZEROLUME_DESKTOP_ENTRY,
                  runtime.path + "/data/applications/" + fs::path(ZEROLUME_DESKTOP_ENTRY).filename().string());
    for (const auto& entry : fs::directory_iterator(ZEROLUME_ICONS)) {
        const std::string name = entry.path().stem().string(), size = name.substr(name.rfind('-') + 1);
        const std::string folder = runtime.path + "/data/icons/hicolor/" + size + "x" + size + "/apps";
        fs::create_directories(folder);
        fs::copy_file(entry.path(), folder + "/zerolume.png");
    }
    std::ofstream(runtime.path + "/data/applications/zerolume-kwin-helper.desktop")
        << "[Desktop Entry]\nType=Application\nName=zerolume tests\nNoDisplay=true\n"
        << "Exec=" << helperProgram << "\n"
        << "X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n"
        << "X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2\n";
    // Debian's binary carries the file capability cap_sys_resource, and exec fails where the bounding
    // set lacks it, as in containers; a copy carries none.
    const std::string binary = runtime.path + "/kwin_wayland";
    fs::copy_file("/usr/bin/kwin_wayland", binary);
    std::istringstream version(Output({binary, "--version"}, {"XDG_RUNTIME_DIR=" + runtime.path}, 10000));
    std::string program;
    int major = 0;
    version >> program >> major;
    nested = major >= 6;
    const std::vector<std::string> env{"PATH=/usr/bin:/bin",
                                       "HOME=" + runtime.path,
                                       "XDG_RUNTIME_DIR=" + runtime.path,
                                       "XDG_CONFIG_HOME=" + runtime.path + "/config",
                                       "XDG_DATA_HOME=" + runtime.path + "/data",
                                       "XDG_CACHE_HOME=" + runtime.path + "/cache",
                                       "DBUS_SESSION_BUS_ADDRESS=" + bus};
    ProcessGroup::Helper dbus =
        helpers.Start({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + bus, "--print-address=1"},
                      env, {false, true, log});
    if (ReadLine(dbus.out, 10000).empty())
        throw std::runtime_error("no session bus:\n" + Tail(log));
    std::vector<std::string> argv{binary,
                                  "--width",
                                  std::to_string(outputWidth),
                                  "--height",
                                  std::to_string(outputHeight),
                                  "--socket",
                                  socketName,
                                  "--no-lockscreen",
                                  "--no-global-shortcuts",
                                  "--no-kactivities"};
    if (nested) {
        // KWin 6 composites its virtual output with OpenGL only on a GPU's render node, and without
        // OpenGL it has no screenshots; as a window that fills a private Xvfb it is read back there.
        xvfb = helpers.Start({"Xvfb", "-displayfd", "1", "-screen", "0",
                              std::to_string(outputWidth) + "x" + std::to_string(outputHeight) + "x24", "-nolisten",
                              "tcp", "-noreset"},
                             env, {false, true, log});
        const std::string number = ReadLine(xvfb.out, 10000);
        if (number.empty() || !(x = XOpenDisplay((":" + number).c_str())))
            throw std::runtime_error("no Xvfb:\n" + Tail(log));
        argv.insert(argv.begin() + 1, {"--x11-display", ":" + number});
    } else {
        argv.insert(argv.begin() + 1, "--virtual");
    }
    kwin = helpers.Start(argv, env, {false, false, log});
    const std::string socket = runtime.path + "/" + socketName;
    for (int waited = 0; waited < 20000 && !Listens(socket); waited += 10)
        SleepMs(10);
    if (!Listens(socket))
        throw std::runtime_error("KWin did not start:\n" + Tail(log));
    std::vector<std::string> helperEnv = Environment();
    helperEnv.push_back("PATH=/usr/bin:/bin");
    helper = helpers.Start({helperProgram}, helperEnv, {true, true, log});
    if (ReadLine(helper.out, 20000) != "ready")
        throw std::runtime_error("no fake input:\n" + Tail(log));
}

KWinSession::~KWinSession()
{
    if (kwin.pid > 0)
        KillServer();
    if (x)
        XCloseDisplay(x);
    if (xvfb.pid > 0) {
        kill(xvfb.pid, SIGKILL);
        waitpid(xvfb.pid, nullptr, 0);
        RemoveXDisplays(xvfb.pid);
    }
}

std::vector<std::string> KWinSession::Environment() const
{
    return {std::string("WAYLAND_DISPLAY=") + socketName, "XDG_RUNTIME_DIR=" + runtime.path,
            "DBUS_SESSION_BUS_ADDRESS=" + bus};
}

// The script prints on KWin's standard error, after its run has been answered.
bool KWinSession::Locate(uint32_t)
{
    const std::string file = runtime.path + "/window-" + std::to_string(++scripts) + ".js";
    std::ofstream(file) << "const run = " << scripts << ";\n" << windowScript;
    Send(helper.in, "script " + file + "\n");
    if (ReadLine(helper.out, 30000) != "ok")
        return false;
    const std::string mark = "js: zerolume " + std::to_string(scripts) + " ";
    for (int waited = 0; waited < 10000; waited += 20) {
        std::istringstream lines(ReadFile(log));
        std::vector<std::string> found;
        bool whole = false;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind(mark, 0) != 0)
                continue;
            whole = line == mark + "end";
            if (!whole)
                found.push_back(line.substr(mark.size()));
        }
        if (!whole) {
            SleepMs(20);
            continue;
        }
        std::filesystem::remove(file);
        if (found.size() != 1)
            return false;
        std::istringstream words(found[0]);
        Description d;
        std::string kind, resizeable;
        words >> kind >> d.caption >> d.resourceClass >> d.frame.x >> d.frame.y >> d.frame.width >> d.frame.height >>
            d.buffer.x >> d.buffer.y >> d.buffer.width >> d.buffer.height >> d.minWidth >> d.minHeight >> d.maxWidth >>
            d.maxHeight >> resizeable;
        if (!words)
            return false;
        std::string hasIcon;
        words >> std::quoted(d.desktopFileName) >> hasIcon >> std::quoted(d.icon);
        d.resizeable = resizeable == "true";
        d.hasIcon = hasIcon == "true";
        described = d;
        window = d.buffer;
        return true;
    }
    return false;
}

std::vector<uint32_t> KWinSession::CaptureScreen(Area area)
{
    if (area.width <= 0 || area.height <= 0 || area.x < 0 || area.y < 0 || area.x + area.width > outputWidth ||
        area.y + area.height > outputHeight)
        return {};
    if (nested)
        return XPixels(x, DefaultRootWindow(x), area.x, area.y, area.width, area.height);
    std::ostringstream command;
    command << "capture " << area.x << " " << area.y << " " << area.width << " " << area.height << "\n";
    Send(helper.in, command.str());
    std::istringstream header(ReadLine(helper.out, 30000));
    std::string word;
    int w = 0, h = 0;
    if (!(header >> word >> w >> h) || word != "pixels" || w != area.width || h != area.height)
        return {};
    const size_t count = size_t(w) * size_t(h);
    std::string bytes = ReadBytes(helper.out, count * 4, 30000);
    if (bytes.size() != count * 4)
        return {};
    std::vector<uint32_t> out(count);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (uint32_t& pixel : out) {
        pixel = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        p += 4;
    }
    return out;
}

std::vector<uint32_t> KWinSession::Capture()
{
    return CaptureScreen(window);
}

void KWinSession::Move(int x, int y)
{
    SendMove(helper, window.x + x, window.y + y, outputWidth, outputHeight);
}

void KWinSession::Button(unsigned button, bool down)
{
    SendButton(helper, button, down);
}

void KWinSession::Flush()
{
    SendSync(helper);
}

// A click on the close button of Breeze's title bar, once the button shows the pointer over it.
void KWinSession::Close()
{
    const Area& frame = described.frame;
    const int title = described.buffer.y - frame.y;
    const int x = frame.x + frame.width - closeFromRight - window.x, y = frame.y + title / 2 - window.y;
    const Area button{window.x + x - 8, window.y + y - 8, 16, 16};
    std::vector<uint32_t> before = CaptureScreen(button);
    Move(x, y);
    Flush();
    for (int waited = 0; waited < 5000 && CaptureScreen(button) == before; waited += 20)
        SleepMs(20);
    Button(1, true);
    Button(1, false);
    Flush();
}

void KWinSession::KillServer()
{
    kill(kwin.pid, SIGKILL);
    waitpid(kwin.pid, nullptr, 0);
    kwin.pid = -1;
}
