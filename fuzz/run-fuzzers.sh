#!/usr/bin/env bash
# Runs every fuzz target in BUILD_DIR/fuzz for SECONDS seconds each.
# Usage: fuzz/run-fuzzers.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=${1:?build folder}
seconds=${2:-60}
status=0
for target in "$build"/fuzz/fuzz_*; do
    [[ -x "$target" && -f "$target" ]] || continue
    name=$(basename "$target")
    corpus="$build/fuzz/corpus-$name"
    mkdir -p "$corpus"
    echo "== $name, $seconds s"
    if ! "$target" -max_total_time="$seconds" -print_final_stats=1 "$corpus" 2>"$build/fuzz/$name.log"; then
        echo "$name found a problem; see $build/fuzz/$name.log" >&2
        status=1
    else
        grep -E 'stat::number_of_executed_units|Done' "$build/fuzz/$name.log" | tail -2
    fi
done
exit $status
