#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package, the Windows zip and the setup program of one
# commit twice, from its source tarball (git archive) unpacked into two
# folders of different names and depths, one build after the other, with a
# different umask, time zone, locale and number of jobs, and checks that both builds give the same bytes.
# A difference is explained by diffoscope, whose report is kept beside the
# builds. The Windows builds use the Qt that scripts/build-windows-qt.sh keeps
# in its cache.
# Usage: check-reproducible.sh [linux] [windows]   (both when none is named)
#   KESTRIX_COMMIT (default HEAD) is the commit built, KESTRIX_REPRO_DIR
#   (default build-reproducible/) the folder of the builds.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd -P)
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(linux windows)
for t in "${targets[@]}"; do
    [[ $t == linux || $t == windows ]] || { echo "usage: check-reproducible.sh [linux] [windows]" >&2; exit 2; }
done
commit=$(git -C "$top" rev-parse --verify "${KESTRIX_COMMIT:-HEAD}^{commit}")
work=${KESTRIX_REPRO_DIR:-$top/build-reproducible}
jobs=${JOBS:-$(nproc)}

say() { echo "check-reproducible.sh: $*"; }

if [[ " ${targets[*]} " == *" windows "* ]]; then
    windows_qt=$("$top/scripts/build-windows-qt.sh")
fi

rm -rf "$work"
mkdir -p "$work"
# Two source trees of the commit, as a user unpacks the tarball: no git in
# them, so each build takes its SOURCE_DATE_EPOCH from .source-date-epoch.
trees=("$work/first/kestrix" "$work/the-second-build/of/kestrix-source")
for tree in "${trees[@]}"; do
    mkdir -p "$tree"
    git -C "$top" archive --format=tar "$commit" | tar -x -C "$tree"
done

# build TREE N: one build, under the conditions of build N (0 or 1).
build() {
    local tree=$1 n=$2 log
    local umasks=(0022 0002) zones=(UTC0 JST-9) locales=(C.UTF-8 C) job_counts=("$jobs" $(((jobs + 1) / 2)))
    log=$work/build-$((n + 1)).log
    say "build $((n + 1)) in $tree (log: $log)"
    if ! (
        cd "$tree"
        umask "${umasks[n]}"
        export TZ=${zones[n]} LC_ALL=${locales[n]} LANG=${locales[n]}
        unset SOURCE_DATE_EPOCH
        SOURCE_DATE_EPOCH=$(scripts/source-date-epoch.sh)
        export SOURCE_DATE_EPOCH
        set -x
        if [[ " ${targets[*]} " == *" linux "* ]]; then
            # As a user makes it, checks included.
            make package JOBS="${job_counts[n]}"
        fi
        if [[ " ${targets[*]} " == *" windows "* ]]; then
            KESTRIX_WINDOWS_QT=$windows_qt cmake --preset windows
            cmake --build --preset windows -j "${job_counts[n]}" --target kestrix_portable kestrix_installer
        fi
    ) >"$log" 2>&1; then
        tail -n 30 "$log" >&2
        say "build $((n + 1)) failed (log: $log)"
        exit 1
    fi
}
build "${trees[0]}" 0
# A later second build: at least a second apart, so that a time stamp of the
# build itself would show.
sleep 1
build "${trees[1]}" 1

artifacts=()
[[ " ${targets[*]} " == *" linux "* ]] && artifacts+=(build-package/kestrix_*_amd64.deb)
[[ " ${targets[*]} " == *" windows "* ]] && artifacts+=(build-windows/Kestrix-*-windows-x86_64.zip build-windows/Kestrix-*-setup.exe)

failures=0
for pattern in "${artifacts[@]}"; do
    # The one file each build made under that name.
    files=()
    for tree in "${trees[@]}"; do
        found=("$tree"/$pattern)
        [[ ${#found[@]} -eq 1 && -f ${found[0]} ]] || { say "FAIL: no single $pattern in $tree"; exit 1; }
        files+=("${found[0]}")
    done
    name=$(basename "${files[0]}")
    sums=()
    for f in "${files[@]}"; do
        sums+=("$(sha256sum "$f" | cut -d' ' -f1)")
    done
    say "$name: ${sums[0]}  $(stat -c %s "${files[0]}") bytes (build 1)"
    say "$name: ${sums[1]}  $(stat -c %s "${files[1]}") bytes (build 2)"
    if [[ ${sums[0]} == "${sums[1]}" ]]; then
        say "ok: $name is the same in both builds"
        continue
    fi
    failures=$((failures + 1))
    report=$work/diffoscope-$name.txt
    say "FAIL: $name differs; diffoscope's report: $report"
    if command -v diffoscope >/dev/null; then
        diffoscope --text "$report" --max-report-size 4000000 "${files[@]}" || true
        head -n 80 "$report"
    else
        say "diffoscope is missing: scripts/install-deps.sh reproducible"
    fi
done
if ((failures > 0)); then
    exit 1
fi
say "the builds of ${commit:0:12} in two folders give the same bytes"
