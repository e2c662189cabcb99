#!/bin/sh
# The Windows installer under Wine as a user runs it, each case in a Wine prefix of its own:
#   install    an older version, then this one, silently: the files (the zip's, and the uninstaller),
#              the Start-menu shortcut to the installed program, and one Uninstall entry, this version's
#   viewer     the installed program passes the end-to-end picture test (the viewer tests' program)
#   uninstall  a silent uninstall leaves no file, shortcut or key behind, but for the uninstaller's
#              temporary copy of itself, which goes at the next restart
#   refusals   an unknown argument, or a folder that cannot be written: a message, status 2, nothing
#              installed
# Arguments: the case, and for viewer the native viewer tests' program; ZEROLUME_WINDOWS_BUILD names
# the Windows build directory.
set -eu
case=$1
tests=${2:-}
build=$(realpath "${ZEROLUME_WINDOWS_BUILD:?names the Windows build directory}")
here=$(dirname "$(realpath "$0")")
if [ -z "${ZEROLUME_IN_PREFIX:-}" ]; then
    prefix=$(mktemp -d)
    trap 'rm -rf "$prefix"' EXIT
    ZEROLUME_IN_PREFIX=1 "$here/../../tests/kit/under-wine.sh" "$prefix" sh "$0" "$@"
    exit
fi
fail() { printf 'FAIL: %s\n' "$*" >&2; exit 1; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
setup=$build/zerolume-$version-windows-x86_64-setup.exe
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zerolume'
windows() { wine cmd.exe /c echo "%$1%" | tr -d '\r'; }
unix() { winepath -u "$1" | tr -d '\r'; }
folder=$(windows LOCALAPPDATA)'\Programs\Zerolume'
exe=$folder'\zerolume.exe'
dir=$(unix "$folder")
shortcut=$(unix "$(windows APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs\\Zerolume.lnk")
value() { wine reg query "$key" /v "$1" 2> /dev/null | tr -d '\r' | sed -n "s/^    $1    REG_[A-Z]*    //p"; }
install() { wine "$1" /S || fail "$1 /S: status $?"; }
nothing_left() {
    [ ! -e "$dir" ] || fail "$dir is left: $(ls "$dir")"
    [ ! -e "$shortcut" ] || fail "the shortcut is left"
    ! wine reg query "$key" > /dev/null 2>&1 || fail "the key $key is left"
}

case $case in
install)
    older=$(mktemp -d)
    trap 'rm -rf "$older"' EXIT
    makensis -V1 -DVERSION=0.0.1 -DFILES="$build/packaging/installer" -DOUTFILE="$older/setup.exe" "$here/zerolume.nsi"
    install "$older/setup.exe"
    [ "$(value DisplayVersion)" = 0.0.1 ] || fail "the older version is not registered"
    install "$setup"
    [ "$(ls "$dir" | LC_ALL=C sort | tr '\n' ' ')" = "LICENSE.txt README.txt uninstall.exe zerolume.exe " ] ||
        fail "$dir holds: $(ls "$dir")"
    (cd "$older" && cmake -E tar xf "$build/zerolume-$version-windows-x86_64.zip")
    for file in zerolume.exe README.txt LICENSE.txt; do
        cmp "$dir/$file" "$older/$file" || fail "$file is not the zip's"
    done
    LC_ALL=C grep -qaF "$exe" "$shortcut" || fail "the shortcut does not point at $exe"
    size=$(cat "$dir"/* | wc -c)
    estimated=$(($(value EstimatedSize)))
    [ $((size / 1024)) -le "$estimated" ] && [ "$estimated" -le $((size / 1024 + 1)) ] ||
        fail "EstimatedSize is $estimated KiB for $size bytes"
    for pair in "DisplayName=Zerolume" "DisplayVersion=$version" "Publisher=The Zerolume developers" \
                "DisplayIcon=$exe" "InstallLocation=$folder" "UninstallString=\"$folder\\uninstall.exe\"" \
                "QuietUninstallString=\"$folder\\uninstall.exe\" /S"; do
        [ "$(value "${pair%%=*}")" = "${pair#*=}" ] || fail "${pair%%=*} is '$(value "${pair%%=*}")', not '${pair#*=}'"
    done
    entries=$(wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s | tr -d '\r' |
              grep -c '^    DisplayName    REG_SZ    Zerolume$')
    [ "$entries" = 1 ] || fail "$entries Uninstall entries"
    ;;
viewer)
    install "$setup"
    ZEROLUME_EMULATOR=wine ZEROLUME_VIEWER=$(unix "$exe") ZEROLUME_RAND_DRAWS=$build/tests/kit/rand_draws.exe \
        "$tests" --gtest_filter=ViewerBesideRenderer.TwoRoots
    ;;
uninstall)
    install "$setup"
    wine "$dir/uninstall.exe" /S || fail "uninstall.exe /S: status $?"
    # The uninstaller runs from a copy of itself in %TEMP%, which ends later.
    for _ in $(seq 100); do
        if [ ! -e "$dir" ] && [ ! -e "$shortcut" ] && ! wine reg query "$key" > /dev/null 2>&1; then
            break
        fi
        sleep 0.2
    done
    nothing_left
    # What remains is that copy, which Windows is to delete at the next restart.
    pending=$(wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations |
              tr -d '\r')
    for copy in "$(unix "$(windows TEMP)")"/~nsu*.tmp/*; do
        [ -e "$copy" ] || continue
        case $pending in
        *"$(basename "$(dirname "$copy")")\\$(basename "$copy")"*) ;;
        *) fail "$copy stays after a restart" ;;
        esac
    done
    ;;
refusals)
    while read -r argument message; do
        status=0
        out=$(wine "$setup" /S "$argument" 2>&1) || status=$?
        [ "$status" = 2 ] || fail "$argument: status $status"
        case $out in
        "$message"*) ;;
        *) fail "$argument: the message is '$out'" ;;
        esac
        nothing_left
    done <<TABLE
/bogus Unknown argument: /bogus
/D=Z:\\proc\\Zerolume Cannot write to the folder Z:\\proc\\Zerolume
TABLE
    ;;
*) fail "no case $case" ;;
esac
echo "installer: $case checked"
