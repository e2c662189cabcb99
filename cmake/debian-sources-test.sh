#!/bin/sh
# Fetches and unpacks a small Debian source package, dash's, at its installed version, through
# debian-sources.sh, as the user running this and, run as root, as the ordinary user nobody too;
# fails unless each got the source and left the machine's apt configuration and package lists as
# they were, byte for byte.
. "$(dirname "$0")/debian-sources.sh"
version=$(dpkg-query -W -f '${source:Version}' dash)
apt_files() { find /etc/apt /var/lib/apt/lists -type f -print0 | sort -z | xargs -0 sha256sum; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# nobody may not be able to read this clone (in root's home, say).
chmod 755 "$work"
cp "$(dirname "$0")/debian-sources.sh" "$work/"
before=$(apt_files)
me=$(id -un)
users=$me
[ "$(id -u)" != 0 ] || users="$me nobody"
for user in $users; do
    mkdir "$work/$user"
    if [ "$user" = "$me" ]; then
        (fetch_sources "$work/$user" "dash=$version")
    else
        chown nobody "$work/$user"
        runuser -u nobody -- sh -c '. "$1/debian-sources.sh" && fetch_sources "$2" "$3"' \
            sh "$work" "$work/$user" "dash=$version"
    fi
    [ -f "$work/$user/dash-${version%-*}/src/main.c" ] || { echo "as $user: dash's source is not unpacked" >&2; exit 1; }
    [ "$(apt_files)" = "$before" ] || { echo "as $user: the machine's apt files changed" >&2; exit 1; }
done
echo "dash $version fetched as $users; the machine's apt files unchanged"
