#!/bin/sh
# Debian's gates for one release, on the source package that make deb-source made: sbuild in
# unshare mode with lintian inside it and blhc on its log, autopkgtest, piuparts, reprotest, cross
# builds for arm64, ppc64el and s390x and an LTO build, each viewer drawn under qemu and compared
# with the renderer by the native smoke tests. The roots are made by mmdebstrap into the gates'
# folder once and reused. Each gate's time goes to <folder>/<release>/times.
# Arguments: the .dsc, the release (bookworm, trixie or unstable), the gates' folder and the native
# viewer_smoke_tests binary.
set -eu
# Run as root, which piuparts and reprotest's chroot need. sbuild and autopkgtest refuse root: they
# build and test as a user of no privilege, zerolume-gates, made here once (useradd gives it its
# ranges of subordinate ids in /etc/subuid and /etc/subgid, which their user namespaces map).
[ "$(id -u)" = 0 ] || { echo "The gates run as root (sudo make debian-gates)." >&2; exit 1; }
# That user may not enter the tree, which may lie in a home only its owner enters (Debian 12 makes
# them so). In a mount namespace of the script's own, the gates' folder is mounted a second time
# where anyone may walk, and the source package copied into it.
[ "${1:-}" = --private ] || exec unshare --mount --propagation private sh "$0" --private "$@"
shift
source_files=$(realpath "$1" | sed 's/\.dsc$//')
suite=$2
mkdir -p "$3"
smoke_tests=$(realpath "$4")
mirror=${MIRROR:-http://deb.debian.org/debian}
owner=zerolume-gates
id "$owner" > /dev/null 2>&1 || useradd --create-home --shell /bin/sh "$owner"
as_builder() { runuser -u "$owner" -- "$@"; }
gates=$(mktemp -d)
trap 'cd /; umount "$gates"; rmdir "$gates"' EXIT
mount --bind "$3" "$gates"
chown "$owner" "$gates"
cd "$gates"
out="$gates/$suite"
# Nothing is mounted there once a gate has ended; rm stays on the one file system all the same.
rm -rf --one-file-system "$out"
mkdir -p "$out/source"
chown "$owner" "$out"
cp "$source_files.dsc" "$source_files.debian.tar.xz" "${source_files%-*}.orig.tar.xz" "$out/source"
dsc=$(ls "$out"/source/*.dsc)
times="$out/times"
: > "$times"
# Runs a gate, the command after its name, and notes its time.
gate() {
    name=$1
    shift
    start=$(date +%s)
    echo "== $name"
    # In the background, so that set -e holds in the gate's own steps: on the left of || it would not.
    "$@" &
    wait $! || { echo "FAIL: the gate $name" >&2; exit 1; }
    echo "$name $(($(date +%s) - start)) s" | tee -a "$times"
}
# unstable's Release file carries a date after which apt refuses it; a mirror frozen in time is
# past it.
aptopt=
[ "$suite" != unstable ] || aptopt='Acquire::Check-Valid-Until "false"'
strap() {
    as_builder mmdebstrap --mode=unshare --skip=output/mknod ${aptopt:+--aptopt="$aptopt"} "$@"
}
buildd="$gates/$suite-buildd.tar"
# apt-utils brings the root's own apt solver, which sbuild's cross builds use; without it sbuild
# copies in the machine's, which cannot load another release's libapt-pkg.
[ -e "$buildd" ] ||
    gate root-buildd strap --variant=buildd --include=apt-utils "$suite" "$buildd" "deb $mirror $suite main"
minbase="$gates/$suite-minbase.tar.gz"
[ -e "$minbase" ] || gate root-minbase strap --variant=minbase "$suite" "$minbase" "deb $mirror $suite main"

# The package as a buildd builds it, with its tests, and lintian inside that root: no tag of any
# classification but those the packaging overrides with a comment, and those that one release's
# lintian reports where another's would call the override unused. Debian 12's and 13's lintian
# know Standards-Version 4.6.2 and 4.7.2 at most, not unstable's 4.7.4. AppStream 1.0 (Debian 13
# on) warns that no homepage is named, which lintian reports as a failed validation (the metadata
# autopkgtest accepts that one warning alone). Unstable's finds redundant or old what the older
# releases need: Priority: optional and Rules-Requires-Root: no, which their dpkg does not assume,
# and compat 13, the newest that Debian 12's debhelper gives.
lintian_opts="--pedantic --display-info --fail-on error,warning,info,pedantic"
case $suite in
bookworm) suppress=newer-standards-version ;;
trixie) suppress=newer-standards-version,appstream-metadata-validation-failed ;;
*) suppress=appstream-metadata-validation-failed,package-uses-old-debhelper-compat-version
   suppress=$suppress,redundant-priority-optional-field,redundant-rules-requires-root-no-field ;;
esac
lintian_opts="$lintian_opts --suppress-tags $suppress"

# The .changes name the changelog's distribution, unstable, where a new package enters, whichever
# release's root builds it.
sbuild_() {
    as_builder sbuild --chroot-mode=unshare --chroot="$buildd" --dist=unstable --no-run-piuparts \
        --no-run-autopkgtest "$@" "$dsc" > /dev/null
}
build_in() { mkdir -p "$1" && chown "$owner" "$1" && cd "$1"; }
sbuild_gate() {
    build_in "$out/sbuild"
    sbuild_ --source --run-lintian --lintian-opts="$lintian_opts" || { tail -n 80 ./*.build; return 1; }
    ! grep -E '^[EWIP]: zerolume' ./*.build || return 1
}
gate sbuild sbuild_gate
deb=$(ls "$out"/sbuild/zerolume_*_amd64.deb)
gate blhc blhc --buildd "$out"/sbuild/zerolume_*_amd64.build

# The root has no package lists: apt-get update (and upgrade, a no-op there) first.
gate autopkgtest as_builder autopkgtest --apt-upgrade --output-dir="$out/autopkgtest" "$deb" "$dsc" -- \
    unshare --release "$suite" --tarball "$buildd"

# A Debian 13 root's debconf leaves its folder tmp.ci behind, which Debian 12's piuparts does not
# know to ignore.
gate piuparts piuparts --basetgz="$minbase" --distribution="$suite" --mirror="$mirror main" \
    ${aptopt:+--no-check-valid-until} --ignore=/var/cache/debconf/tmp.ci/ "$deb"

# A viewer built here, drawn under qemu in a root of its release that holds it with what it needs:
# OpenGL's libraries too, which SDL loads at run time, and /lib, without which qemu would take
# libraries from the machine's own release (docs/platforms.md).
draws() {
    arch=$1
    root="$out/$arch-root"
    # The .deb is mounted into the root at its own path, which may lie under /tmp: the root's /tmp is
    # left as it is.
    strap --variant=extract --architectures="$arch" --skip=cleanup/tmp \
        --hook-dir=/usr/share/mmdebstrap/hooks/merged-usr \
        --hook-dir=/usr/share/mmdebstrap/hooks/file-mirror-automount \
        --include="$2" --include=libgl1,libglx-mesa0,libgl1-mesa-dri \
        "$suite" "$root" "deb $mirror $suite main"
    ZEROLUME_VIEWER="$root/usr/bin/zerolume" ZEROLUME_EMULATOR="${qemu_dir}qemu-$3 -L $root" \
        "$smoke_tests" --gtest_brief=1
}
# The emulator is the release's own from Debian 13 on, which links it statically, so that it runs on
# any machine: Debian 12's qemu 7.2 now and then crashes in unstable's Mesa on ppc64el.
qemu_dir=
if [ "$suite" != bookworm ]; then
    strap --variant=extract --include=qemu-user "$suite" "$out/qemu-root" "deb $mirror $suite main"
    qemu_dir="$out/qemu-root/usr/bin/"
fi
# Arguments: Debian's name of the architecture and qemu's.
cross_gate() {
    build_in "$out/cross-$1"
    sbuild_ --host="$1" --profiles=cross,nocheck --no-run-lintian || { tail -n 80 ./*.build; return 1; }
    draws "$1" "$(ls "$out/cross-$1"/zerolume_*_"$1".deb)" "$2"
}
gate cross-arm64 cross_gate arm64 aarch64

# Link-time optimisation, as Ubuntu builds: the same bits.
lto_gate() {
    build_in "$out/lto"
    # sbuild passes only the variables that a .buildinfo may record, and these options are not one.
    echo "\$build_environment = { DEB_BUILD_MAINT_OPTIONS => 'optimize=+lto' }; 1;" > lto.conf
    SBUILD_CONFIG="$PWD/lto.conf" sbuild_ --profiles=nocheck --no-run-lintian || { tail -n 80 ./*.build; return 1; }
    grep -q -- '-flto' ./*.build || { echo "no -flto in the build log"; return 1; }
    draws amd64 "$(ls "$out"/lto/zerolume_*_amd64.deb)" x86_64
}
gate lto lto_gate

# Two builds of the unpacked source, the second under every variation that reprotest offers but
# user_group and domain_host, must give the same .deb (docs/platforms.md says why not those).
# reprotest's testbed is a chroot, which only root may enter, made here with the build's
# dependencies and what the variations use: faketime, disorderfs (a FUSE file system that reorders
# directories), locales.
reprotest_gate() {
    root="$out/reprotest-root"
    src="$out/reprotest-source"
    dpkg-source --no-check -x "$dsc" "$src" > /dev/null
    mmdebstrap --variant=buildd ${aptopt:+--aptopt="$aptopt"} --include=disorderfs,fuse3,faketime,locales-all \
        --customize-hook="cp -R '$src' \"\$1/tmp/src\"" \
        --customize-hook='chroot "$1" apt-get -y --no-install-recommends -P nocheck build-dep /tmp/src' \
        "$suite" "$root" "deb $mirror $suite main"
    unshare --mount sh -ec 'mount --rbind /proc "$1/proc"; mount --rbind /dev "$1/dev"; shift; "$@"' sh "$root" \
        reprotest --store-dir="$out/reprotest" --min-cpus="$(nproc)" --variations=+all,-user_group,-domain_host \
        -c 'DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage --no-sign -b -Pnocheck' "$src" '../zerolume_*.deb' -- chroot "$root"
}
gate reprotest reprotest_gate

# Two more architectures, s390x the big-endian one, after the gates that a new package must pass.
gate cross-ppc64el cross_gate ppc64el ppc64le
gate cross-s390x cross_gate s390x s390x

cat "$times"
