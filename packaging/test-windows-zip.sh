#!/bin/sh
# Makes the Windows zip with CPack and checks it as a user gets it: exactly zerolume.exe, the README
# and the licence, and the program, unpacked alone into an empty folder, starts under Wine and reaches
# SDL (with the dummy driver it stops at the renderer with its one-line message and status 1). A
# DLL missing beside it would end it silently instead. Argument: the Windows build directory.
set -eu
build=$1
source=$(dirname "$0")/..
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack > /dev/null)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
zip="$build/zerolume-$version-windows-x86_64.zip"
listed=$(cmake -E tar tf "$zip" | LC_ALL=C sort | tr '\n' ' ')
[ "$listed" = "LICENSE.txt README.txt zerolume.exe " ] || fail "the zip holds: $listed"
(cd "$unpacked" && cmake -E tar xf "$zip")
cmp "$unpacked/README.txt" "$source/packaging/README-windows.txt" || fail "README.txt is not the Windows users' README"
cmp "$unpacked/LICENSE.txt" "$source/LICENSE" || fail "LICENSE.txt is not the licence"

status=0
out=$(cd "$unpacked" && SDL_VIDEODRIVER=dummy wine ./zerolume.exe) || status=$?
[ "$status" = 1 ] || fail "status $status"
case $out in
"Error in CSDL::CreateRenderer : "?*) ;;
*) fail "output: $out" ;;
esac
echo "$zip checked"
