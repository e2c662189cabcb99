// Prints the first COUNT values of the C library's generator after srand(SEED), one a line: the
// draws behind the root colours of a viewer built for this C library.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    srand(unsigned(strtoul(argv[1], nullptr, 10)));
    for (long i = strtol(argv[2], nullptr, 10); i > 0; --i)
        printf("%d\n", rand());
    return 0;
}
