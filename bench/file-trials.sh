#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The slow trials of the file promises, outside the timed test suite:
#   1. kill -9 of `kestrix /file out.txt` at random moments (KILLS, 200 by
#      default) over an existing list: the list must be either the old one or
#      a whole new batch, and no file may be left beside it;
#   2. kill -9 of the window while it saves its settings on close (CLOSES, 20
#      by default): strace kills it on entry to each call of the save in turn
#      (creating the new file, writing, fsync, linking it in, renaming);
#   3. full disks: a small tmpfs in a mount namespace of its own, the list
#      in the user's own folder and a user's list in a root folder.
# Usage: bench/file-trials.sh BUILD_DIR
# Part 3 needs a mount namespace: root's, or a user namespace of one's own
# where the system allows them; its second trial needs root (another user's
# file, setpriv). A trial that cannot run here is skipped with the reason
# (as in a chroot, where no namespace can be made), and the rest runs.
# Needs strace, Xvfb and xdotool for part 2 (scripts/install-deps.sh test).
set -euo pipefail
build=${1:?build folder}
build=$(cd "$build" && pwd)
binary=$build/bin/kestrix
[[ -x "$binary" ]] || { echo "file-trials.sh: no kestrix executable in $build" >&2; exit 1; }
kills=${KILLS:-200}
closes=${CLOSES:-20}

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrix-trials-XXXXXX")
xvfb_pid=
cleanup() {
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
chmod 0755 "$work"
mkdir "$work/bin"
cp "$binary" "$work/bin/kestrix"
cp -r "$build/lib" "$work/lib"
chmod -R a+rX "$work"
settings() { # length count
    printf '\xEF\xBB\xBF[General]\r\nPasswordLength=%s\r\nNumberOfPasswords=%s\r\n\r\n' "$1" "$2" \
        >"$work/bin/kestrix.ini"
}
unset DISPLAY WAYLAND_DISPLAY
# The script's own standard error, for the runs inside the groups below whose
# standard error is closed to bash's notes on the processes killed on purpose.
exec 3>&2
batch_size=$((1000 * 1000 + 999 * 2))

echo "== 1. kill -9 of /file, $kills trials, 1000 x 1000 over a 20,000-byte list"
settings 1000 1000
out=$work/out
mkdir "$out"
old=$work/old.txt
head -c 20000 /dev/zero | tr '\0' o >"$old"
whole_old=0 whole_new=0 damaged=0 left=0
for ((i = 0; i < kills; i++)); do
    cp "$old" "$out/list.txt"
    {
        "$work/bin/kestrix" /file "$out/list.txt" 2>&3 &
        pid=$!
        # 0 to 24 ms: the batch takes about 15, the write a few.
        sleep "0.0$(printf '%02d' $((RANDOM % 25)))"
        kill -9 "$pid" || true
        wait "$pid" || true
    } 2>/dev/null
    if cmp -s "$old" "$out/list.txt"; then
        whole_old=$((whole_old + 1))
    elif [[ $(stat -c %s "$out/list.txt") -eq $batch_size ]] &&
         [[ $(tr -d '\r' <"$out/list.txt" | awk 'length != 1000' | wc -l) -eq 0 ]]; then
        whole_new=$((whole_new + 1))
    else
        damaged=$((damaged + 1))
    fi
    extra=$(find "$out" -mindepth 1 ! -name list.txt | wc -l)
    left=$((left + extra))
    find "$out" -mindepth 1 ! -name list.txt -delete
done
echo "old list whole: $whole_old, new batch whole: $whole_new, damaged: $damaged, files left beside it: $left"

echo "== 2. kill -9 of the window during the settings save on close, $closes trials"
if ! command -v strace >/dev/null || ! command -v Xvfb >/dev/null || ! command -v xdotool >/dev/null; then
    echo "skipped: needs strace, Xvfb and xdotool"
else
    display=:$((200 + RANDOM % 100))
    Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    sleep 1
    export DISPLAY=$display QT_QPA_PLATFORM=xcb
    settings 12 5
    calls=(openat write fsync linkat rename)
    left=0 damaged=0
    declare -A per_call kept saved
    for ((i = 0; i < closes; i++)); do
        call=${calls[$((i % ${#calls[@]}))]}
        settings 12 5
        cp "$work/bin/kestrix.ini" "$work/ini.old"
        exec 4>&2 2>/dev/null # the kills below are no news
        "$work/bin/kestrix" >/dev/null 2>&1 &
        pid=$!
        window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Kestrix' 2>/dev/null | head -1 || true)
        # Attached once the window is up, strace kills on the first such call
        # after it: the close key's save.
        strace -f -p "$pid" -o /dev/null -e trace="$call" \
            -e inject="$call":signal=SIGKILL:when=1 2>/dev/null &
        tracer=$!
        sleep 0.5
        if [[ -n "$window" ]]; then
            xdotool windowfocus --sync "$window" key alt+F4 2>/dev/null || true
        fi
        for ((t = 0; t < 100; t++)); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.05
        done
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        wait "$tracer" 2>/dev/null || true
        exec 2>&4 4>&-
        extra=$(find "$work/bin" -maxdepth 1 -name '.kestrix.ini.*' | wc -l)
        left=$((left + extra))
        per_call[$call]=$(( ${per_call[$call]:-0} + extra ))
        if cmp -s "$work/ini.old" "$work/bin/kestrix.ini"; then
            kept[$call]=$(( ${kept[$call]:-0} + 1 ))
        elif grep -q $'^CustomFormat=\r$' "$work/bin/kestrix.ini"; then
            saved[$call]=$(( ${saved[$call]:-0} + 1 ))
        else
            damaged=$((damaged + 1))
        fi
        find "$work/bin" -maxdepth 1 -name '.kestrix.ini.*' -delete
    done
    echo "settings files damaged: $damaged, files left beside it: $left"
    for call in "${calls[@]}"; do
        echo "  killed on entry to $call: old file kept ${kept[$call]:-0}," \
             "new file whole ${saved[$call]:-0}, files left ${per_call[$call]:-0}"
    done
    kill "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
    unset DISPLAY QT_QPA_PLATFORM
fi

echo "== 3. full disks (a 256 KiB tmpfs of its own)"
settings 1000 1000
# Root makes a mount namespace; anyone else a user namespace with one, where
# the system allows that. A chroot allows neither, even to root.
namespace=() as_root=0
if [[ $(id -u) == 0 ]] && unshare -m true 2>/dev/null; then
    namespace=(unshare -m) as_root=1
elif unshare -r -m true 2>/dev/null; then
    namespace=(unshare -r -m)
fi
if ((${#namespace[@]} == 0)); then
    why=$(unshare -m true 2>&1 || true)
    echo "skipped: no mount namespace can be made here for the small disk" \
         "(unshare -m: ${why#unshare: }); run as root outside a chroot"
else
"${namespace[@]}" bash -s "$work" "$batch_size" "$as_root" <<'EOF'
set -u
work=$1
as_root=$3
mount --make-rprivate /
disk=$work/disk
mkdir -p "$disk"
mount -t tmpfs -o size=256k tmpfs "$disk"
head -c 20000 /dev/zero | tr '\0' o >"$work/old.txt"
report() { # label status
    local state=changed
    cmp -s "$work/old.txt" "$disk/$3" && state=whole
    echo "$1: status $2, old list $state, entries: $(ls -A "$(dirname "$disk/$3")" | tr '\n' ' ')"
}
# The writer's own folder: the new file does not fit.
cp "$work/old.txt" "$disk/list.txt"
"$work/bin/kestrix" /file "$disk/list.txt" 2>"$work/err" >/dev/null; st=$?
report "own folder" $st list.txt; sed 's/^/  /' "$work/err"
# A user's list in a root folder: refused before it is touched.
if ((as_root)); then
    mkdir "$disk/root-folder"
    cp "$work/old.txt" "$disk/root-folder/list.txt"
    chown 65534:65534 "$disk/root-folder/list.txt"
    setpriv --reuid=65534 --regid=65534 --clear-groups \
        "$work/bin/kestrix" /file "$disk/root-folder/list.txt" 2>"$work/err" >/dev/null; st=$?
    report "user's list in a root folder" $st root-folder/list.txt; sed 's/^/  /' "$work/err"
else
    echo "user's list in a root folder: skipped: needs root (a file of another user, setpriv)"
fi
umount "$disk"
EOF
fi
