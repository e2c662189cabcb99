#!/bin/sh
# Copies the XML of wlroots' virtual-pointer protocol into the given folder, from Debian's newest
# source package of the wlroots that sway is built with (no Debian binary package carries it): the
# tests' client binds version 1 of the protocol, which every version's XML describes, and a mirror
# may lack the files of a version.
. "$(dirname "$0")/debian-sources.sh"
dest=$(realpath -m "$1")
# The library's name carries its version in one form or another: libwlroots10, libwlroots-0.18.
lib=$(dpkg-query -W -f '${Depends}' sway | grep -o 'libwlroots[^ ,]*' | head -n 1)
source=$(dpkg-query -W -f '${source:Package}' "$lib")
version=$(dpkg-query -W -f '${source:Version}' "$lib")
made_from "$dest" "$source $version"
fetch_newest "$dest/src" "$source"
cp "$dest"/src/wlroots-*/protocol/wlr-virtual-pointer-unstable-v1.xml "$dest/"
rm -rf "$dest/src"
made
