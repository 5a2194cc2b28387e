#!/usr/bin/env bash
# Draws the About window's logo, resources/kestrix-logo.png: a blue rounded
# tile with a white "K" whose upper arm ends in a wing tip, over a transparent
# background. 64 x 64, 8-bit RGBA, not interlaced. Needs ImageMagick.
set -euo pipefail
out=${1:-"$(dirname "$0")/../resources/kestrix-logo.png"}
convert -size 64x64 xc:none \
    -fill '#1d4f91' -stroke '#12345f' -strokewidth 2 -draw 'roundrectangle 3,3 60,60 13,13' \
    -stroke none -fill '#3f7fd0' -draw 'roundrectangle 6,6 57,30 10,10' \
    -fill '#1d4f91' -draw 'rectangle 6,20 57,31' \
    -fill white \
    -draw 'polygon 16,13 25,13 25,51 16,51' \
    -draw 'polygon 25,30 43,13 54,13 25,41' \
    -draw 'polygon 30,32 37,26 55,51 44,51' \
    -draw 'polygon 43,13 54,13 58,7' \
    -strip -define png:color-type=6 -define png:bit-depth=8 -interlace none "PNG32:$out"
