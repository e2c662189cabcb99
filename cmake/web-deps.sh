#!/bin/sh
# Builds the browser build's libraries once into the given folder, all static, from Debian's own
# source packages: SDL2 and Google Benchmark at the versions of the native build's libsdl2-dev and
# libbenchmark-dev, Highway from Debian 13 (Debian 12's has no double-precision vectors on its WASM
# target), and GoogleTest from the sources that Debian's googletest package installs. A stamp naming
# the versions lets later runs reuse them.
# Arguments: the folder (build/web/deps) and the toolchain file.
set -eu
deps=$(realpath -m "$1")
toolchain=$(realpath "$2")
here=$(dirname "$(realpath "$0")")

arch=$(dpkg --print-architecture)
sdl=$(dpkg-query -W -f '${source:Version}' "libsdl2-dev:$arch")
benchmark=$(dpkg-query -W -f '${source:Version}' "libbenchmark-dev:$arch")
gtest=$(dpkg-query -W -f '${Version}' googletest)
hwy=1.2.0-2
hwy_suite=trixie
stamp="$deps/built libsdl2 $sdl benchmark $benchmark highway $hwy googletest $gtest"
[ -e "$stamp" ] && exit 0

rm -rf "$deps"
mkdir -p "$deps/src"

# The sources come through a source list, package lists and cache of their own, from the Debian
# mirrors that the machine's apt uses: its configuration and state stay as they are. As root apt
# downloads as its own user, _apt, which must be able to write where it downloads.
apt=$(mktemp -d)
trap 'rm -rf "$apt"' EXIT
mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/src"
[ "$(id -u)" != 0 ] || ! id _apt > /dev/null 2>&1 || chown -R _apt "$apt"
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
mirror() { apt-get indextargets 'Created-By: Packages' "Label: $1" --format '$(REPO_URI)' | head -n 1; }
debian=$(mirror Debian)
security=$(mirror Debian-Security)
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
cat > "$apt/sources.list" <<EOF
deb-src [signed-by=$keyring] $debian $codename main
deb-src [signed-by=$keyring] $security $codename-security main
deb-src [signed-by=$keyring] $debian $hwy_suite main
EOF
private_apt() {
    apt-get -o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null \
        -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" "$@"
}
private_apt -qq update
(cd "$apt/src" && private_apt -qq source --download-only "libsdl2=$sdl" "benchmark=$benchmark" "highway=$hwy")
cd "$deps/src"
for dsc in "$apt"/src/*.dsc; do
    dpkg-source --no-check -x "$dsc" > /dev/null
done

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
touch "$stamp"
