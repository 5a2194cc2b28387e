#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Windows program of the build under Wine, headless and with a time
# limit: the emulator through which ctest runs the Windows tests.
# Usage: wine-run.sh [--qtest] [--offscreen] [--timeout SECONDS] PROGRAM [ARGUMENTS...]
#   --qtest      a Qt Test program: its report goes to a file (Wine does not pass
#                a console program's standard output on reliably), printed afterwards
#   --offscreen  adds "-platform offscreen" (Wine drops QT_* variables, so
#                QT_QPA_PLATFORM cannot be used; the windows platform with no
#                display would wait for ever)
# The Wine prefix is private (KESTRIX_WINEPREFIX, by default in the Kestrix cache),
# made on first use. The exit status is the program's, or 124 after the time limit.
set -euo pipefail

qtest=0
offscreen=0
limit=${KESTRIX_WINE_TIMEOUT:-300}
while [[ $# -gt 0 ]]; do
    case "$1" in
        --qtest) qtest=1; shift ;;
        --offscreen) offscreen=1; shift ;;
        --timeout) limit=$2; shift 2 ;;
        *) break ;;
    esac
done
[[ $# -ge 1 ]] || { echo "usage: wine-run.sh [--qtest] [--offscreen] [--timeout S] PROGRAM [ARGS...]" >&2; exit 2; }
program=$1
shift

cache="${KESTRIX_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/kestrix}"
export WINEPREFIX="${KESTRIX_WINEPREFIX:-$cache/wineprefix}"
export WINEDEBUG=-all
# No Mono or Gecko installer dialogs: nothing here needs .NET or a browser engine.
export WINEDLLOVERRIDES="mscoree,mshtml="

# Windows path of a Unix path: Wine maps / to the drive Z:.
windows_path() {
    local path
    path=$(realpath -m "$1")
    echo "Z:${path//\//\\}"
}

# The first run makes the prefix (about 16 s); parallel tests wait for it.
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
if [[ ! -f "$WINEPREFIX/.kestrix-ready" ]]; then
    rm -rf "$WINEPREFIX"
    timeout 300 wineboot -i >/dev/null 2>&1 || true
    timeout 60 wineserver -w || true
    [[ -f "$WINEPREFIX/system.reg" ]] || { echo "wine-run.sh: wineboot could not make $WINEPREFIX" >&2; exit 1; }
    touch "$WINEPREFIX/.kestrix-ready"
fi
exec 9>&-

arguments=("$@")
if [[ $offscreen -eq 1 ]]; then
    arguments+=(-platform offscreen)
fi
report=
if [[ $qtest -eq 1 ]]; then
    report=$(mktemp "${TMPDIR:-/tmp}/kestrix-qtest.XXXXXX.txt")
    trap 'rm -f "$report"' EXIT
    arguments+=(-o "$(windows_path "$report"),txt")
fi

status=0
# One locale for every run: C.UTF-8, which every Debian system has. Wine takes
# it as the user locale en-US (ANSI code page 1252, which decides collation,
# case mapping and "ANSI"), and passes UTF-8 arguments and file names on whole.
env LANG=C.UTF-8 LC_ALL=C.UTF-8 \
    timeout --kill-after=10 "$limit" wine "$program" "${arguments[@]}" </dev/null || status=$?
if [[ -n "$report" ]]; then
    cat "$report"
fi
if [[ $status -eq 124 ]]; then
    echo "wine-run.sh: $program did not end within $limit s" >&2
fi
exit $status
