#!/bin/sh
# Builds one library's CMake project for the toolchain's platform, static and in Release, and
# installs it into the libraries' folder, which the toolchain searches; the log is shown if a step
# fails. Ninja, for each configure check is a project of its own that it builds faster than Make.
# Arguments: the folder, the toolchain file, the source folder, then the project's own options.
set -eu
deps=$1
toolchain=$2
src=$3
shift 3
name=$(basename "$src")
log="$deps/build-$name.log"
if ! { cmake -G Ninja -S "$src" -B "$deps/build/$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DZEROLUME_DEPS="$deps" \
           -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" -DBUILD_SHARED_LIBS=OFF "$@" &&
       cmake --build "$deps/build/$name" -j "$(nproc)" &&
       cmake --install "$deps/build/$name"; } > "$log" 2>&1; then
    tail -n 40 "$log"
    echo "building $name failed; the whole log is $log" >&2
    exit 1
fi
