#pragma once

#include "tests/kit/Process.h"

#include <string>
#include <vector>

extern const char* const viewer; // path of the built viewer
// The command that runs a viewer built for another platform, for instance "wine" or
// "qemu-s390x -L build/s390x-root" (ZEROLUME_EMULATOR, words separated by spaces), or null. It goes
// before the viewer and the draws program below.
extern const char* const emulator;

// Starts the viewer with these arguments, as Spawn starts a program.
Child SpawnViewer(const std::vector<std::string>& args, const std::vector<std::string>& env);

// Runs the viewer to its end.
struct Outcome {
    std::string out;
    int status;
};
Outcome RunViewer(const std::vector<std::string>& args, const std::vector<std::string>& env, int timeoutMs);

// The first `count` draws of the generator that the viewer links, after it was seeded with `seed`.
// For a viewer built for another C library they are printed by the program named in
// ZEROLUME_RAND_DRAWS (tests/kit/RandDraws.cpp, built with the viewer); otherwise they are our own.
// Fewer if that program fails.
std::vector<int> ViewerDraws(unsigned seed, size_t count);
