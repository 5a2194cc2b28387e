#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The source tarball of a commit, as a release ships it: git archive with
# every file 0644 (0755 when executable) and every folder 0755, not the
# group-writable 0664 and 0775 of git's default umask, under PREFIX/, gzip'd
# without a name or time (gzip -n), so that the bytes follow from the commit.
# Usage: source-tarball.sh COMMIT PREFIX OUTPUT
set -euo pipefail
commit=${1:?commit}
prefix=${2:?prefix}
output=${3:?output file}
git -c tar.umask=0022 archive --format=tar --prefix="$prefix/" "$commit" | gzip -9n >"$output"
