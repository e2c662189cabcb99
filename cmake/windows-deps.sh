#!/bin/sh
# Builds the Windows libraries once into the given folder: SDL2 and Highway from Debian's own
# source packages, at the versions of the Linux build's libsdl2-dev and libhwy-dev, and GoogleTest
# from the sources that Debian's googletest package installs. All static. A stamp naming the
# versions lets later runs reuse them.
# Arguments: the folder (build/windows/deps) and the toolchain file.
set -eu
deps=$(realpath -m "$1")
toolchain=$(realpath "$2")
here=$(dirname "$(realpath "$0")")

# The native packages: cross builds may have others of the same name installed beside them.
arch=$(dpkg --print-architecture)
sdl=$(dpkg-query -W -f '${source:Version}' "libsdl2-dev:$arch")
hwy=$(dpkg-query -W -f '${source:Version}' "libhwy-dev:$arch")
gtest=$(dpkg-query -W -f '${Version}' googletest)
stamp="$deps/built libsdl2 $sdl highway $hwy googletest $gtest"
[ -e "$stamp" ] && exit 0

sh "$here/debian-sources.sh"
root=$([ "$(id -u)" = 0 ] && echo yes || true)
download=$(mktemp -d)
trap 'rm -rf "$download"' EXIT

rm -rf "$deps"
mkdir -p "$deps/src"
# As root apt downloads as its own user, _apt, which must be able to write where it downloads.
[ -z "$root" ] || ! id _apt > /dev/null 2>&1 || chown _apt "$download"
(cd "$download" && apt-get source --download-only "libsdl2=$sdl" "highway=$hwy")
cd "$deps/src"
for dsc in "$download"/*.dsc; do
    dpkg-source --no-check -x "$dsc" > /dev/null
done

# Release builds for Windows, installed into $deps.
build() { sh "$here/build-library.sh" "$deps" "$toolchain" "$@"; }
build "$deps"/src/libsdl2-*/ -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
build "$deps"/src/highway-*/ -DHWY_ENABLE_TESTS=OFF -DHWY_ENABLE_EXAMPLES=OFF -DHWY_ENABLE_CONTRIB=OFF \
    -DHWY_ENABLE_INSTALL=ON
build /usr/src/googletest -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF

rm -rf "$deps/build" "$deps/src"
touch "$stamp"
