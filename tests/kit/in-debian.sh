#!/bin/sh
# Runs make targets as a new user of a Debian suite runs them: as root, in a fresh clone of this
# repository's current commit (uncommitted changes are not in it), in a minimal root of that suite
# where the README's first step is all that has been done, each target installing its packages
# itself. The root is made once, from the mirrors this machine's apt uses, and kept with what the
# targets install into it; a stamp beside it says that it was finished. /tmp in the root is a tmpfs,
# as Debian 13 mounts it. Every mount made for the run and every process still running in the root
# go at the end, also on failure or interruption.
# Arguments: the suite (trixie, unstable), the root's folder (build/debian13-root), then the make
# targets.
set -eu
[ "$(id -u)" = 0 ] || { echo "The Debian root is mounted and entered as root only: run this as root."; exit 1; }
suite=$1
root=$(realpath -m "$2")
shift 2
commit=$(git rev-parse HEAD)
repo=$(git rev-parse --show-toplevel)

# The Debian suites from where apt takes them here, else from deb.debian.org.
mirror() { apt-get indextargets 'Created-By: Packages' "Label: $1" --format '$(REPO_URI)' | head -n 1; }
# The root from the suite's mirrors, given as mmdebstrap's options and sources (a function's own
# arguments, apart from the targets).
make_root() {
    rm -rf --one-file-system "$root"
    mkdir -p "${root%/*}"
    # mmdebstrap leaves no package lists behind, as on a new machine.
    mmdebstrap --variant=minbase \
        --customize-hook='chroot "$1" sh -c "apt-get update && apt-get install -y git make"' \
        "$suite" "$root" "$@"
    touch "$root.stamp"
}
if [ ! -e "$root.stamp" ]; then
    debian=$(mirror Debian)
    security=$(mirror Debian-Security)
    debian=${debian:-http://deb.debian.org/debian/}
    security=${security:-http://deb.debian.org/debian-security/}
    case $suite in
    # Unstable has no updates or security suites, and a mirror that syncs it seldom may serve its
    # Release file past its short validity: apt in the root is told so for good.
    unstable)
        make_root --aptopt='Acquire::Check-Valid-Until "false"' "deb $debian unstable main"
        ;;
    *)
        make_root "deb $debian $suite main" "deb $debian $suite-updates main" \
            "deb $security $suite-security main"
        ;;
    esac
fi

in_root() {
    for proc in /proc/[0-9]*; do
        [ "$(readlink "$proc/root" 2> /dev/null)" != "$root" ] || echo "${proc#/proc/}"
    done
}
mounted=
stop() {
    # Asked to end, then killed, each given five seconds.
    for signal in TERM KILL; do
        left=$(in_root)
        [ -n "$left" ] || break
        # shellcheck disable=SC2086
        kill -s "$signal" $left 2> /dev/null || true
        tries=50
        while [ "$tries" -gt 0 ] && [ -n "$(in_root)" ]; do
            sleep 0.1
            tries=$((tries - 1))
        done
    done
    # Last made, first unmounted; one still busy goes once the last process using it has.
    for target in $mounted; do
        umount "$target" 2> /dev/null || umount --lazy "$target"
    done
}
trap stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
# Private, so that nothing mounted in the root shows in /dev outside it.
mount_in_root() {
    target=$root$1
    shift
    mount --make-private "$@" "$target"
    mounted="$target $mounted"
}
# The root a mount point, as a system's is: a mount namespace made inside (unshare --mount) makes
# its "/" private, which only a mount point can be.
mount_in_root / --bind "$root"
mount_in_root /proc -t proc proc
mount_in_root /sys -t sysfs sysfs
mount_in_root /dev --bind /dev
mount_in_root /dev/pts --bind /dev/pts
mount_in_root /dev/shm -t tmpfs -o mode=1777,nosuid,nodev tmpfs
mount_in_root /tmp -t tmpfs -o mode=1777,strictatime,nosuid,nodev,size=50%,nr_inodes=1m tmpfs
# The X11 socket folders, which systemd-tmpfiles makes at boot: XWayland started by root needs one.
(cd "$root/tmp" && mkdir -m 1777 .X11-unix .ICE-unix .XIM-unix .font-unix)
# A link would be followed out of the root.
rm -f "$root/etc/resolv.conf"
cp /etc/resolv.conf "$root/etc/resolv.conf"

rm -rf "$root/root/zerolume"
git clone -q --no-checkout "$repo" "$root/root/zerolume"
git -C "$root/root/zerolume" checkout -q --detach "$commit"
# In the background, so that a signal to this script stops the run at once rather than after it.
for target in "$@"; do
    chroot "$root" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        sh -c 'cd /root/zerolume && make "$1"' sh "$target" &
    wait $!
done
