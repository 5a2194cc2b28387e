#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The clipboard hand-over of `kestrix /clipboard` with the largest batch
# (1000 passwords of 1000 four-byte characters, 4,001,998 bytes), on an Xvfb
# of its own:
#   - from exec until `xclip -o` has read the batch back, against
#     `xclip -i < file` followed by the same read, in the same run
#     (goal: at most 2 times);
#   - the resident memory of the clipboard server that holds the batch
#     (goal: at most 4 MB plus the batch).
# Usage: bench/bench_clipboard.sh BUILD_DIR   (finds BUILD_DIR/bin/kestrix)
# RUNS sets the number of timed runs of each, 20 by default.
set -euo pipefail
build=${1:?build folder}
build=$(cd "$build" && pwd)
binary=$build/bin/kestrix
[[ -x "$binary" ]] || { echo "bench_clipboard.sh: no kestrix executable in $build" >&2; exit 1; }
for tool in Xvfb xclip; do
    command -v "$tool" >/dev/null ||
        { echo "bench_clipboard.sh: $tool is not installed (scripts/install-deps.sh test)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrix-bench-XXXXXX")
xvfb_pid=
cleanup() {
    # The server left behind ends with the display.
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
# A copy with its libraries and server, so that the settings file beside it
# is ours alone.
mkdir "$work/bin"
cp "$binary" "$work/bin/kestrix"
cp -r "$build/lib" "$work/lib"
printf '\xEF\xBB\xBF[General]\r\nPasswordLength=1000\r\nNumberOfPasswords=1000\r\nUseLowerLetters=0\r\nUseUpperLetters=0\r\nUseDigits=0\r\nCustomChars=\xF0\x9F\x94\x91\r\n' \
    >"$work/bin/kestrix.ini"
cd "$work/bin"

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s "$work/display" ]] && break
    sleep 0.05
done
exec 3>&-
[[ -s "$work/display" ]] || { echo "bench_clipboard.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n 1 "$work/display")
unset WAYLAND_DISPLAY QT_QPA_PLATFORM

expected=4001998
# The file has the UTF-8 byte-order mark, which the clipboard leaves out.
./kestrix /file "$work/batch-bom.txt"
tail -c +4 "$work/batch-bom.txt" >"$work/batch.txt"
[[ $(stat -c %s "$work/batch.txt") -eq $expected ]] ||
    { echo "bench_clipboard.sh: the batch has $(stat -c %s "$work/batch.txt") bytes" >&2; exit 1; }

read_back() {
    xclip -o -selection clipboard >"$work/out.txt"
    [[ $(stat -c %s "$work/out.txt") -eq $expected ]] ||
        { echo "bench_clipboard.sh: xclip -o read $(stat -c %s "$work/out.txt") bytes" >&2; exit 1; }
}
with_kestrix() { ./kestrix /clipboard; read_back; }
with_xclip() { xclip -i -selection clipboard <"$work/batch.txt" >/dev/null 2>&1; read_back; }

# Microseconds of one call of $1.
time_us() {
    local start=${EPOCHREALTIME/./}
    "$1"
    echo $((${EPOCHREALTIME/./} - start))
}

runs=${RUNS:-20}
with_kestrix
with_xclip
kestrix_times=()
xclip_times=()
for ((i = 0; i < runs; i++)); do
    kestrix_times+=("$(time_us with_kestrix)")
    xclip_times+=("$(time_us with_xclip)")
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
kestrix_us=$(median "${kestrix_times[@]}")
xclip_us=$(median "${xclip_times[@]}")

# The server that holds the batch, after a read has touched all of it.
with_kestrix
server=
for status in /proc/[0-9]*/cmdline; do
    pid=${status#/proc/}
    pid=${pid%/cmdline}
    [[ $(tr '\0' '\n' 2>/dev/null <"$status" | head -n 1) == "$work/bin/kestrix" ]] && server=$pid
done
[[ -n $server ]] || { echo "bench_clipboard.sh: no clipboard server found" >&2; exit 1; }
rss_kb=$(awk '/^VmRSS:/ { print $2 }' "/proc/$server/status")
maps=$(cat "/proc/$server/maps" 2>/dev/null || true)

echo
printf '%-52s %10.1f ms\n' "kestrix /clipboard, then xclip -o (median of $runs)" \
    "$(awk -v u="$kestrix_us" 'BEGIN { print u / 1000 }')" \
    "xclip -i < file, then xclip -o (median of $runs)" "$(awk -v u="$xclip_us" 'BEGIN { print u / 1000 }')"
printf '%-52s %10d kB\n' "clipboard server VmRSS with the batch" "$rss_kb"
awk -v k="$kestrix_us" -v x="$xclip_us" -v rss="$rss_kb" -v batch="$expected" 'BEGIN {
    ratio = k / x
    printf "kestrix takes %.2f times xclip -i (goal: at most 2): %s\n", ratio,
        (ratio <= 2 ? "met" : "MISSED")
    beyond = rss * 1024 - batch
    printf "the server holds %.2f MB beyond the batch (goal: at most 4): %s\n", beyond / 1e6,
        (beyond <= 4e6 ? "met" : "MISSED")
}'
if [[ -n $maps ]] && grep -q -e libQt6Gui -e libQt6Widgets -e libfontconfig <<<"$maps"; then
    echo "the clipboard server maps the window stack: MISSED"
fi
