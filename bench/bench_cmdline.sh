#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Whole-process speed of the command-line mode: the largest batch (1000
# passwords of 1000 characters) written by `kestrix /file`, against the
# floors that do the same work (BUILD_DIR/bench/file_floor, a bare C
# program: getrandom, the pool with rejection, an unnamed file in the folder,
# fsync, link, rename), and against pwgen writing the same amount:
#   the design pool (63 entries, ASCII) against its floor: goal <= 1.3
#   10,000 distinct characters (UTF-8 with a byte-order mark) against its
#   floor: goal <= 1.3
#   pwgen -s 1000 1000: kestrix at least 30 times faster
# For the design pool it also shows the same floor linked to Qt Core
# (BUILD_DIR/bench/file_floor_qtcore: the libraries loaded, never called),
# the part of the gap that the stack costs any program before it starts.
# The times are medians of alternating runs: ROUNDS (15) rounds of hyperfine,
# each 3 runs of kestrix, then 3 of each floor.
# Usage: bench/bench_cmdline.sh BUILD_DIR   (finds BUILD_DIR/bin/kestrix)
set -euo pipefail
build=${1:?build folder}
build=$(cd "$build" && pwd)
binary=$build/bin/kestrix
floor=$build/bench/file_floor
floor_qtcore=$build/bench/file_floor_qtcore
for f in "$binary" "$floor" "$floor_qtcore"; do
    [[ -x "$f" ]] || { echo "bench_cmdline.sh: $f is missing" >&2; exit 1; }
done
for tool in hyperfine jq pwgen; do
    command -v "$tool" >/dev/null ||
        { echo "bench_cmdline.sh: $tool is not installed (scripts/install-deps.sh bench)" >&2; exit 1; }
done
rounds=${ROUNDS:-15}

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrix-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Copies with their libraries, so that the settings file beside each is ours
# alone: the design pool, and 10,000 distinct characters from U+4E00 on.
pool=
for ((c = 0x4E00; c < 0x4E00 + 10000; c++)); do
    printf -v hex %04X "$c"
    LC_ALL=C.UTF-8 printf -v ch "\\u$hex"
    pool+=$ch
done
for kind in design utf8; do
    mkdir -p "$work/$kind/bin"
    cp "$binary" "$work/$kind/bin/kestrix"
    cp -r "$build/lib" "$work/$kind/lib"
    {
        printf '\xEF\xBB\xBF[General]\r\nPasswordLength=1000\r\nNumberOfPasswords=1000\r\n'
        [[ $kind == utf8 ]] && printf 'UseLowerLetters=0\r\nUseUpperLetters=0\r\nUseDigits=0\r\nUseCustomChars=1\r\nCustomChars=%s\r\n' "$pool"
        printf '\r\n'
    } >"$work/$kind/bin/kestrix.ini"
done
# The benchmark is of /file alone: no display, as over SSH.
unset DISPLAY WAYLAND_DISPLAY
cd "$work"

# A wrong output would make every figure meaningless: kestrix and its floor
# write as many bytes (the byte-order mark, 3 bytes a character from U+4E00).
check_size() { # file expected who
    local size
    size=$(stat -c %s "$1")
    if [[ "$size" -ne "$2" ]]; then
        echo "bench_cmdline.sh: $3 wrote $size bytes, expected $2" >&2
        exit 1
    fi
}
design_size=$((1000 * 1000 + 999 * 2))
utf8_size=$((3 + 3 * 1000 * 1000 + 999 * 2))
design/bin/kestrix /file "$work/k.txt" && check_size k.txt "$design_size" "kestrix /file"
"$floor" design 1000 1000 f.txt && check_size f.txt "$design_size" "file_floor design"
"$floor_qtcore" design 1000 1000 fq.txt && check_size fq.txt "$design_size" "file_floor_qtcore design"
utf8/bin/kestrix /file "$work/ku.txt" && check_size ku.txt "$utf8_size" "kestrix /file (UTF-8)"
"$floor" utf8 1000 1000 fu.txt && check_size fu.txt "$utf8_size" "file_floor utf8"
[[ "$(head -c 3 ku.txt | od -An -tx1 | tr -d ' ')" == efbbbf ]] ||
    { echo "bench_cmdline.sh: kestrix wrote no byte-order mark" >&2; exit 1; }

# Medians in ms of the alternating runs of two or more commands, as "A B ...".
alternate() { # tag command...
    local tag=$1 r
    shift
    for ((r = 0; r < rounds; r++)); do
        hyperfine -N --style none --warmup 1 --runs 3 --export-json "$work/$tag.$r.json" \
            "$@" >/dev/null 2>>"$work/hyperfine.log"
    done
    jq -rs --argjson n $# '[range(0; $n) as $i | [.[].results[$i].times[]] | sort
             | (if length % 2 == 1 then .[(length - 1) / 2] else (.[length / 2 - 1] + .[length / 2]) / 2 end)
             | . * 1000 | tostring] | join(" ")' "$work/$tag".*.json
}
medians=$(alternate design "design/bin/kestrix /file $work/k.txt" \
    "$floor design 1000 1000 $work/f.txt" "$floor_qtcore design 1000 1000 $work/fq.txt")
read -r design_k design_f design_q <<<"$medians"
medians=$(alternate utf8 "utf8/bin/kestrix /file $work/ku.txt" "$floor utf8 1000 1000 $work/fu.txt")
read -r utf8_k utf8_f <<<"$medians"
hyperfine --style none --warmup 1 --runs 5 --export-json "$work/pwgen.json" \
    "pwgen -s 1000 1000 > $work/p.txt" >/dev/null 2>>"$work/hyperfine.log"
pwgen_ms=$(jq -r '.results[0].median * 1000' "$work/pwgen.json")

echo
echo "medians of $((rounds * 3)) alternating runs each; load average:$(uptime | sed 's/.*load average://')"
awk -v dk="$design_k" -v df="$design_f" -v dq="$design_q" -v uk="$utf8_k" -v uf="$utf8_f" -v p="$pwgen_ms" 'BEGIN {
    printf "%-52s %9s %9s %7s  %s\n", "figure", "kestrix", "floor", "ratio", "goal"
    r = dk / df
    printf "%-52s %6.2f ms %6.2f ms %7.2f  at most 1.3: %s\n",
        "/file 1000 x 1000, design pool, against file_floor", dk, df, r, (r <= 1.3 ? "met" : "MISSED")
    printf "%-52s %6.2f ms %6.2f ms %7.2f  (the stack alone: %.2f of the floor)\n",
        "  against the same floor with Qt Core loaded", dk, dq, dk / dq, dq / df
    r = uk / uf
    printf "%-52s %6.2f ms %6.2f ms %7.2f  at most 1.3: %s\n",
        "the same, 10,000 characters, against its UTF-8 floor", uk, uf, r, (r <= 1.3 ? "met" : "MISSED")
    f = p / dk
    printf "%-52s %6.2f ms %6.1f ms %7.1f  at least 30 times faster: %s\n",
        "  pwgen -s 1000 1000 (median of 5)", dk, p, f, (f >= 30 ? "met" : "MISSED")
}'
