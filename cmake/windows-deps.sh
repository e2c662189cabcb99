#!/bin/sh
# Builds the Windows libraries once into the given folder: SDL2 and Highway from Debian's own
# source packages, at the versions of the Linux build's libsdl2-dev and libhwy-dev, and GoogleTest
# from the sources that Debian's googletest package installs. All static. A stamp naming the
# versions lets later runs reuse them.
# Arguments: the folder (build/windows/deps) and the toolchain file.
here=$(dirname "$(realpath "$0")")
. "$here/debian-sources.sh"
deps=$(realpath -m "$1")
toolchain=$(realpath "$2")

sdl=$(native_source libsdl2-dev)
hwy=$(native_source libhwy-dev)
gtest=$(dpkg-query -W -f '${Version}' googletest)
made_from "$deps" "built libsdl2 $sdl highway $hwy googletest $gtest, paths mapped"
fetch_sources "$deps/src" "libsdl2=$sdl" "highway=$hwy"

# Release builds for Windows, installed into $deps. The sources' folder is left out of the file names
# that SDL's and Highway's assertions carry into zerolume.exe, so that it is the same bytes wherever
# it is built.
map="-ffile-prefix-map=$deps=."
build() { sh "$here/build-library.sh" "$deps" "$toolchain" "$@" -DCMAKE_C_FLAGS="$map" -DCMAKE_CXX_FLAGS="$map"; }
build "$deps"/src/libsdl2-*/ -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
build "$deps"/src/highway-*/ -DHWY_ENABLE_TESTS=OFF -DHWY_ENABLE_EXAMPLES=OFF -DHWY_ENABLE_CONTRIB=OFF \
    -DHWY_ENABLE_INSTALL=ON
build /usr/src/googletest -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF

rm -rf "$deps/build" "$deps/src"
made
