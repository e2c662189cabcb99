// Runs the viewer under valgrind's memcheck in a private Xvfb through a scripted session of clicks
// and a close. Exits 0 only if the viewer ended with status 0 and valgrind found no invalid access
// and no definite leak outside the suppressions in tests/valgrind.supp.

#include "tools/ViewerInXvfb.h"

#include <cstdio>
#include <string>
#include <unistd.h>

int main()
{
    XSession x;
    Child child;
    // Mesa unloads its GL driver at exit; kept loaded, what its globals hold stays reachable.
    bool started = StartViewer(x, child,
                               {"/usr/bin/valgrind", "--error-exitcode=99", "--leak-check=full",
                                "--show-leak-kinds=definite", "--errors-for-leak-kinds=definite",
                                "--child-silent-after-fork=yes", "--suppressions=" VALGRIND_SUPPRESSIONS, viewer},
                               {"LD_PRELOAD=" MESA_SWRAST_DRIVER}, 300000);
    if (!started)
        return 1;
    printf("window shown; clicking\n");
    fflush(stdout);
    // Frames are slow under valgrind: leave each edit a few seconds before the next.
    sleep(3);
    const struct {
        int x, y;
        unsigned button;
    } clicks[] = {{300, 200, 1}, {900, 500, 1}, {600, 650, 1}, {10, 10, 3}, {1100, 120, 1},
                  {0, 0, 3},     {0, 0, 3},     {0, 0, 3},     {0, 0, 3},   {640, 360, 1}};
    for (const auto& c : clicks) {
        x.Click(c.x, c.y, c.button);
        x.Flush();
        sleep(3);
    }
    x.Close();
    printf("close requested\n");
    fflush(stdout);
    int status = Wait(child, 300000);
    close(child.out);
    printf("viewer under memcheck ended with status %d\n", status);
    return status == 0 ? 0 : 1;
}
