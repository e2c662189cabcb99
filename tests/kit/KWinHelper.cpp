// The tests' one client of KWin: a pointer through its fake-input protocol, its screen read back
// through its ScreenShot2 D-Bus API, and its scripts run through its Scripting API. Both the protocol
// and the screenshots are KWin's to grant only to a program that a desktop entry in its data folder
// names by its executable's path, so one program does all three. One pointer for the whole session,
// bound before the viewer starts: its first click would be lost to a pointer that came after its
// window. Events go out no faster than the fastest mice send them, as sway's pointer's do.
//
// Usage: kwin_helper, with WAYLAND_DISPLAY and DBUS_SESSION_BUS_ADDRESS set. The commands on
// standard input are ServePointer's (WaylandClient.h), `move` in screen pixels, and:
//   capture X Y W H  answers "pixels W H" and W x H pixels of the screen, BGRA bytes row after row,
//                    or "none"
//   script FILE      runs the script and answers "ok" once it has run, or "none"

#include "fake-input-client-protocol.h"

#include "tests/kit/WaylandClient.h"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The reply, or null with the error on standard error unless `quiet`.
GVariant* Call(GDBusConnection* bus, const char* path, const char* interface, const char* method, GVariant* args,
               GUnixFDList* fds = nullptr, bool quiet = false)
{
    GError* error = nullptr;
    GVariant* reply =
        g_dbus_connection_call_with_unix_fd_list_sync(bus, "org.kde.KWin", path, interface, method, args, nullptr,
                                                      G_DBUS_CALL_FLAGS_NONE, 30000, fds, nullptr, nullptr, &error);
    if (!reply && quiet) {
        g_error_free(error);
    } else if (!reply) {
        fprintf(stderr, "%s.%s: %s\n", interface, method, error->message);
        g_error_free(error);
    }
    return reply;
}

// The area's pixels as KWin writes them into a pipe, stride and all, with their rows' padding dropped.
bool Capture(GDBusConnection* bus, int x, int y, int width, int height, std::string& pixels)
{
    int ends[2];
    if (pipe(ends) != 0)
        return false;
    GUnixFDList* fds = g_unix_fd_list_new_from_array(&ends[1], 1); // takes the writing end
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&options, "{sv}", "include-cursor", g_variant_new_boolean(FALSE));
    g_variant_builder_add(&options, "{sv}", "native-resolution", g_variant_new_boolean(TRUE));
    GVariant* reply = Call(bus, "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureArea",
                           g_variant_new("(iiuua{sv}h)", x, y, unsigned(width), unsigned(height), &options, 0), fds);
    g_object_unref(fds);
    std::string raw;
    if (reply) {
        char chunk[65536];
        for (ssize_t n; (n = read(ends[0], chunk, sizeof chunk)) > 0;)
            raw.append(chunk, size_t(n));
    }
    close(ends[0]);
    if (!reply)
        return false;
    uint32_t w = 0, h = 0, stride = 0;
    GVariant* results = g_variant_get_child_value(reply, 0);
    g_variant_lookup(results, "width", "u", &w);
    g_variant_lookup(results, "height", "u", &h);
    g_variant_lookup(results, "stride", "u", &stride);
    g_variant_unref(results);
    g_variant_unref(reply);
    if (int(w) != width || int(h) != height || stride < w * 4 || raw.size() < size_t(stride) * h)
        return false;
    pixels.clear();
    for (uint32_t row = 0; row < h; ++row)
        pixels.append(raw, size_t(row) * stride, size_t(w) * 4);
    return true;
}

// Loaded, run and unloaded again under a name of its own. KWin 5 puts a script's object at /ID,
// KWin 6 at /Scripting/ScriptID.
bool Script(GDBusConnection* bus, const std::string& file)
{
    static int count = 0;
    std::string name = "zerolume-" + std::to_string(++count);
    GVariant* reply = Call(bus, "/Scripting", "org.kde.kwin.Scripting", "loadScript",
                           g_variant_new("(ss)", file.c_str(), name.c_str()));
    if (!reply)
        return false;
    int id = -1;
    g_variant_get(reply, "(i)", &id);
    g_variant_unref(reply);
    bool ran = false;
    for (std::string path : {"/" + std::to_string(id), "/Scripting/Script" + std::to_string(id)}) {
        if (!ran && (reply = Call(bus, path.c_str(), "org.kde.kwin.Script", "run", nullptr, nullptr, true))) {
            g_variant_unref(reply);
            ran = true;
        }
    }
    if (!ran)
        fprintf(stderr, "script %d of %s did not run\n", id, file.c_str());
    if ((reply = Call(bus, "/Scripting", "org.kde.kwin.Scripting", "unloadScript", g_variant_new("(s)", name.c_str()))))
        g_variant_unref(reply);
    return ran;
}

} // namespace

int main()
{
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        fprintf(stderr, "no session bus: %s\n", error->message);
        return 1;
    }
    wl_display* display = nullptr;
    auto* fake = static_cast<org_kde_kwin_fake_input*>(BindGlobal(display, org_kde_kwin_fake_input_interface, 3));
    if (!fake)
        return 1;
    org_kde_kwin_fake_input_authenticate(fake, "zerolume tests", "drives the viewer under test");
    wl_display_roundtrip(display);
    bool served = ServePointer(
        display,
        [&](int32_t x, int32_t y, uint32_t) {
            org_kde_kwin_fake_input_pointer_motion_absolute(fake, wl_fixed_from_int(x), wl_fixed_from_int(y));
        },
        [&](uint32_t code, uint32_t state, uint32_t) { org_kde_kwin_fake_input_button(fake, code, state); },
        [&](const std::string& command, std::istream& words) {
            if (command == "capture") {
                int x = 0, y = 0, w = 0, h = 0;
                words >> x >> y >> w >> h;
                std::string pixels;
                if (Capture(bus, x, y, w, h, pixels))
                    std::cout << "pixels " << w << " " << h << "\n" << pixels << std::flush;
                else
                    std::cout << "none" << std::endl;
            } else if (command == "script") {
                std::string file;
                words >> file;
                std::cout << (Script(bus, file) ? "ok" : "none") << std::endl;
            }
        });
    if (!served)
        return 1;
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    g_object_unref(bus);
    return 0;
}
