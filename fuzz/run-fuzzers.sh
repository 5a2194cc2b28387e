#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every fuzz target in BUILD_DIR/fuzz for SECONDS seconds each and fails
# on any finding: a target that ends with a non-zero status, a crash, leak,
# time-out or out-of-memory input left in the findings folder, or a sanitizer
# report in the log (should a report ever not stop the target).
# Usage: fuzz/run-fuzzers.sh BUILD_DIR [SECONDS]
set -uo pipefail
build=${1:?build folder}
seconds=${2:-60}

# Later options win: a sanitizer report stops the target whatever the caller set.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}halt_on_error=1:print_stacktrace=1"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1"

status=0
ran=0
for target in "$build"/fuzz/fuzz_*; do
    [[ -x "$target" && -f "$target" ]] || continue
    name=$(basename "$target")
    corpus="$build/fuzz/corpus-$name"
    findings="$build/fuzz/findings-$name"
    log="$build/fuzz/$name.log"
    mkdir -p "$corpus" "$findings"
    stamp=$(mktemp)
    echo "== $name, $seconds s"
    "$target" -max_total_time="$seconds" -timeout=30 -print_final_stats=1 \
        -artifact_prefix="$findings/" "$corpus" >"$log" 2>&1
    code=$?
    ran=$((ran + 1))
    # Inputs this run saved because they crashed, leaked, hung or ran out of memory.
    new=$(find "$findings" -type f -newer "$stamp" \
        \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | sort)
    rm -f "$stamp"
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
    echo "   runs: ${runs:-?}, corpus: $(find "$corpus" -type f | wc -l) inputs, exit status $code"
    problems=()
    [[ $code -ne 0 ]] && problems+=("exit status $code")
    [[ -n "$new" ]] && problems+=("inputs saved: $(echo "$new" | tr '\n' ' ')")
    grep -qE 'runtime error:|ERROR: (Address|Leak|Undefined)Sanitizer' "$log" &&
        problems+=("a sanitizer report in the log")
    if [[ ${#problems[@]} -gt 0 ]]; then
        echo "   FINDING: ${problems[*]}; see $log" >&2
        status=1
    fi
done
if [[ $ran -eq 0 ]]; then
    echo "run-fuzzers.sh: no fuzz target in $build/fuzz" >&2
    exit 1
fi
exit $status
