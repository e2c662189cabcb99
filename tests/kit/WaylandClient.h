#pragma once

#include <wayland-client.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <poll.h>
#include <sstream>
#include <string>
#include <thread>

// What the kit's Wayland clients share: finding the compositor's global they drive, handing it
// their requests, and the pace of a real mouse.

namespace wayland {

struct CWanted {
    const wl_interface* interface;
    uint32_t version;
    void* bound;
};

inline void Global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version)
{
    CWanted* wanted = static_cast<CWanted*>(data);
    if (strcmp(interface, wanted->interface->name) == 0 && version >= wanted->version)
        wanted->bound = wl_registry_bind(registry, name, wanted->interface, wanted->version);
}

inline void GlobalRemove(void*, wl_registry*, uint32_t) {}

} // namespace wayland

// Connects to the compositor that WAYLAND_DISPLAY names and binds its global of this interface at
// this version; null, with the reason on standard error, if there is no compositor or no such global.
inline void* BindGlobal(wl_display*& display, const wl_interface& interface, uint32_t version)
{
    display = wl_display_connect(nullptr);
    if (!display) {
        fprintf(stderr, "no Wayland display\n");
        return nullptr;
    }
    static const wl_registry_listener listener{wayland::Global, wayland::GlobalRemove};
    wayland::CWanted wanted{&interface, version, nullptr};
    wl_registry_add_listener(wl_display_get_registry(display), &listener, &wanted);
    wl_display_roundtrip(display);
    if (!wanted.bound)
        fprintf(stderr, "the compositor offers no %s at version %u to this program\n", interface.name, version);
    return wanted.bound;
}

// Hands everything to the compositor, waiting while its socket is full: libwayland takes a buffer
// that overflows for a fatal error, and a burst of commands would overflow it.
inline bool Flush(wl_display* display)
{
    while (wl_display_flush(display) < 0) {
        if (errno != EAGAIN)
            return false;
        pollfd ready{wl_display_get_fd(display), POLLOUT, 0};
        poll(&ready, 1, -1);
    }
    return true;
}

// Waits until the next event may go out, no sooner than the fastest mice send them, 8000 a second:
// a compositor drops a client that lets more pile up than its socket holds. The event's time in
// milliseconds.
inline uint32_t Pace()
{
    using namespace std::chrono;
    static steady_clock::time_point next;
    std::this_thread::sleep_until(next);
    steady_clock::time_point now = steady_clock::now();
    next = now + microseconds(125);
    return uint32_t(duration_cast<milliseconds>(now.time_since_epoch()).count());
}

// Prints "ready", then reads commands from standard input, one a line, until it ends:
//   move X Y         move(X, Y, time): the pointer to pixel (X, Y)
//   button CODE 0|1  button(CODE, state, time): a button (Linux input code) released or pressed
//   sync             answers "ok" once the compositor has handled everything before it
// and any other command through other(command, its arguments). The pointer commands go out at a
// mouse's pace, with the event's time. False if the connection fails.
template <typename Move, typename Button, typename Other>
bool ServePointer(wl_display* display, Move move, Button button, Other other)
{
    std::cout << "ready" << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "move") {
            int32_t x = 0, y = 0;
            words >> x >> y;
            move(x, y, Pace());
        } else if (command == "button") {
            uint32_t code = 0, down = 0;
            words >> code >> down;
            button(code, down ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED, Pace());
        } else if (command == "sync") {
            if (wl_display_roundtrip(display) < 0)
                return false;
            std::cout << "ok" << std::endl;
        } else {
            other(command, words);
        }
        if (!Flush(display))
            return false;
    }
    return true;
}
