#!/bin/sh
# Makes sure that the Debian packages a make target needs are installed, with the foreign
# architectures that they name (package:arch). As root it takes every missing step itself; as
# another user it prints them all, as commands for root, and fails.
# Arguments: the packages.
set -eu
native=$(dpkg --print-architecture)
archs=
missing=
for package in "$@"; do
    case $package in
    *:*)
        arch=${package#*:}
        if [ "$arch" != "$native" ] && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
            case " $archs " in *" $arch "*) ;; *) archs="$archs $arch" ;; esac
        fi ;;
    esac
    dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q '^install ok installed$' ||
        missing="$missing $package"
done
[ -n "$missing" ] || exit 0

if [ "$(id -u)" = 0 ]; then
    for arch in $archs; do
        dpkg --add-architecture "$arch"
    done
    # A fresh machine has no package lists, and a new architecture needs its own.
    apt-get -o DPkg::Lock::Timeout=600 update
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends $missing
    exit 0
fi

if command -v sudo > /dev/null; then
    sudo="sudo "
    echo "Some Debian packages are missing. Install them with:"
else
    sudo=
    echo "Some Debian packages are missing. Install them as root (su -) with:"
fi
for arch in $archs; do
    echo "  ${sudo}dpkg --add-architecture $arch"
done
echo "  ${sudo}apt-get update"
echo "  ${sudo}env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends$missing"
echo "Then run this make target again."
exit 1
