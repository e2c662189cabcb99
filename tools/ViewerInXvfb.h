#pragma once

#include "app/Geometry.h"
#include "tests/Process.h"
#include "tests/XSession.h"

#include <cstdio>
#include <string>
#include <vector>

// Starts the command (the viewer, or something that runs it) in the X session and returns the
// viewer's window once it shows its first black frame, with the pointer already inside it, since
// SDL drops a click that comes with the focus. 0 if the window did not appear in time.
inline XWindow StartViewer(XSession& x, Child& child, const std::vector<std::string>& argv,
                           std::vector<std::string> env, int timeoutMs)
{
    env.push_back(x.DisplayVar());
    child = Spawn(argv, env);
    XWindow window = x.FindWindowShowing("Zerolume", 0x000000, timeoutMs);
    if (!window) {
        fprintf(stderr, "the viewer's window did not appear\n");
        return 0;
    }
    x.Move(window, centreX, centreY);
    x.Flush();
    return window;
}
