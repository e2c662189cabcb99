#!/bin/sh
# zerolume.exe's resources read back with icoutils, as Explorer and Properties read them: the icon in
# its five sizes, 48 and 256 being the pictures of packaging/icons themselves, the version strings
# and the manifest. Then the viewer under Wine in an Xvfb of its own: its window's _NET_WM_ICON, which
# Wine fills from the icon the window was given, holds the program's own icon pixel for pixel. Wine's
# default icon is about 110 of 255 per channel from it.
# Argument: the Windows build directory.
set -eu
build=$1
source=$(dirname "$0")/../..
exe=$build/zerolume.exe
work=$(mktemp -d)
xvfb=
viewer=
stop() {
    [ -z "$viewer" ] || kill "$viewer" 2> /dev/null || true
    [ -z "$xvfb" ] || kill "$xvfb"
    rm -rf "$work"
}
trap stop EXIT
fail() { printf 'FAIL: %s\n' "$*" >&2; exit 1; }

# A picture as _NET_WM_ICON holds it: width, height, then each pixel as 0xAARRGGBB, in decimal.
argb() {
    /usr/bin/convert "$1" -depth 8 rgba:- | od -An -v -tu1 |
        awk -v size="$(/usr/bin/identify -format '%w, %h' "$1")" '
            { for (i = 1; i <= NF; i++) b[n++] = $i }
            END {
                printf "%s", size
                for (i = 0; i < n; i += 4) printf ", %.0f", b[i + 3] * 16777216 + b[i] * 65536 + b[i + 1] * 256 + b[i + 2]
                print ""
            }'
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
wrestool -x -t14 "$exe" > "$work/zerolume.ico"
sizes=$(icotool -l "$work/zerolume.ico" | sed -n 's/.*--width=\([0-9]*\) .*/\1/p' | tr '\n' ' ')
[ "$sizes" = "16 24 32 48 256 " ] || fail "the icon's sizes are $sizes"
mkdir "$work/icon"
icotool -x -o "$work/icon" "$work/zerolume.ico"
for size in 48 256; do
    [ "$(argb "$work"/icon/*_"${size}x${size}x"*.png)" = "$(argb "$source/packaging/icons/zerolume-$size.png")" ] ||
        fail "the icon at $size pixels is not packaging/icons/zerolume-$size.png"
done

strings=$(wrestool -x -R -t16 "$exe" | strings -el | tr '\n' '|')
for pair in "ProductName|Zerolume" "FileDescription|Interactive Newton fractal viewer" "FileVersion|$version" \
            "ProductVersion|$version" "LegalCopyright|Copyright 2026 The Zerolume developers"; do
    case "|$strings" in
    *"|$pair|"*) ;;
    *) fail "no $pair in the version resource: $strings" ;;
    esac
done
manifest=$(wrestool -x -R -t24 "$exe")
for part in 'name="org.zerolume.Zerolume"' "version=\"$version.0\"" 'level="asInvoker"' \
            '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' '>PerMonitorV2, PerMonitor<'; do
    case $manifest in
    *"$part"*) ;;
    *) fail "no $part in the manifest" ;;
    esac
done

mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp 3> "$work/display" < /dev/null > /dev/null 2>&1 &
xvfb=$!
read -r display < "$work/display"
export DISPLAY=:$display
wine "$exe" < /dev/null > /dev/null 2>&1 &
viewer=$!
window=
for _ in $(seq 100); do
    window=$(xwininfo -root -tree | awk '$2 == "\"Zerolume\":" { print $1; exit }')
    [ -z "$window" ] || break
    sleep 0.1
done
[ -n "$window" ] || fail "no window named Zerolume"
# Every image of the property on a line of its own, as argb prints a picture.
xprop -id "$window" -notype -f _NET_WM_ICON 32c _NET_WM_ICON | sed 's/^_NET_WM_ICON = //' | tr -d ' ' | tr ',' '\n' |
    awk 'left == 0 { if (line != "") print line; width = $1; line = $1; left = -1; next }
         left == -1 { left = width * $1; line = line ", " $1; next }
         { line = line ", " $1; left-- }
         END { print line }' > "$work/window"
for picture in "$work"/icon/*.png; do
    argb "$picture"
done > "$work/pictures"
# The smallest mean difference per channel between an image of the window's and a picture of its size.
nearest=$(awk -F', ' 'FNR == NR { picture[NR] = $0; next }
    {
        for (p in picture) {
            n = split(picture[p], q, ", ")
            if (q[1] != $1 || q[2] != $2) continue
            sum = 0
            for (i = 3; i <= n; i++)
                for (shift = 1; shift <= 16777216; shift *= 256) {
                    d = int($i / shift) % 256 - int(q[i] / shift) % 256
                    sum += d < 0 ? -d : d
                }
            mean = sum / (4 * (n - 2))
            if (best == "" || mean < best) best = mean
        }
    }
    END { print best == "" ? 255 : best }' "$work/pictures" "$work/window")
[ "$nearest" = 0 ] ||
    fail "the window's icons ($(cut -d, -f1,2 "$work/window" | tr '\n' ' ')) are none of the project's pictures (nearest: $nearest)"
echo "$exe: its resources and its window's icon checked (difference $nearest)"
