#!/bin/sh
# Installs into a temporary prefix and checks what lands there, validates the desktop entry and the
# AppStream metadata, runs the installed viewer in Xvfb, then builds the Debian package from this
# working tree as make package does (dpkg-buildpackage, without the tests), checks it with dpkg-deb
# and lintian, and builds it again in a second folder, on a tmpfs where it can, which must give the
# same bytes. Arguments: the source directory, the build directory and the viewer_smoke_tests binary.
set -eu
source=$1
build=$2
smoke_tests=$3
prefix=$(mktemp -d)
first=$(mktemp -d)
second=$(mktemp -d)
trap 'rm -rf "$prefix" "$first" "$second"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" > /dev/null
expected="bin/zerolume
share/applications/org.zerolume.Zerolume.desktop
share/icons/hicolor/128x128/apps/zerolume.png
share/icons/hicolor/256x256/apps/zerolume.png
share/icons/hicolor/48x48/apps/zerolume.png
share/icons/hicolor/64x64/apps/zerolume.png
share/man/man1/zerolume.1
share/metainfo/org.zerolume.Zerolume.metainfo.xml"
actual=$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$actual" = "$expected" ] || fail "installed files differ:
$actual"
[ -x "$prefix/bin/zerolume" ] || fail "bin/zerolume is not executable"
sh "$source/packaging/check-metadata.sh" "$prefix"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
grep -q "<release version=\"$version\" date=\"[0-9-]*\"" "$prefix/share/metainfo/org.zerolume.Zerolume.metainfo.xml" ||
    fail "no release entry for $version"

# The licence, machine-readable for Debian's tools, the same text as the project's.
copyright="$source/packaging/debian/copyright"
grep -qx 'License: Expat' "$copyright" || fail "copyright names no Expat licence"
grep '^ ' "$copyright" | sed 's/^ //; s/^\.$//' > "$prefix/licence.txt"
sed -n '/^Permission/,$p' "$source/LICENSE" | cmp -s - "$prefix/licence.txt" ||
    fail "the copyright file's licence text differs from LICENSE"
head -1 "$source/packaging/debian/changelog" | grep -q "^zerolume ($version-[0-9]*)" ||
    fail "the Debian changelog's upstream version is not $version"

# The installed binary, not the one in the build tree, passes the smoke tests.
ZEROLUME_VIEWER="$prefix/bin/zerolume" "$smoke_tests" --gtest_brief=1

# The package from this working tree, its packaging in debian/ as make deb-source puts it, in the
# folder given; the tests are left to make test.
build_deb='tree="$2/zerolume"
    mkdir "$tree"
    tar -C "$1" --exclude=./build --exclude=./.git --exclude=./packaging/debian -cf - . | tar -C "$tree" -xf -
    cp -R "$1/packaging/debian" "$tree/debian"
    cd "$tree" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" dpkg-buildpackage -b -us -uc -Pnocheck > ../log 2>&1 ||
        { tail -50 ../log >&2; exit 1; }'
sh -ec "$build_deb" sh "$source" "$first"
deb=$(ls "$first"/zerolume_*_*.deb)
info=$(dpkg-deb --info "$deb")
contents=$(dpkg-deb --contents "$deb")
echo "$info" | grep -qx " Package: zerolume" || fail "package name"
echo "$info" | grep -q "^ Version: $version-" || fail "version $version from the CMake project"
echo "$info" | grep -q "^ Depends:.*libsdl2-2\.0-0 (>= " || fail "no dependency on SDL2's run-time library"
if echo "$info" | grep -q "^ Depends:.*-dev"; then fail "depends on a -dev package"; fi
for path in ./usr/bin/zerolume ./usr/share/applications/org.zerolume.Zerolume.desktop \
    ./usr/share/metainfo/org.zerolume.Zerolume.metainfo.xml ./usr/share/man/man1/zerolume.1.gz \
    ./usr/share/doc/zerolume/copyright ./usr/share/doc/zerolume/changelog.Debian.gz \
    ./usr/share/icons/hicolor/48x48/apps/zerolume.png ./usr/share/icons/hicolor/256x256/apps/zerolume.png; do
    echo "$contents" | grep -q " $path\$" || fail "$path missing from the package"
done
# lintian reports AppStream 1.0's missing-homepage warning as a failed validation, which
# check-metadata.sh has already narrowed to that one warning.
if appstreamcli validate --no-net --no-color "$prefix/share/metainfo/org.zerolume.Zerolume.metainfo.xml" |
    grep -q url-homepage-missing; then
    lintian --fail-on error,warning --suppress-tags appstream-metadata-validation-failed "$deb"
else
    lintian --fail-on error,warning "$deb"
fi

# Reproducible: the same tree built in another folder packs to the same bytes, also on another
# file system. The second folder is a tmpfs where one can be mounted, in a mount namespace of the
# build's own that ends with it (as another user, one where that user is root).
namespace=$([ "$(id -u)" = 0 ] && echo "unshare --mount" || echo "unshare --mount --map-root-user")
if $namespace true 2> /dev/null; then
    $namespace sh -ec "mount -t tmpfs zerolume-second \"\$2\"; $build_deb; cp \"\$2\"/zerolume_*_*.deb \"\$3\"" \
        sh "$source" "$second" "$prefix/again.deb"
else
    echo "no tmpfs can be mounted here: the second build is on the file system of $second"
    sh -ec "$build_deb; cp \"\$2\"/zerolume_*_*.deb \"\$3\"" sh "$source" "$second" "$prefix/again.deb"
fi
if ! cmp "$deb" "$prefix/again.deb"; then
    diffoscope --text - "$deb" "$prefix/again.deb" >&2 || true
    fail "the package is not reproducible"
fi
echo "package $deb checked, and reproducible"
