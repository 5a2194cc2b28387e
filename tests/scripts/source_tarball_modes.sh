#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The source tarball of HEAD holds its files as 0644 (0755 when executable)
# and its folders as 0755, whatever git's own umask for archives is.
# Usage: source_tarball_modes.sh SOURCE_DIR   (exit 77, skipped, outside git)
set -euo pipefail
cd "$1"
git rev-parse --verify -q HEAD >/dev/null 2>&1 || { echo "not a git checkout"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
scripts/source-tarball.sh HEAD kestrix-test "$work/source.tar.gz"
modes=$(tar -tvzf "$work/source.tar.gz" | awk '{print $1}' | sort | uniq -c)
others=$(tar -tvzf "$work/source.tar.gz" | awk '$1 != "-rw-r--r--" && $1 != "-rwxr-xr-x" && $1 != "drwxr-xr-x"')
if [[ -n $others ]]; then
    echo "entries with other modes:"
    head -n 20 <<<"$others"
    exit 1
fi
echo "every entry 0644, 0755 or a 0755 folder:"
echo "$modes"
