// The native viewer's pacing in a private Xvfb, as tests/web/pacing.py measures the browser's: the
// idle frame period (the mean time between texture uploads once the picture is finished), and
// the time from a left click that brings the roots to 8 and to 16 until the upload of the last of
// its 64 passes. The roots are the first 16 pixels listed in bench/Benchmarks.cpp.

#include "tools/ViewerInXvfb.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int clicks[16][2] = {
    {640, 150}, {410, 330}, {880, 330}, {500, 590}, {790, 590}, {645, 420}, {120, 80},   {1180, 640},
    {200, 600}, {1100, 90}, {320, 180}, {960, 470}, {40, 360},  {1240, 360}, {640, 700}, {560, 260},
};

double Now()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct Log {
    std::vector<double> uploads, presses;
};

Log Read(const std::string& path)
{
    Log log;
    std::ifstream in(path);
    std::string what;
    for (double t; in >> what >> t;)
        (what == "upload" ? log.uploads : log.presses).push_back(t);
    return log;
}

// Waits until the viewer has uploaded `count` frames in all.
bool WaitForUploads(const std::string& path, size_t count)
{
    for (int waited = 0; waited < 60000; waited += 10) {
        if (Read(path).uploads.size() >= count)
            return true;
        usleep(10 * 1000);
    }
    return false;
}

// Clicks the roots from `first` up to `last` (exclusive), each once the one before has shown, and
// returns the milliseconds from the last click to the upload of its 64th pass.
double ClickToLastPass(XSession& x, const std::string& path, int first, int last)
{
    double sent = 0;
    for (int i = first; i < last; ++i) {
        size_t presses = Read(path).presses.size();
        sent = Now();
        x.Click(clicks[i][0], clicks[i][1], 1);
        x.Flush();
        for (int waited = 0; Read(path).presses.size() == presses && waited < 10000; waited += 1)
            usleep(1000);
        Log log = Read(path);
        if (log.presses.size() == presses)
            return -1;
        // The poll that returns the press is followed by pass 0's upload, then one a frame.
        size_t pass0 = size_t(std::upper_bound(log.uploads.begin(), log.uploads.end(), log.presses.back()) -
                              log.uploads.begin());
        if (!WaitForUploads(path, pass0 + 64 + 2))
            return -1;
    }
    Log log = Read(path);
    size_t pass0 = size_t(std::upper_bound(log.uploads.begin(), log.uploads.end(), log.presses.back()) -
                          log.uploads.begin());
    return log.uploads[pass0 + 63] - sent;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s VIEWER PROBE\n", argv[0]);
        return 2;
    }
    char logPath[] = "/tmp/zerolume-pacing-XXXXXX";
    int fd = mkstemp(logPath);
    if (fd < 0)
        return 1;
    close(fd);
    XSession x;
    Child child;
    char* probe = realpath(argv[2], nullptr);
    if (!probe)
        return 1;
    bool window = StartViewer(x, child, {argv[1]}, {std::string("LD_PRELOAD=") + probe,
                                                    std::string("ZEROLUME_PACING_LOG=") + logPath}, 20000);
    int status = 1;
    if (window && WaitForUploads(logPath, 64 + 60)) {
        // The frames after the first picture's 64 passes, with nothing to compute.
        std::vector<double> u = Read(logPath).uploads;
        double idle = (u.back() - u[64 + 10]) / double(u.size() - 1 - (64 + 10));
        double eight = ClickToLastPass(x, logPath, 0, 8);
        double sixteen = ClickToLastPass(x, logPath, 8, 16);
        printf("native viewer in Xvfb: idle frame %.1f ms, click to last pass at 8 roots %.0f ms, at 16 roots %.0f ms\n",
               idle, eight, sixteen);
        status = eight > 0 && sixteen > 0 ? 0 : 1;
    }
    if (window)
        x.Close();
    Wait(child, 20000);
    unlink(logPath);
    free(probe);
    return status;
}
