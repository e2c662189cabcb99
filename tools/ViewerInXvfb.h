#pragma once

#include "app/Geometry.h"
#include "tests/kit/Viewer.h"
#include "tests/kit/XSession.h"

#include <cstdio>
#include <string>
#include <vector>

// Starts the command (the viewer, or something that runs it) in the X session and waits until the
// viewer's window shows its first black frame, then puts the pointer inside it, since SDL drops a
// click that comes with the focus. False if the window did not appear in time.
inline bool StartViewer(XSession& x, Child& child, const std::vector<std::string>& argv, std::vector<std::string> env,
                        int timeoutMs)
{
    for (const std::string& e : x.Environment())
        env.push_back(e);
    child = Spawn(argv, env);
    if (!x.FindWindowShowing(0x000000, timeoutMs)) {
        fprintf(stderr, "the viewer's window did not appear\n");
        return false;
    }
    x.Move(centreX, centreY);
    x.Flush();
    return true;
}
