#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Whole-process speed of the command-line mode: the largest batch (1000
# passwords of 1000 characters) written by `kestrix /file`, against pwgen
# writing the same amount and against a bare read of as many random bytes.
# Goals: at least 30 times faster than pwgen, at most 2 times the bare read.
# Usage: bench/bench_cmdline.sh BUILD_DIR   (finds BUILD_DIR/bin/kestrix)
# Uses hyperfine when installed, else a loop timed with date +%s%N
# (RUNS sets its number of runs, 30 by default).
set -euo pipefail
build=${1:?build folder}
build=$(cd "$build" && pwd)
binary=$build/bin/kestrix
[[ -x "$binary" ]] || { echo "bench_cmdline.sh: no kestrix executable in $build" >&2; exit 1; }
command -v pwgen >/dev/null || { echo "bench_cmdline.sh: pwgen is not installed" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrix-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
# A copy with its libraries, so that the settings file beside it is ours alone.
mkdir "$work/bin"
cp "$binary" "$work/bin/kestrix"
cp -r "$build/lib" "$work/lib"
printf '\xEF\xBB\xBF[General]\r\nPasswordLength=1000\r\nNumberOfPasswords=1000\r\n\r\n' >"$work/bin/kestrix.ini"
cd "$work/bin"
# The benchmark is of /file alone: no display, as over SSH.
unset DISPLAY WAYLAND_DISPLAY

kestrix_cmd='./kestrix /file out.txt'
pwgen_cmd='pwgen -s 1000 1000 > out.txt'
read_cmd='head -c 1000000 /dev/urandom > out.txt'

# A wrong output would make every figure meaningless.
./kestrix /file out.txt
size=$(stat -c %s out.txt)
expected=$((1000 * 1000 + 999 * 2))
if [[ "$size" -ne "$expected" ]]; then
    echo "bench_cmdline.sh: kestrix wrote $size bytes, expected $expected" >&2
    exit 1
fi

declare -A mean_ms
if command -v hyperfine >/dev/null; then
    hyperfine --style basic --warmup 3 --min-runs 20 --export-csv "$work/times.csv" \
        -n kestrix "$kestrix_cmd" -n pwgen "$pwgen_cmd" -n read "$read_cmd"
    # CSV columns: command,mean,stddev,median,user,system,min,max (seconds).
    while IFS=, read -r name mean _; do
        [[ "$name" == command ]] && continue
        mean_ms[$name]=$(awk -v s="$mean" 'BEGIN { printf "%.3f", s * 1000 }')
    done <"$work/times.csv"
else
    runs=${RUNS:-30}
    time_ms() {
        local start end i
        for i in 1 2 3; do sh -c "$1"; done
        start=$(date +%s%N)
        for ((i = 0; i < runs; i++)); do sh -c "$1"; done
        end=$(date +%s%N)
        awk -v ns=$((end - start)) -v n="$runs" 'BEGIN { printf "%.3f", ns / n / 1e6 }'
    }
    mean_ms[kestrix]=$(time_ms "$kestrix_cmd")
    mean_ms[pwgen]=$(time_ms "$pwgen_cmd")
    mean_ms[read]=$(time_ms "$read_cmd")
fi

echo
printf '%-42s %10s ms\n' "kestrix /file (1000 x 1000)" "${mean_ms[kestrix]}" \
    "pwgen -s 1000 1000" "${mean_ms[pwgen]}" "head -c 1000000 /dev/urandom" "${mean_ms[read]}"
awk -v k="${mean_ms[kestrix]}" -v p="${mean_ms[pwgen]}" -v r="${mean_ms[read]}" 'BEGIN {
    faster = p / k; slower = k / r
    printf "kestrix is %.1f times faster than pwgen (goal: at least 30): %s\n", faster,
        (faster >= 30 ? "met" : "MISSED")
    printf "kestrix takes %.2f times the bare read (goal: at most 2): %s\n", slower,
        (slower <= 2 ? "met" : "MISSED")
}'
