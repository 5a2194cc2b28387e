#!/bin/sh
# Renders the PNGs in this folder from their SVG sources with ImageMagick.
# The PNGs are committed; run this again after changing an SVG.
set -eu
cd "$(dirname "$0")"
convert=/usr/bin/convert # the real ImageMagick, not a wrapper earlier on PATH
[ -x "$convert" ] || convert=convert

"$convert" -background none -density 384 generate.svg -resize 16x16 -strip PNG32:generate.png
for size in 16 22 24 32 48 64 128 256; do
    "$convert" -background none -density 192 kestrix.svg -resize "${size}x${size}" -strip \
        "PNG32:kestrix-${size}.png"
done
