// Random clicks and removals in the viewer's window for a while (600 s, or the seconds given on the
// command line), in a private Xvfb. Reports the viewer's resident memory after a warm-up and at the
// end, both taken with no roots placed; it must not grow beyond the roots' own few bytes.

#include "tools/ViewerInXvfb.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

namespace {

long ResidentKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// Clicks at random for the given time, keeping between 0 and 10 roots, then removes them all.
void Session(XSession& x, std::mt19937& random, std::chrono::seconds length)
{
    std::uniform_int_distribution<int> px(0, pictureWidth - 1), py(0, pictureHeight - 1), pause(30, 150);
    int roots = 0;
    auto end = std::chrono::steady_clock::now() + length;
    while (std::chrono::steady_clock::now() < end) {
        bool add = roots == 0 || (roots < 10 && random() % 3 != 0);
        x.Click(px(random), py(random), add ? 1 : 3);
        x.Flush();
        roots += add ? 1 : -1;
        usleep(useconds_t(pause(random)) * 1000);
    }
    for (; roots > 0; --roots) {
        x.Click(10, 10, 3);
        x.Flush();
        usleep(100 * 1000);
    }
    x.Settled();
}

} // namespace

int main(int argc, char** argv)
{
    long seconds = argc > 1 ? std::atol(argv[1]) : 600;
    XSession x;
    Child child;
    bool started = StartViewer(x, child, {viewer}, {}, 20000);
    if (!started)
        return 1;
    std::mt19937 random(11);

    Session(x, random, std::chrono::seconds(30));
    long start = ResidentKb(child.pid);
    printf("resident after a 30 s warm-up: %ld kB\n", start);
    fflush(stdout);
    Session(x, random, std::chrono::seconds(seconds));
    long end = ResidentKb(child.pid);
    printf("resident after %ld s more:      %ld kB (%+ld kB)\n", seconds, end, end - start);

    x.Close();
    int status = Wait(child, 20000);
    close(child.out);
    printf("viewer ended with status %d\n", status);
    return status == 0 ? 0 : 1;
}
