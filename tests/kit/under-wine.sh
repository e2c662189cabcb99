#!/bin/sh
# Runs the command with a Wine of its own: a prefix in the given folder, made on first use, and a
# server with its desktop started before the command and stopped after it.
#
# Wine's background processes inherit the standard streams of whatever starts them, and CTest, or a
# test reading a program's output, waits until every holder of its pipe has gone. So the server and
# the desktop process start here with their streams closed, and a command interpreter waiting on
# an empty pipe keeps the desktop in use: an unused desktop closes within a second, and the next
# Windows program would start another desktop process, holding that program's pipe open.
# The desktop process runs on an Xvfb of its own, of the size of the tests' screens: Windows
# programs take the screen size from it, and the prefix keeps the size of its first one.
# Arguments: the prefix folder, then the command.
set -eu
WINEPREFIX=$(realpath -m "$1")
shift
# No prompt for the .NET and HTML components, no entry in the Linux desktop's menus for a Start-menu
# shortcut that an installer makes, and none of Wine's diagnostics in the output.
WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
WINEDEBUG=-all
export WINEPREFIX WINEDLLOVERRIDES WINEDEBUG

pipes=$(mktemp -d)
xvfb=
stop() {
    wineserver -k < /dev/null > /dev/null 2>&1 || true
    [ -z "$xvfb" ] || kill "$xvfb"
    rm -rf "$pipes"
}
trap stop EXIT
trap 'exit 130' INT TERM
mkfifo "$pipes/display" "$pipes/idle"
Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp -noreset 3> "$pipes/display" < /dev/null > /dev/null 2>&1 &
xvfb=$!
exec 4< "$pipes/display"
read -r display <&4

mkdir -p "$WINEPREFIX"
wineserver -p < /dev/null > /dev/null 2>&1
DISPLAY=:$display wine wineboot < /dev/null > /dev/null 2>&1
wine cmd.exe < "$pipes/idle" > /dev/null 2>&1 &
exec 5> "$pipes/idle"
"$@"
