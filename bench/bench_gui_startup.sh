#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up of the window against its floor: the program's own main form with
# stock widgets shown by a bare QApplication (BUILD_DIR/bench/bare_form,
# built the same way), side by side under one Xvfb:
#   exec to first paint, median of RUNS (15) runs each, alternating: goal <= 1.05
#   resident memory 1 s after start, median of SETTLES (3) each: goal <= 1.05
#   threads 1 s after start: no idle pool ("Thread (pooled)")
# The first paint is stamped by BUILD_DIR/bench/libfirst_paint_stamp.so,
# preloaded into both programs.
# Usage: bench/bench_gui_startup.sh BUILD_DIR
set -euo pipefail
build=${1:?build folder}
build=$(cd "$build" && pwd)
binary=$build/bin/kestrix
reference=$build/bench/bare_form
stamp_lib=$build/bench/libfirst_paint_stamp.so
for f in "$binary" "$reference" "$stamp_lib"; do
    [[ -e "$f" ]] || { echo "bench_gui_startup.sh: $f is missing" >&2; exit 1; }
done
command -v Xvfb >/dev/null || { echo "bench_gui_startup.sh: Xvfb is not installed" >&2; exit 1; }
runs=${RUNS:-15}
settles=${SETTLES:-3}

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrix-bench-XXXXXX")
xvfb_pid=
cleanup() {
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
# A copy with its libraries, so that the settings file beside it is ours alone.
mkdir "$work/bin"
cp "$binary" "$work/bin/kestrix"
cp -r "$build/lib" "$work/lib"
# The design values: the settings file the first start finds.
printf '\xEF\xBB\xBF[General]\r\n' >"$work/bin/kestrix.ini"

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s "$work/display" ]] && break
    sleep 0.05
done
exec 3>&-
[[ -s "$work/display" ]] || { echo "bench_gui_startup.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n 1 "$work/display")
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

# One start to the first paint: microseconds of wall time and of CPU time.
first_paint_us() {
    rm -f "$work/stamp"
    local start=${EPOCHREALTIME/./}
    KESTRIX_BENCH_EXEC_US=$start KESTRIX_BENCH_STAMP=$work/stamp KESTRIX_BENCH_EXIT=1 \
        LD_PRELOAD=$stamp_lib "$@" >/dev/null 2>&1 || true
    [[ -s "$work/stamp" ]] || { echo "bench_gui_startup.sh: no paint from $1" >&2; exit 1; }
    cat "$work/stamp"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

first_paint_us "$work/bin/kestrix" >/dev/null # warm the caches for both
first_paint_us "$reference" >/dev/null
: >"$work/kestrix.times"
: >"$work/reference.times"
for ((i = 0; i < runs; i++)); do
    first_paint_us "$work/bin/kestrix" >>"$work/kestrix.times"
    first_paint_us "$reference" >>"$work/reference.times"
done
kestrix_paint=$(cut -d' ' -f1 "$work/kestrix.times" | median)
reference_paint=$(cut -d' ' -f1 "$work/reference.times" | median)
kestrix_cpu=$(cut -d' ' -f2 "$work/kestrix.times" | median)
reference_cpu=$(cut -d' ' -f2 "$work/reference.times" | median)

# Resident memory (kB) and threads one second after the start; sets
# rss_kb, threads, pooled.
settle() {
    "$@" >/dev/null 2>&1 &
    local pid=$!
    sleep 1
    rss_kb=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")
    threads=0
    pooled=0
    local comm
    for comm in /proc/"$pid"/task/*/comm; do
        threads=$((threads + 1))
        [[ "$(cat "$comm")" == "Thread (pooled)" ]] && pooled=$((pooled + 1))
    done
    thread_names=$(cat /proc/"$pid"/task/*/comm | sort | uniq -c | awk '{ $1 = $1 "x"; print }' | paste -sd, -)
    # Closed to bash's note on a program ended by the signal.
    {
        kill "$pid"
        wait "$pid" || true
    } 2>/dev/null
}
: >"$work/kestrix.rss"
: >"$work/reference.rss"
for ((i = 0; i < settles; i++)); do
    settle "$work/bin/kestrix"
    echo "$rss_kb" >>"$work/kestrix.rss"
    kestrix_threads=$threads kestrix_pooled=$pooled kestrix_names=$thread_names
    settle "$reference"
    echo "$rss_kb" >>"$work/reference.rss"
    reference_threads=$threads reference_names=$thread_names
done
kestrix_rss=$(median <"$work/kestrix.rss")
reference_rss=$(median <"$work/reference.rss")

echo
echo "load average:$(uptime | sed 's/.*load average://')"
printf '%-36s %12s %12s %7s  %s\n' figure kestrix "bare form" ratio goal
awk -v kp="$kestrix_paint" -v rp="$reference_paint" -v n="$runs" -v ns="$settles" \
    -v kc="$kestrix_cpu" -v rc="$reference_cpu" \
    -v kr="$kestrix_rss" -v rr="$reference_rss" 'BEGIN {
    p = kp / rp; c = kc / rc; m = kr / rr
    printf "%-36s %9.1f ms %9.1f ms %7.2f  at most 1.05: %s\n", "exec to first paint, median of " n,
        kp / 1000, rp / 1000, p, (p <= 1.05 ? "met" : "MISSED")
    printf "%-36s %9.1f ms %9.1f ms %7.2f  (CPU time, less noisy on a busy machine)\n",
        "  the same in CPU time", kc / 1000, rc / 1000, c
    printf "%-36s %9.1f MB %9.1f MB %7.2f  at most 1.05: %s\n", "resident memory 1 s after, median of " ns,
        kr / 1024, rr / 1024, m, (m <= 1.05 ? "met" : "MISSED")
}'
printf '%-36s %12s %12s %7s  no idle pool: %s\n' "threads 1 s after start" \
    "$kestrix_threads" "$reference_threads" "" "$([[ $kestrix_pooled -eq 0 ]] && echo met || echo MISSED)"
echo "threads of kestrix: $kestrix_names"
echo "threads of the bare form: $reference_names"
