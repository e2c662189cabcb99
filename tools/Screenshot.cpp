// Starts the viewer in a private Xvfb, places a few roots with real clicks, waits for the picture
// to finish and writes the window's pixels to the PPM file named on the command line.

#include "bench/Clicks.h"
#include "tools/ViewerInXvfb.h"

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s output.ppm\n", argv[0]);
        return 2;
    }
    XSession x;
    Child child;
    bool started = StartViewer(x, child, {viewer}, {}, 20000);
    if (!started)
        return 1;
    x.Settled();
    for (int i = 0; i < 6; ++i) {
        x.Click(clicks[i][0], clicks[i][1], 1);
        x.Flush();
        x.Settled();
    }
    std::optional<std::vector<uint32_t>> pixels = x.Settled();
    x.Close();
    int status = Wait(child, 20000);
    close(child.out);
    if (!pixels) {
        fprintf(stderr, "the picture did not settle\n");
        return 1;
    }
    if (!WritePpm(argv[1], *pixels, pictureWidth, pictureHeight)) {
        perror(argv[1]);
        return 1;
    }
    return status == 0 ? 0 : 1;
}
