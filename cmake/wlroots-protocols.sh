#!/bin/sh
# Copies the XML of wlroots' virtual-pointer protocol into the given folder, from Debian's source
# package of the wlroots that sway is built with: no Debian binary package carries it.
set -eu
dest=$(realpath -m "$1")
# The library's name carries its version in one form or another: libwlroots10, libwlroots-0.18.
lib=$(dpkg-query -W -f '${Depends}' sway | grep -o 'libwlroots[^ ,]*' | head -n 1)
source=$(dpkg-query -W -f '${source:Package}' "$lib")
version=$(dpkg-query -W -f '${source:Version}' "$lib")
stamp="$dest/$source $version"
[ -e "$stamp" ] && exit 0

sh "$(dirname "$0")/debian-sources.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# As root apt downloads as its own user, _apt, which must be able to write where it downloads.
[ "$(id -u)" != 0 ] || ! id _apt > /dev/null 2>&1 || chown _apt "$work"
(cd "$work" && apt-get source --download-only "$source=$version" > /dev/null &&
    dpkg-source --no-check -x "${source}"_*.dsc src > /dev/null)
rm -rf "$dest"
mkdir -p "$dest"
cp "$work"/src/protocol/wlr-virtual-pointer-unstable-v1.xml "$dest/"
touch "$stamp"
