#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A child process with its standard output on a pipe. Its environment is ours without any
// SDL_ variable and without DISPLAY or WAYLAND_DISPLAY, plus the given NAME=value entries.
struct Child {
    pid_t pid = -1;
    int out = -1;
};

Child Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env);

// Everything the child writes to standard output until it closes it.
std::string ReadAll(int fd);

// The exit status, or -1 if the child did not exit normally within the timeout (it is then killed).
int Wait(Child& child, int timeoutMs);

// Runs the viewer to its end.
struct Outcome {
    std::string out;
    int status;
};
Outcome RunViewer(const std::vector<std::string>& args, const std::vector<std::string>& env, int timeoutMs);

extern const char* const viewer; // path of the built viewer
// The command that runs a viewer built for another platform, for instance "wine" or
// "qemu-s390x -L build/s390x-root" (ZEROLUME_EMULATOR, words separated by spaces), or null. Spawn puts
// it before the viewer and the draws program below.
extern const char* const emulator;

// The first `count` draws of the generator that the viewer links, after it was seeded with `seed`.
// For a viewer built for another C library they are printed by the program named in
// ZEROLUME_RAND_DRAWS (tests/RandDraws.cpp, built with the viewer); otherwise they are our own.
// Fewer if that program fails.
std::vector<int> ViewerDraws(unsigned seed, size_t count);
