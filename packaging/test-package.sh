#!/bin/sh
# Installs into a temporary prefix and checks what lands there, validates the desktop entry, runs
# the installed viewer in Xvfb, then builds the Debian package and checks it with dpkg-deb and
# lintian. Arguments: the build directory and the viewer_tests binary.
set -eu
build=$1
viewer_tests=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" > /dev/null
expected="bin/zerolume
share/applications/zerolume.desktop
share/doc/zerolume/changelog.gz
share/doc/zerolume/copyright
share/icons/hicolor/128x128/apps/zerolume.png
share/icons/hicolor/256x256/apps/zerolume.png
share/icons/hicolor/48x48/apps/zerolume.png
share/icons/hicolor/64x64/apps/zerolume.png
share/man/man1/zerolume.1.gz"
actual=$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$actual" = "$expected" ] || fail "installed files differ:
$actual"
[ -x "$prefix/bin/zerolume" ] || fail "bin/zerolume is not executable"
grep -qx 'Categories=Education;Math;Graphics;' "$prefix/share/applications/zerolume.desktop" ||
    fail "desktop entry categories"
desktop-file-validate "$prefix/share/applications/zerolume.desktop"
for size in 48 64 128 256; do
    file "$prefix/share/icons/hicolor/${size}x$size/apps/zerolume.png" | grep -q "PNG image data, $size x $size" ||
        fail "icon of size $size"
done

# The installed binary, not the one in the build tree, opens its window and closes with status 0.
ZEROLUME_VIEWER="$prefix/bin/zerolume" "$viewer_tests" --gtest_filter='Viewer.OpensA1280x720BlackWindowAndClosesOnRequest'

(cd "$build" && cpack -G DEB > /dev/null)
deb=$(ls "$build"/zerolume_*_*.deb)
info=$(dpkg-deb --info "$deb")
contents=$(dpkg-deb --contents "$deb")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
echo "$info" | grep -qx " Package: zerolume" || fail "package name"
echo "$info" | grep -qx " Version: $version" || fail "version $version from the CMake project"
echo "$info" | grep -q "^ Depends:.*libsdl2-2\.0-0 (>= " || fail "no dependency on SDL2's run-time library"
if echo "$info" | grep -q "^ Depends:.*-dev"; then fail "depends on a -dev package"; fi
for path in ./usr/bin/zerolume ./usr/share/applications/zerolume.desktop \
    ./usr/share/icons/hicolor/48x48/apps/zerolume.png ./usr/share/icons/hicolor/256x256/apps/zerolume.png; do
    echo "$contents" | grep -q " $path\$" || fail "$path missing from the package"
done
lintian --fail-on error "$deb"
echo "package $deb checked"
