#!/bin/sh
# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints the SOURCE_DATE_EPOCH of this tree: the one set in the environment,
# else the commit time of HEAD in a git checkout, else the commit time that
# git archive wrote into .source-date-epoch of a source tarball. Builds stamp
# that time (and no other) into what they make, so that two builds of one
# commit are byte-identical.
set -eu
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    echo "$SOURCE_DATE_EPOCH"
    exit 0
fi
top=$(cd "$(dirname "$0")/.." && pwd -P)
# Only a repository of this very tree: a tarball unpacked inside another
# repository must not take that one's time.
if command -v git >/dev/null 2>&1 &&
    [ "$(git -C "$top" rev-parse --show-toplevel 2>/dev/null || true)" = "$top" ]; then
    git -C "$top" log -1 --format=%ct
    exit 0
fi
stamp=$(cat "$top/.source-date-epoch" 2>/dev/null || true)
case $stamp in
    '' | *[!0-9]*)
        echo "source-date-epoch.sh: neither a git checkout nor a release tarball; set SOURCE_DATE_EPOCH" >&2
        exit 1
        ;;
esac
echo "$stamp"
