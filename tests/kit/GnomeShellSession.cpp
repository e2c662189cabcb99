#include "tests/kit/GnomeShellSession.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

GnomeShellSession::GnomeShellSession(bool xwayland) : MutterSession(xwayland, "zerolume-gnome-shell-")
{
    Child install = Spawn({ZEROLUME_CMAKE, "--install", ZEROLUME_BUILD, "--prefix", Prefix()}, {});
    std::string installed = ReadAll(install.out, 60000);
    if (Wait(install, 60000) != 0)
        throw std::runtime_error("cmake --install failed:\n" + installed);

    // The shell's settings in a key file, as a desktop's are in dconf: no hot corner, which the
    // pointer in the monitor's corner would trigger; no banners over the window, such as the one
    // saying that the screen cannot lock without GDM; no animations, which only cost time.
    std::filesystem::create_directories(runtime.path + "/.config/glib-2.0/settings");
    std::ofstream(runtime.path + "/.config/glib-2.0/settings/keyfile")
        << "[org/gnome/desktop/interface]\nenable-hot-corners=false\nenable-animations=false\n"
        << "[org/gnome/desktop/notifications]\nshow-banners=false\n";
    // GLib takes no desktop entry whose program is not on the PATH, as the prefix's is for its user.
    for (std::string& entry : environment) {
        if (entry.rfind("GSETTINGS_BACKEND=", 0) == 0)
            entry = "GSETTINGS_BACKEND=keyfile";
        if (entry.rfind("PATH=", 0) == 0)
            entry = "PATH=" + Prefix() + "/bin:" + entry.substr(5);
    }
    // The shell asks the system bus for logind, accounts and power, and gives up on what is not
    // there; on the machine's own bus it would find them.
    const std::string system = "unix:path=" + runtime.path + "/system-bus";
    environment.push_back("DBUS_SYSTEM_BUS_ADDRESS=" + system);
    environment.push_back("XDG_DATA_DIRS=" + Prefix() + "/share:/usr/local/share:/usr/share");
    StartBus();
    ProcessGroup::Helper systemBus = Start(
        {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + system, "--print-address=1"}, true);
    if (ReadLine(systemBus.out, 10000).empty())
        throw std::runtime_error("no system bus:\n" + Tail(log));

    // The shell takes /run/systemd/seats, even empty, for systemd's sign and asks logind for its
    // session; under a tmpfs it goes without, as where no systemd runs, whatever the machine runs.
    StartCompositor({"unshare", "--mount", "sh", "-c",
                     "{ [ ! -d /run/systemd ] || mount -t tmpfs zerolume /run/systemd; } && exec \"$@\"", "sh",
                     "gnome-shell", "--unsafe-mode"});
    std::string state;
    for (int waited = 0; waited < 30000 && state != "\"ready\""; waited += 100) {
        state = Eval("Main.layoutManager._startingUp ? 'starting' : "
                     "Main.overview.visible ? (Main.overview.hide(), 'overview') : 'ready'");
        SleepMs(100);
    }
    if (state != "\"ready\"")
        throw std::runtime_error("GNOME Shell did not start (" + state + "):\n" + Tail(log));
    // The top bar is black, as the viewer's first frame is.
    top = std::atoi(Eval("Main.layoutManager.getWorkAreaForMonitor(0).y").c_str());
    StartInput();
}

std::string GnomeShellSession::Call(const std::vector<std::string>& call)
{
    // gdbus's errors are answers too: the shell's objects show a while after its name.
    std::vector<std::string> argv{"sh",        "-c",     "exec gdbus \"$@\" 2>&1", "sh", "call",
                                  "--session", "--dest", "org.gnome.Shell"};
    argv.insert(argv.end(), call.begin(), call.end());
    return Output(argv, {"DBUS_SESSION_BUS_ADDRESS=" + bus}, 10000);
}

std::string GnomeShellSession::Eval(const std::string& code)
{
    // gdbus prints (true, 'JSON').
    std::string answer = Call({"--object-path", "/org/gnome/Shell", "--method", "org.gnome.Shell.Eval", code});
    const std::string success = "(true, '";
    if (answer.rfind(success, 0) != 0)
        return answer;
    return answer.substr(success.size(), answer.rfind("')") - success.size());
}

// org.gnome.Shell.Introspect.GetWindows, which gdbus prints as ({uint64 ID: {'app-id': <'ID'>,
// 'client-type': <uint32 0 for Wayland, 1 for X11>, ..., 'title': <'TITLE'>, ...}, ...},).
std::vector<GnomeShellSession::Window> GnomeShellSession::Windows(const std::string& title)
{
    std::string answer =
        Call({"--object-path", "/org/gnome/Shell/Introspect", "--method", "org.gnome.Shell.Introspect.GetWindows"});
    auto value = [](const std::string& window, const std::string& key, const std::string& type, const char* end) {
        const std::string start = "'" + key + "': <" + type;
        size_t at = window.find(start);
        if (at == std::string::npos)
            return std::string();
        at += start.size();
        return window.substr(at, window.find(end, at) - at);
    };
    std::vector<Window> windows;
    for (size_t at = answer.find("uint64 "); at != std::string::npos;) {
        size_t next = answer.find("uint64 ", at + 1);
        std::string window = answer.substr(at, next == std::string::npos ? std::string::npos : next - at);
        if (value(window, "title", "'", "'>") == title)
            windows.push_back(
                {value(window, "app-id", "'", "'>"), value(window, "client-type", "uint32 ", ">") == "1"});
        at = next;
    }
    return windows;
}
