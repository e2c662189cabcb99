# WebAssembly for the browser, with Debian's emscripten and its frozen prebuilt cache: nothing is
# built into the cache or downloaded, so emscripten's ports (-sUSE_SDL=2) and the sysroot's own
# SDL2 package cannot be used. SDL2, Highway, GoogleTest and Google Benchmark come from the folder
# given in ZEROLUME_DEPS (cmake/web-deps.sh), which is searched before the sysroot. Programs
# run under node.
# Every configure check is a small project that reads this file again; handed the versions found
# the first time, it does not run emcc twice more to find them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZEROLUME_DEPS EMSCRIPTEN_VERSION CMAKE_C_COMPILER_VERSION
     CMAKE_CXX_COMPILER_VERSION)

# Node as the one script that starts it everywhere starts it.
set(CMAKE_CROSSCOMPILING_EMULATOR sh ${CMAKE_CURRENT_LIST_DIR}/../node.sh)
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
list(PREPEND CMAKE_FIND_ROOT_PATH ${ZEROLUME_DEPS})

# WebAssembly SIMD for Highway's WASM target, the only one it then compiles.
set(CMAKE_C_FLAGS_INIT -msimd128)
set(CMAKE_CXX_FLAGS_INIT -msimd128)

# An optimised link runs emscripten's JavaScript tools, which need Debian's node modules (acorn).
set(CMAKE_C_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
