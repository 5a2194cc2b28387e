#!/usr/bin/env python3
# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Adds a PNG image, stored as it is, to a Windows .ico file: how Windows
# Vista and later take the 256 px size (ImageMagick 6 writes it as a bitmap,
# four times as large).
# Usage: add-png-icon.py IN.ico IMAGE.png OUT.ico
import struct
import sys


def main(source, png_file, target):
    with open(source, "rb") as f:
        ico = f.read()
    with open(png_file, "rb") as f:
        png = f.read()
    reserved, kind, count = struct.unpack_from("<HHH", ico, 0)
    if reserved != 0 or kind != 1:
        sys.exit(f"add-png-icon.py: {source} is no icon file")
    if not png.startswith(b"\x89PNG\r\n\x1a\n") or png[12:16] != b"IHDR":
        sys.exit(f"add-png-icon.py: {png_file} is no PNG file")
    width, height = struct.unpack_from(">II", png, 16)
    if width > 256 or height > 256:
        sys.exit(f"add-png-icon.py: {png_file} is larger than 256 px")
    entries = [list(struct.unpack_from("<BBBBHHII", ico, 6 + 16 * i)) for i in range(count)]
    images = [ico[e[7]:e[7] + e[6]] for e in entries]
    # 0 stands for 256 in the one-byte sizes.
    entries.append([width % 256, height % 256, 0, 0, 1, 32, len(png), 0])
    images.append(png)
    offset = 6 + 16 * len(entries)
    out = [struct.pack("<HHH", 0, 1, len(entries))]
    for entry, image in zip(entries, images):
        entry[7] = offset
        out.append(struct.pack("<BBBBHHII", *entry))
        offset += len(image)
    out.extend(images)
    with open(target, "wb") as f:
        f.write(b"".join(out))


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit("usage: add-png-icon.py IN.ico IMAGE.png OUT.ico")
    main(*sys.argv[1:])
