#pragma once

#include "tests/kit/Process.h"

#include <utility>

// The pointer of a compositor that has no XTest: a helper process that reads the commands move,
// button and sync, one a line, from its standard input (ServePointer in WaylandClient.h, and
// remote-desktop.py). Screen pixels; buttons numbered as X numbers them.

// The pointer to (x, y), kept on a screen of this size; where it went.
std::pair<int, int> SendMove(const ProcessGroup::Helper& pointer, int x, int y, int screenWidth, int screenHeight);
void SendButton(const ProcessGroup::Helper& pointer, unsigned button, bool down);
// Returns once the compositor has handled every command sent before.
void SendSync(const ProcessGroup::Helper& pointer);
