#!/bin/sh
# Makes sure that apt has Debian's source index, for `apt-get source`. If the machine has none, each
# Debian deb entry gets a deb-src twin with the same options (keys included), checked by apt before it
# goes in beside the others; as another user than root, the commands that would do it are printed.
# As root the package lists are brought up to date either way.
set -eu

have_sources() { [ -n "$(apt-get indextargets 'Created-By: Sources' 'Origin: Debian')" ]; }
# The release files name the origins, so as root the lists are brought up to date first.
root=$([ "$(id -u)" = 0 ] && echo yes || true)
[ -z "$root" ] || apt-get -o DPkg::Lock::Timeout=600 update
have_sources && exit 0
trial=$(mktemp -d)
trap 'rm -rf "$trial"' EXIT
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
    echo "The machine has no Debian source index. Add one and update the package lists, as root:"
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
