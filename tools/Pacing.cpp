// The native viewer's pacing in a private Xvfb, as tests/web/pacing.py measures the browser's: the
// idle frame period (the mean time between texture uploads once the picture is finished), and
// the time from a left click that brings the roots to 8 and to 16 until the upload of the last of
// its 64 passes, and the time of the click that brings them to 28 from its poll to its first pass.
// The roots are the pixels of bench/Clicks.h.

#include "bench/Clicks.h"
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

// The first upload after the latest press: the poll that returns a press is followed by pass 0's
// upload, then one a frame.
size_t FirstPass(const Log& log)
{
    return size_t(std::upper_bound(log.uploads.begin(), log.uploads.end(), log.presses.back()) - log.uploads.begin());
}

// Clicks root i and waits until the viewer has polled the press, then until `uploads` more frames
// than pass 0's have gone up; false if either does not come.
bool ClickRoot(XSession& x, const std::string& path, int i, size_t uploads)
{
    size_t presses = Read(path).presses.size();
    x.Click(clicks[i][0], clicks[i][1], 1);
    x.Flush();
    for (int waited = 0; Read(path).presses.size() == presses && waited < 10000; waited += 1)
        usleep(1000);
    Log log = Read(path);
    return log.presses.size() > presses && WaitForUploads(path, FirstPass(log) + 1 + uploads);
}

// Clicks the roots from `first` up to `last` (exclusive), each once the one before has shown, and
// returns the milliseconds from the last click to the upload of its 64th pass.
double ClickToLastPass(XSession& x, const std::string& path, int first, int last)
{
    double sent = 0;
    for (int i = first; i < last; ++i) {
        sent = Now();
        if (!ClickRoot(x, path, i, 64 + 1))
            return -1;
    }
    Log log = Read(path);
    return log.uploads[FirstPass(log) + 63] - sent;
}

// Clicks the roots from 17 to 28, each once the one before has shown its first pass, and for the
// last returns the milliseconds from the poll that returns its press to its first pass's upload (the
// expansion, then a pass and its upload), and the mean frame period of its next ten passes.
bool ClickTo28(XSession& x, const std::string& path, double& click, double& frame)
{
    for (int i = 16; i < 28; ++i)
        if (!ClickRoot(x, path, i, 10))
            return false;
    Log log = Read(path);
    size_t pass0 = FirstPass(log);
    click = log.uploads[pass0] - log.presses.back();
    frame = (log.uploads[pass0 + 10] - log.uploads[pass0]) / 10;
    return true;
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
    bool window =
        StartViewer(x, child, {argv[1]},
                    {std::string("LD_PRELOAD=") + probe, std::string("ZEROLUME_PACING_LOG=") + logPath}, 20000);
    int status = 1;
    if (window && WaitForUploads(logPath, 64 + 60)) {
        // The frames after the first picture's 64 passes, with nothing to compute.
        std::vector<double> u = Read(logPath).uploads;
        double idle = (u.back() - u[64 + 10]) / double(u.size() - 1 - (64 + 10));
        double eight = ClickToLastPass(x, logPath, 0, 8);
        double sixteen = ClickToLastPass(x, logPath, 8, 16);
        printf(
            "native viewer in Xvfb: idle frame %.1f ms, click to last pass at 8 roots %.0f ms, at 16 roots %.0f ms\n",
            idle, eight, sixteen);
        status = eight > 0 && sixteen > 0 ? 0 : 1;
        double click = 0, frame = 0;
        if (status == 0 && ClickTo28(x, logPath, click, frame))
            printf("native viewer in Xvfb: click at 28 roots %.1f ms from its poll to its first pass's upload, "
                   "then a frame every %.1f ms\n",
                   click, frame);
        else
            status = 1;
    }
    if (window)
        x.Close();
    Wait(child, 20000);
    unlink(logPath);
    free(probe);
    return status;
}
