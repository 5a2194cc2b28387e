#!/bin/sh
# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The one entry point on a fresh Debian machine: ./kestrix.sh run starts
# Kestrix, ./kestrix.sh test runs every test; any other make target works too
# (package, bench, fuzz). A minimal Debian has no make, so it is installed
# here first (through apt-get, as root or with sudo); the Makefile installs
# the rest.
set -eu
cd "$(dirname "$0")"
if [ $# -eq 0 ]; then
    echo "usage: ./kestrix.sh run|test|package|bench|fuzz" >&2
    exit 2
fi
command -v make >/dev/null 2>&1 || scripts/install-deps.sh make
exec make --no-print-directory "$@"
