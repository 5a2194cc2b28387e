#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes a release of the commit checked out, into dist/:
#   kestrix-VERSION.tar.gz                the source (scripts/source-tarball.sh)
#   kestrix_VERSION_amd64.deb             make package, checked by check-package.sh
#   Kestrix-VERSION-windows-x86_64.zip    make windows
#   Kestrix-VERSION-setup.exe             make windows, the Windows setup program
#   SHA256SUMS                            of the four
# The package and the zip are built from that very source, unpacked in
# build-release/, as anyone who rebuilds them from the tarball does: the
# builds are reproducible, so the rebuilt files have the same checksums.
# Usage: release.sh   (JOBS: parallel jobs)
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd -P)
cd "$top"
say() { echo "release.sh: $*"; }

if ! git rev-parse --verify HEAD >/dev/null 2>&1; then
    say "not a git checkout: a release is made from a commit"
    exit 1
fi
if [[ -n $(git status --porcelain --untracked-files=no) ]]; then
    say "the checkout has changes that are not committed; a release is made from a commit"
    git status --short --untracked-files=no >&2
    exit 1
fi
commit=$(git rev-parse HEAD)

work=$top/build-release
rm -rf "$work"
mkdir -p "$work/kestrix"
git -c tar.umask=0022 archive --format=tar "$commit" | tar -x -C "$work/kestrix"
log=$work/build.log
say "building the package and the Windows zip of ${commit:0:12} in $work/kestrix (log: $log)"
# No git there: the builds take the commit's time from .source-date-epoch.
if ! (cd "$work/kestrix" && env -u SOURCE_DATE_EPOCH make package windows JOBS="${JOBS:-$(nproc)}") >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    say "the build failed (log: $log)"
    exit 1
fi
# shellcheck source=/dev/null # written by cmake/KestrixVersion.cmake
. "$work/kestrix/build-package/generated/version.txt"
version=$KESTRIX_FILE_VERSION

dist=$top/dist
rm -rf "$dist"
mkdir -p "$dist"
tarball=kestrix-$version.tar.gz
"$top/scripts/source-tarball.sh" "$commit" "kestrix-$version" "$dist/$tarball"
cp "$work/kestrix/build-package/kestrix_${KESTRIX_PACKAGE_VERSION}_amd64.deb" "$dist/"
cp "$work/kestrix/build-windows/Kestrix-$version-windows-x86_64.zip" "$dist/"
cp "$work/kestrix/build-windows/Kestrix-$version-setup.exe" "$dist/"
(cd "$dist" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%f\n' | LC_ALL=C sort |
    xargs sha256sum >SHA256SUMS)

say "Kestrix $KESTRIX_VERSION_TEXT (${commit:0:12}) in $dist:"
(cd "$dist" && for f in $(cut -d' ' -f3 SHA256SUMS); do printf '  %-40s %10s bytes\n' "$f" "$(stat -c %s "$f")"; done)
sed 's/^/  /' "$dist/SHA256SUMS"
