// A pointer device for wlroots compositors (sway), through the virtual-pointer protocol. One device
// for the whole session: a device made after a client's window appears would find that client with
// no pointer object yet, and its first click would be lost.
//
// Events go out no faster than the fastest mice send them, 8000 a second: the compositor drops a
// client that lets more pile up than its socket holds, and a burst at the pipe's speed would make the
// viewer that client.
//
// Usage: virtual_pointer WIDTH HEIGHT, the size of the output layout. Commands on standard input,
// one a line; each pointer command ends in a frame of its own:
//   move X Y         the pointer to layout pixel (X, Y)
//   button CODE 0|1  a button (Linux input code) released or pressed
//   sync             answers "ok" once the compositor has handled everything before it
// Prints "ready" once the device exists.

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <poll.h>
#include <sstream>
#include <string>
#include <thread>

namespace {

zwlr_virtual_pointer_manager_v1* manager = nullptr;

void Global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}

void GlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener registryListener{Global, GlobalRemove};

// Hands everything to the compositor, waiting while its socket is full: libwayland takes a buffer
// that overflows for a fatal error, and a burst of commands would overflow it.
bool Flush(wl_display* display)
{
    while (wl_display_flush(display) < 0) {
        if (errno != EAGAIN)
            return false;
        pollfd ready{wl_display_get_fd(display), POLLOUT, 0};
        poll(&ready, 1, -1);
    }
    return true;
}

// The event's time in milliseconds, once the device may send it.
uint32_t Pace()
{
    using namespace std::chrono;
    static steady_clock::time_point next;
    std::this_thread::sleep_until(next);
    steady_clock::time_point now = steady_clock::now();
    next = now + microseconds(125);
    return uint32_t(duration_cast<milliseconds>(now.time_since_epoch()).count());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    const uint32_t width = uint32_t(atoi(argv[1])), height = uint32_t(atoi(argv[2]));
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        fprintf(stderr, "no Wayland display\n");
        return 1;
    }
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, nullptr);
    wl_display_roundtrip(display);
    if (!manager) {
        fprintf(stderr, "the compositor offers no virtual pointers\n");
        return 1;
    }
    zwlr_virtual_pointer_v1* pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, nullptr);
    wl_display_roundtrip(display);
    std::cout << "ready" << std::endl;

    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "move") {
            uint32_t x = 0, y = 0;
            words >> x >> y;
            zwlr_virtual_pointer_v1_motion_absolute(pointer, Pace(), x, y, width, height);
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (command == "button") {
            uint32_t code = 0, down = 0;
            words >> code >> down;
            zwlr_virtual_pointer_v1_button(pointer, Pace(), code,
                                           down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
            zwlr_virtual_pointer_v1_frame(pointer);
        } else if (command == "sync") {
            if (wl_display_roundtrip(display) < 0)
                return 1;
            std::cout << "ok" << std::endl;
        }
        if (!Flush(display))
            return 1;
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return 0;
}
