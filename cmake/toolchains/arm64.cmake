# arm64 with Debian's cross compiler, against the arm64 multiarch packages (dpkg --add-architecture
# arm64). qemu-user runs the tests and finds the arm64 loader and libraries at their own paths.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
