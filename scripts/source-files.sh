#!/bin/sh
# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints the project's files that match the git pathspecs given ('*.cpp',
# 'ui/*.h'), one per line: the tracked ones in a git checkout; in an unpacked
# source tarball, which has no .git, the same files found on disk, without
# the build, release and cache folders.
# Usage: source-files.sh [--tree] PATHSPEC...
#   --tree: every file of the source tree, whatever its name.
set -eu
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    if [ "${1-}" = --tree ]; then
        exec git ls-files
    fi
    exec git ls-files -- "$@"
fi
all=$(find . \( -path './build*' -o -path ./dist -o -path './fuzz/corpus-*' -o -name .git \) -prune \
          -o -type f -print | sed 's|^\./||' | LC_ALL=C sort)
if [ "${1-}" = --tree ]; then
    printf '%s\n' "$all"
    exit 0
fi
for pattern in "$@"; do
    # A git pathspec's * matches across folders, as a shell case pattern does.
    printf '%s\n' "$all" | while IFS= read -r f; do
        case $f in $pattern) printf '%s\n' "$f" ;; esac
    done
done | LC_ALL=C sort -u
