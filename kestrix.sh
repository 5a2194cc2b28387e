#!/bin/sh
# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The one entry point on a fresh Debian machine: ./kestrix.sh run starts
# Kestrix, ./kestrix.sh test runs every test, and every other make target
# works too (./kestrix.sh help lists them). A minimal Debian has no make, so
# it is installed here first (through apt-get, as root or with sudo); the
# Makefile installs the rest.
set -eu
cd "$(dirname "$0")"

targets() {
    cat <<'LIST'
Usage: ./kestrix.sh TARGET...   (make TARGET... where make is installed)
Each target first installs the Debian packages it needs and are missing.

  run                 build Kestrix and start it
  test                every test: source layout, licences, build, ctest, then ASan/UBSan
  windows             Kestrix for Windows: build-windows/Kestrix/ and its zip
  test-windows        the Windows build's tests, under Wine
  package             the Debian package build-package/kestrix_VERSION_amd64.deb, checked
  release             dist/: the source tarball, the .deb, the Windows zip and SHA256SUMS
  check-reproducible  build the .deb and the Windows zip twice and compare them
  bench               the benchmarks
  fuzz                every fuzz target for FUZZ_SECONDS (60) seconds
  build               build everything (the default preset) without testing
  test-asan           the core, the windows and their tests under ASan and UBSan
  format              lay out the C++ sources by .clang-format
  format-check        check that layout
  license-check       check every file's licence and copyright (reuse lint)
  tidy                clang-tidy's small set over the program's sources
  translations        bring the .ts files of translations/ in step with the sources
  clean               remove the build folders
  help                this list
LIST
}

if [ $# -eq 0 ]; then
    targets
    exit 0
fi
if [ $# -eq 1 ] && [ "$1" = help ]; then
    targets
    exit 0
fi
command -v make >/dev/null 2>&1 || scripts/install-deps.sh make
exec make --no-print-directory "$@"
