// A pointer device for wlroots compositors (sway), through the virtual-pointer protocol. One device
// for the whole session: a device made after a client's window appears would find that client with
// no pointer object yet, and its first click would be lost.
//
// Events go out no faster than the fastest mice send them: a burst at the pipe's speed would make
// the compositor drop the viewer, to which it passes them on.
//
// Usage: virtual_pointer WIDTH HEIGHT, the size of the output layout, in pixels of which `move` is
// given. The commands on standard input are ServePointer's (WaylandClient.h), each pointer command
// in a frame of its own, once the device exists.

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include "tests/kit/WaylandClient.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    const uint32_t width = uint32_t(atoi(argv[1])), height = uint32_t(atoi(argv[2]));
    wl_display* display = nullptr;
    auto* manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
        BindGlobal(display, zwlr_virtual_pointer_manager_v1_interface, 1));
    if (!manager)
        return 1;
    zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, nullptr);
    wl_display_roundtrip(display);
    bool served = ServePointer(
        display,
        [&](int32_t x, int32_t y, uint32_t time) {
            zwlr_virtual_pointer_v1_motion_absolute(pointer, time, uint32_t(x), uint32_t(y), width, height);
            zwlr_virtual_pointer_v1_frame(pointer);
        },
        [&](uint32_t code, uint32_t state, uint32_t time) {
            zwlr_virtual_pointer_v1_button(pointer, time, code, state);
            zwlr_virtual_pointer_v1_frame(pointer);
        },
        [](const std::string&, std::istream&) {});
    if (!served)
        return 1;
    zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
