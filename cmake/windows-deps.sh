#!/bin/sh
# Builds the Windows libraries once into the given folder: SDL2 and Highway from Debian's own
# source packages, at the versions of the Linux build's libsdl2-dev and libhwy-dev, and GoogleTest
# from the sources that Debian's googletest package installs. All static. A stamp naming the
# versions lets later runs reuse them.
# Arguments: the folder (build/windows/deps) and the toolchain file.
set -eu
deps=$(realpath -m "$1")
toolchain=$(realpath "$2")
jobs=$(nproc)

# The native packages: cross builds may have others of the same name installed beside them.
arch=$(dpkg --print-architecture)
sdl=$(dpkg-query -W -f '${source:Version}' "libsdl2-dev:$arch")
hwy=$(dpkg-query -W -f '${source:Version}' "libhwy-dev:$arch")
gtest=$(dpkg-query -W -f '${Version}' googletest)
stamp="$deps/built libsdl2 $sdl highway $hwy googletest $gtest"
[ -e "$stamp" ] && exit 0

# The source index. If the machine has none, each Debian deb entry gets a deb-src twin with the same
# options (keys included), checked by apt before it goes in beside the others.
have_sources() { [ -n "$(apt-get indextargets 'Created-By: Sources' 'Origin: Debian')" ]; }
# The release files name the origins, so as root the lists are brought up to date first.
root=$([ "$(id -u)" = 0 ] && echo yes || true)
[ -z "$root" ] || apt-get -o DPkg::Lock::Timeout=600 update
work=$(mktemp -d)
download=$(mktemp -d)
trap 'rm -rf "$work" "$download"' EXIT
if ! have_sources; then
    trial="$work/trial"
    mkdir "$trial"
    apt-get indextargets 'Created-By: Packages' 'Origin: Debian' --format '$(SOURCESENTRY)' | sort -u |
        while IFS=: read -r file entry; do
            case $file in
            *.sources) # the entry-th stanza, comments aside
                awk -v n="$entry" 'BEGIN { RS = ""; ORS = "\n\n" }
                    { body = ""; count = split($0, lines, "\n")
                      for (i = 1; i <= count; i++) if (lines[i] !~ /^#/) body = body lines[i] "\n"
                      if (body != "" && ++k == n) { sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src", body)
                                                    sub(/^\n/, "", body); printf "%s\n", body } }' "$file" \
                    >> "$trial/zerolume-deb-src.sources" ;;
            *) # the entry-th line
                sed -n "${entry}s/^deb\([[:space:]]\)/deb-src\1/p" "$file" >> "$trial/zerolume-deb-src.list" ;;
            esac
        done
    for f in /etc/apt/sources.list.d/*; do ln -s "$f" "$trial/"; done
    apt-get -o Dir::Etc::SourceParts="$trial" indextargets > /dev/null
    if [ -z "$root" ]; then
        sudo=$(command -v sudo > /dev/null && echo "sudo " || true)
        echo "The machine has no Debian source index. As root${sudo:+ (or with sudo)}, add one and update the lists:"
        for f in "$trial"/zerolume-deb-src.*; do
            [ ! -e "$f" ] || { cp "$f" "/tmp/${f##*/}"; echo "  ${sudo}cp /tmp/${f##*/} /etc/apt/sources.list.d/"; }
        done
        echo "  ${sudo}apt-get update"
        exit 1
    fi
    for f in "$trial"/zerolume-deb-src.*; do
        if [ -e "$f" ]; then
            mv "$f" /etc/apt/sources.list.d/
            echo "added /etc/apt/sources.list.d/${f##*/}"
        fi
    done
    apt-get -o DPkg::Lock::Timeout=600 update
fi

rm -rf "$deps"
mkdir -p "$deps/src"
# As root apt downloads as its own user, _apt, which must be able to write where it downloads.
[ -z "$root" ] || ! id _apt > /dev/null 2>&1 || chown _apt "$download"
(cd "$download" && apt-get source --download-only "libsdl2=$sdl" "highway=$hwy")
cd "$deps/src"
for dsc in "$download"/*.dsc; do
    dpkg-source --no-check -x "$dsc" > /dev/null
done

# Release builds for the toolchain's target, installed into $deps; the log is shown if one fails.
build() {
    src=$1
    name=$(basename "$src")
    shift
    log="$deps/build-$name.log"
    if ! { cmake -S "$src" -B "$deps/build/$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
               -DZEROLUME_WINDOWS_DEPS="$deps" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" \
               -DBUILD_SHARED_LIBS=OFF "$@" &&
           cmake --build "$deps/build/$name" -j "$jobs" &&
           cmake --install "$deps/build/$name"; } > "$log" 2>&1; then
        tail -n 40 "$log"
        echo "building $name for Windows failed; the whole log is $log" >&2
        exit 1
    fi
}
build "$deps"/src/libsdl2-*/ -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
build "$deps"/src/highway-*/ -DHWY_ENABLE_TESTS=OFF -DHWY_ENABLE_EXAMPLES=OFF -DHWY_ENABLE_CONTRIB=OFF \
    -DHWY_ENABLE_INSTALL=ON
build /usr/src/googletest -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF

rm -rf "$deps/build" "$deps/src"
touch "$stamp"
