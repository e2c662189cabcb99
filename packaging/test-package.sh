#!/bin/sh
# Installs into a temporary prefix and checks what lands there, validates the desktop entry and the
# AppStream metadata, runs the installed viewer in Xvfb, then builds the Debian package, checks it
# with dpkg-deb and lintian, and builds it again in a second build folder, on a tmpfs where it can,
# which must give the same bytes. Arguments: the source directory, the build directory and the viewer_smoke_tests binary.
set -eu
source=$1
build=$2
smoke_tests=$3
prefix=$(mktemp -d)
second=$(mktemp -d)
trap 'rm -rf "$prefix" "$second"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" > /dev/null
expected="bin/zerolume
share/applications/org.zerolume.Zerolume.desktop
share/doc/zerolume/changelog.gz
share/doc/zerolume/copyright
share/icons/hicolor/128x128/apps/zerolume.png
share/icons/hicolor/256x256/apps/zerolume.png
share/icons/hicolor/48x48/apps/zerolume.png
share/icons/hicolor/64x64/apps/zerolume.png
share/man/man1/zerolume.1.gz
share/metainfo/org.zerolume.Zerolume.metainfo.xml"
actual=$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$actual" = "$expected" ] || fail "installed files differ:
$actual"
[ -x "$prefix/bin/zerolume" ] || fail "bin/zerolume is not executable"
desktop="$prefix/share/applications/org.zerolume.Zerolume.desktop"
# One main category, so that menus list the viewer once; the validator's hints count as faults.
grep -qx 'Categories=Education;Math;' "$desktop" || fail "desktop entry categories"
grep -qx 'Exec=zerolume' "$desktop" || fail "desktop entry Exec"
grep -qx 'Icon=zerolume' "$desktop" || fail "desktop entry Icon"
report=$(desktop-file-validate "$desktop") || fail "desktop-file-validate:
$report"
[ -z "$report" ] || fail "desktop-file-validate:
$report"

# Software centres: no error and no warning (pedantic notes and hints are allowed) but one: the
# project has no homepage, which AppStream 1.0 warns of and 0.16 does not.
metainfo="$prefix/share/metainfo/org.zerolume.Zerolume.metainfo.xml"
no_homepage='W: org.zerolume.Zerolume:~: url-homepage-missing'
status=0
report=$(appstreamcli validate --no-net --no-color "$metainfo") || status=$?
if echo "$report" | grep '^[EW]:' | grep -qvx "$no_homepage" ||
    { [ "$status" != 0 ] && ! echo "$report" | grep -qx "$no_homepage"; }; then
    fail "appstreamcli validate:
$report"
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
grep -q "<release version=\"$version\" date=\"[0-9-]*\"" "$metainfo" || fail "no release entry for $version"
grep -q '<launchable type="desktop-id">org.zerolume.Zerolume.desktop</launchable>' "$metainfo" ||
    fail "metainfo does not launch the desktop entry"

# The licence, machine-readable for Debian's tools, the same text as the project's.
copyright="$prefix/share/doc/zerolume/copyright"
grep -qx 'License: Expat' "$copyright" || fail "copyright names no Expat licence"
grep '^ ' "$copyright" | sed 's/^ //; s/^\.$//' > "$prefix/licence.txt"
sed -n '/^Permission/,$p' "$source/LICENSE" | cmp -s - "$prefix/licence.txt" ||
    fail "the copyright file's licence text differs from LICENSE"
for size in 48 64 128 256; do
    file "$prefix/share/icons/hicolor/${size}x$size/apps/zerolume.png" | grep -q "PNG image data, $size x $size" ||
        fail "icon of size $size"
done

# The installed binary, not the one in the build tree, passes the smoke tests.
ZEROLUME_VIEWER="$prefix/bin/zerolume" "$smoke_tests" --gtest_brief=1

(cd "$build" && cpack -G DEB > /dev/null)
deb=$(ls "$build"/zerolume_*_*.deb)
info=$(dpkg-deb --info "$deb")
contents=$(dpkg-deb --contents "$deb")
echo "$info" | grep -qx " Package: zerolume" || fail "package name"
echo "$info" | grep -qx " Version: $version" || fail "version $version from the CMake project"
echo "$info" | grep -q "^ Depends:.*libsdl2-2\.0-0 (>= " || fail "no dependency on SDL2's run-time library"
if echo "$info" | grep -q "^ Depends:.*-dev"; then fail "depends on a -dev package"; fi
for path in ./usr/bin/zerolume ./usr/share/applications/org.zerolume.Zerolume.desktop \
    ./usr/share/metainfo/org.zerolume.Zerolume.metainfo.xml \
    ./usr/share/icons/hicolor/48x48/apps/zerolume.png ./usr/share/icons/hicolor/256x256/apps/zerolume.png; do
    echo "$contents" | grep -q " $path\$" || fail "$path missing from the package"
done
# lintian reports that warning as a failed validation, which the check above has made of it.
if echo "$report" | grep -qx "$no_homepage"; then
    lintian --fail-on error,warning --suppress-tags appstream-metadata-validation-failed "$deb"
else
    lintian --fail-on error,warning "$deb"
fi

# Reproducible: the same commit built in another folder packs to the same bytes, also on another
# file system. The second folder is a tmpfs where one can be mounted, in a mount namespace of the
# build's own that ends with it (as another user, one where that user is root).
again="$prefix/again.deb"
build_again='cmake --preset default -S "$1" -B "$2" > /dev/null &&
    cmake --build "$2" --target zerolume manual changelog -j "$(nproc)" > /dev/null &&
    (cd "$2" && cpack -G DEB > /dev/null) && cp "$2"/zerolume_*_*.deb "$3"'
namespace=$([ "$(id -u)" = 0 ] && echo "unshare --mount" || echo "unshare --mount --map-root-user")
if $namespace true 2> /dev/null; then
    $namespace sh -ec "mount -t tmpfs zerolume-second \"\$2\"; $build_again" sh "$source" "$second" "$again"
else
    echo "no tmpfs can be mounted here: the second build is on the file system of $second"
    sh -ec "$build_again" sh "$source" "$second" "$again"
fi
if ! cmp "$deb" "$again"; then
    diffoscope --text - "$deb" "$again" >&2 || true
    fail "the package is not reproducible"
fi
echo "package $deb checked, and reproducible"
