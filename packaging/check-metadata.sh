#!/bin/sh
# Checks the installed desktop entry, AppStream metadata and icons as menus and software centres read
# them: by the package test in a temporary prefix, by the Debian package's tests in /usr. Argument:
# the prefix.
set -eu
prefix=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

desktop="$prefix/share/applications/org.zerolume.Zerolume.desktop"
# One main category, so that menus list the viewer once; the validator's hints count as faults.
grep -qx 'Categories=Education;Math;' "$desktop" || fail "desktop entry categories"
grep -qx 'Exec=zerolume' "$desktop" || fail "desktop entry Exec"
grep -qx 'Icon=zerolume' "$desktop" || fail "desktop entry Icon"
report=$(desktop-file-validate "$desktop") || fail "desktop-file-validate:
$report"
[ -z "$report" ] || fail "desktop-file-validate:
$report"

# Software centres: no error and no warning (pedantic notes and hints are allowed) but one: the
# project has no homepage, which AppStream 1.0 warns of and 0.16 does not.
metainfo="$prefix/share/metainfo/org.zerolume.Zerolume.metainfo.xml"
no_homepage='W: org.zerolume.Zerolume:~: url-homepage-missing'
status=0
report=$(appstreamcli validate --no-net --no-color "$metainfo") || status=$?
if echo "$report" | grep '^[EW]:' | grep -qvx "$no_homepage" ||
    { [ "$status" != 0 ] && ! echo "$report" | grep -qx "$no_homepage"; }; then
    fail "appstreamcli validate:
$report"
fi
grep -q '<launchable type="desktop-id">org.zerolume.Zerolume.desktop</launchable>' "$metainfo" ||
    fail "metainfo does not launch the desktop entry"

for size in 48 64 128 256; do
    file "$prefix/share/icons/hicolor/${size}x$size/apps/zerolume.png" | grep -q "PNG image data, $size x $size" ||
        fail "icon of size $size"
done
