#!/bin/sh
# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Renders the PNGs of the program's one mark, a password field of asterisks
# over two crossing green arrows on a blue tile, from their sources here:
# the icon at 16, 22 and 24 px is drawn pixel by pixel for its size
# (kestrix-SIZE.xpm), the larger sizes come from kestrix.svg, and the About
# window's logo (../kestrix-logo.png) is the 64 px icon. The Generate
# button's glyph is drawn pixel by pixel too (generate.xpm). The PNGs are
# committed; run this again after changing a source.
set -eu
cd "$(dirname "$0")"
../../scripts/install-deps.sh icons
convert=/usr/bin/convert # the real ImageMagick, not a wrapper earlier on PATH
[ -x "$convert" ] || convert=convert

png32() { # SOURCE OUTPUT [OPTIONS...]: 8-bit RGBA, not interlaced, no metadata
    src=$1 out=$2
    shift 2
    "$convert" -background none "$src" "$@" -strip -define png:color-type=6 \
        -define png:bit-depth=8 -interlace none "PNG32:$out"
}

png32 generate.xpm generate.png
for size in 16 22 24; do
    png32 "kestrix-$size.xpm" "kestrix-$size.png"
done
for size in 32 48 64 128 256; do
    "$convert" -background none -density 192 kestrix.svg -resize "${size}x${size}" -strip \
        -define png:color-type=6 -define png:bit-depth=8 -interlace none "PNG32:kestrix-$size.png"
done
cp kestrix-64.png ../kestrix-logo.png
