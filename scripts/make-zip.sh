#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Zips a folder so that the same files always give the same bytes: members in
# byte order of their names, every time stamp the commit's
# (scripts/source-date-epoch.sh) in UTC, modes 0755 for folders and 0644 for
# files whatever the umask, and no owner or other extra field (zip -X).
# Usage: make-zip.sh ZIP FOLDER   (FOLDER relative to the current folder)
set -euo pipefail
zip_file=$1
folder=$2
here=$(cd "$(dirname "$0")" && pwd)
epoch=$("$here/source-date-epoch.sh")
[[ -d $folder && $folder != /* ]] || { echo "make-zip.sh: $folder is not a relative folder" >&2; exit 2; }
command -v zip >/dev/null || { echo "make-zip.sh: zip is missing: scripts/install-deps.sh windows" >&2; exit 1; }

find "$folder" -type d -exec chmod 0755 {} +
find "$folder" -type f -exec chmod 0644 {} +
find "$folder" -exec touch -h -d "@$epoch" {} +
rm -f "$zip_file"
# Directories too, so that unpacking makes them with the stored time; zip -@
# adds each name as given, without recursing.
find "$folder" -print | LC_ALL=C sort | TZ=UTC0 zip -X -9 -q -@ "$zip_file"
