#!/bin/sh
# Cuts the application icons from a real screenshot of the viewer's window: the same program that
# takes the README's screenshot places six roots in a private Xvfb, and the middle square of the
# finished picture is scaled to each icon size. Run from the project's root after a build
# (make icons does both).
set -eu
shot=build/icon-source.ppm
./build/tools/screenshot "$shot"
for size in 48 64 128 256; do
    /usr/bin/convert "$shot" -crop 720x720+280+0 +repage -resize "${size}x${size}" \
        -strip "packaging/icons/zerolume-$size.png"
done
