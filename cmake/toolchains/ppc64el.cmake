# ppc64el with Debian's cross compiler, against the ppc64el multiarch packages (dpkg --add-architecture
# ppc64el). qemu-user runs the tests and finds the ppc64el loader and libraries at their own paths;
# no -L /usr/powerpc64le-linux-gnu, which would pair the cross package's loader with the multiarch
# C library.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(CMAKE_CXX_COMPILER powerpc64le-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-ppc64le)
