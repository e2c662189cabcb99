#!/bin/sh
# Builds the browser build's libraries once into the given folder, all static, from Debian's own
# source packages: SDL2 and Google Benchmark at the versions of the native build's libsdl2-dev and
# libbenchmark-dev (SDL2 from the newest suite that has it where libsdl2-dev is SDL2's API on SDL3,
# sdl2-compat, whose source builds no SDL for the browser), Highway from Debian 13 (Debian 12's has no double-precision vectors on its WASM
# target), and GoogleTest from the sources that Debian's googletest package installs. A stamp naming
# the versions lets later runs reuse them.
# Arguments: the folder (build/web/deps) and the toolchain file.
here=$(dirname "$(realpath "$0")")
. "$here/debian-sources.sh"
deps=$(realpath -m "$1")
toolchain=$(realpath "$2")

sdl=$(native_source libsdl2-dev)
[ "$(dpkg-query -W -f '${source:Package}' "libsdl2-dev:$(dpkg --print-architecture)")" = libsdl2 ] || sdl=newest
benchmark=$(native_source libbenchmark-dev)
gtest=$(dpkg-query -W -f '${Version}' googletest)
hwy=1.2.0-2
hwy_suite=trixie
made_from "$deps" "built libsdl2 $sdl benchmark $benchmark highway $hwy googletest $gtest"
if [ "$sdl" = newest ]; then
    fetch_newest "$deps/src" libsdl2
    set --
else
    set -- "libsdl2=$sdl"
fi
fetch_sources -s "$hwy_suite" "$deps/src" "$@" "benchmark=$benchmark" "highway=$hwy"

# Release builds for the browser, installed into $deps.
build() { sh "$here/build-library.sh" "$deps" "$toolchain" "$@"; }

# Side by side: most of the time goes to the configure steps, each one check after another, and
# every check a compile and a link with emcc (about 160 of them for SDL, 5 minutes on 2 cores).
build "$deps"/src/libsdl2-*/ -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF &
sdl_build=$!
build "$deps"/src/highway-*/ -DHWY_ENABLE_TESTS=OFF -DHWY_ENABLE_EXAMPLES=OFF -DHWY_ENABLE_CONTRIB=OFF \
    -DHWY_ENABLE_INSTALL=ON &
hwy_build=$!
build "$deps"/src/benchmark-*/ -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF \
    -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_LIBPFM=OFF -DGIT_VERSION="${benchmark%%-*}" &
benchmark_build=$!
# Emscripten has no threads without SharedArrayBuffer, and the tests need none.
build /usr/src/googletest -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=ON &
gtest_build=$!
failed=0
for job in $sdl_build $hwy_build $benchmark_build $gtest_build; do
    wait "$job" || failed=1
done
[ "$failed" = 0 ] || exit 1

rm -rf "$deps/build" "$deps/src"
made
