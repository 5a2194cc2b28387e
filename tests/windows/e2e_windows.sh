#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later
# kestrix.exe from outside, under Wine: /file writes the bytes it writes on
# Linux, /clipboard leaves the passwords (and the marks of a secret) for
# another program after it has ended, and the window, under an Xvfb of its
# own, generates on F5, shows the version resource in the About window and
# writes the settings file beside the executable on Alt+F4. Screenshots of
# both windows go to the output folder.
# Usage: e2e_windows.sh KESTRIX_EXE CLIPBOARD_READER_EXE OUTPUT_FOLDER
set -euo pipefail

exe=$(realpath "$1")
reader=$(realpath "$2")
out=$(realpath -m "$3")
here=$(cd "$(dirname "$0")" && pwd)
wine_run="$here/../../scripts/wine-run.sh"
import=/usr/bin/import # the real ImageMagick, not a wrapper earlier on PATH
[[ -x "$import" ]] || import=import

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
check_bytes() { # file, expected bytes (printf format), what
    local expected
    expected=$(mktemp)
    # shellcheck disable=SC2059
    printf "$2" >"$expected"
    if ! cmp -s "$1" "$expected"; then
        echo "expected:" >&2; od -c "$expected" | head -20 >&2
        echo "found:" >&2; od -c "$1" 2>&1 | head -20 >&2
        rm -f "$expected"
        fail "$3"
    fi
    rm -f "$expected"
    echo "ok: $3"
}
windows_path() { local p; p=$(realpath -m "$1"); echo "Z:${p//\//\\}"; }

rm -rf "$out"
mkdir -p "$out"
# A folder of its own, as the portable folder is: the settings file goes beside the executable.
app="$out/Kestrix"
cp -r "$(dirname "$exe")" "$app"
cp "$reader" "$app/"
ini="$app/kestrix.ini"
kestrix="$app/kestrix.exe"

display=""
xvfb_pid=""
cleanup() {
    WINEPREFIX="${KESTRIX_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/kestrix/wineprefix}" wineserver -k 2>/dev/null || true
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

# One Xvfb for the whole run, on the first free display number.
for n in $(seq 90 120); do
    [[ -e "/tmp/.X$n-lock" || -e "/tmp/.X11-unix/X$n" ]] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        xdpyinfo -display ":$n" >/dev/null 2>&1 && { display=":$n"; break; }
        sleep 0.1
    done
    [[ -n "$display" ]] && break
    kill "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
done
[[ -n "$display" ]] || fail "no Xvfb display could be started"
export DISPLAY=$display

# The first run makes the Wine prefix; then a server that outlives each program,
# so that the clipboard keeps what an ended program left on it.
"$wine_run" --timeout 120 "$reader" "$(windows_path "$out/warmup.txt")" || true
export WINEPREFIX="${KESTRIX_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/kestrix/wineprefix}"
timeout 30 wineserver -w || true
wineserver -p

# --- /file, an ASCII pool: 3 passwords of 12, CR LF between them, no mark.
printf '\xEF\xBB\xBF[General]\r\nPasswordLength=12\r\nNumberOfPasswords=3\r\n\r\n' >"$ini"
cp "$ini" "$out/settings.before"
(cd "$out" && "$wine_run" --timeout 120 "$kestrix" /file out.txt) || fail "/file ended with status $?"
[[ -f "$out/out.txt" ]] || fail "/file wrote no out.txt in the current folder"
[[ $(stat -c %s "$out/out.txt") -eq 40 ]] || fail "/file: $(stat -c %s "$out/out.txt") bytes, not 3 x 12 + 2 x 2"
# Look-alikes (i, l, o, I, O, 0, 1) are left out by default.
pool='abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789'
LC_ALL=C tr '\r\n' '<>' <"$out/out.txt" | LC_ALL=C grep -qxE "[$pool]{12}<>[$pool]{12}<>[$pool]{12}" ||
    fail "/file: not three passwords of the pool with CR LF between them: $(od -c "$out/out.txt" | head -5)"
cmp -s "$ini" "$out/settings.before" || fail "/file changed the settings file"
echo "ok: /file writes 3 ASCII passwords, CR LF between them, and leaves the settings file alone"

# --- /file with a character above 127: UTF-8 with its mark.
printf '\xEF\xBB\xBF[General]\r\nPasswordLength=4\r\nNumberOfPasswords=1\r\nUseLowerLetters=0\r\nUseUpperLetters=0\r\nUseDigits=0\r\nCustomChars=\xC3\xA9\r\n\r\n' >"$ini"
(cd "$out" && "$wine_run" --timeout 120 "$kestrix" /FILE utf8.txt) || fail "/FILE ended with status $?"
check_bytes "$out/utf8.txt" '\xEF\xBB\xBF\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9' "/FILE writes UTF-8 with its mark for a pool above 127"

# --- /file with a name outside the ANSI code page, spaces in it: one parameter, whole.
name=$'\u00FC \u20AC \u65E5.txt'
(cd "$out" && "$wine_run" --timeout 120 "$kestrix" /file "$name") || fail "/file with a Unicode name ended with status $?"
check_bytes "$out/$name" '\xEF\xBB\xBF\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9' "/file takes a name outside the ANSI code page from the command line"

# --- /clipboard: read back by another program after kestrix.exe has ended.
printf '\xEF\xBB\xBF[General]\r\nPasswordLength=5\r\nNumberOfPasswords=2\r\nUseLowerLetters=0\r\nUseUpperLetters=0\r\nUseDigits=0\r\nCustomChars=x\r\n\r\n' >"$ini"
"$wine_run" --timeout 120 "$kestrix" /clipboard || fail "/clipboard ended with status $?"
"$wine_run" --timeout 120 "$app/$(basename "$reader")" "$(windows_path "$out/clipboard.txt")" || fail "the clipboard could not be read"
check_bytes "$out/clipboard.txt" 'xxxxx\r\nxxxxx\n--\nExcludeClipboardContentFromMonitorProcessing=0\nCanIncludeInClipboardHistory=0\nCanUploadToCloudClipboard=0\n' \
    "/clipboard leaves the passwords and the marks of a secret after it has ended"

# --- The window: F5, the About window and its version, Alt+F4.
rm -f "$ini"
"$wine_run" --timeout 180 "$kestrix" >"$out/window.log" 2>&1 &
runner=$!
main=""
for _ in $(seq 300); do
    main=$(xdotool search --onlyvisible --name '^Kestrix$' 2>/dev/null | head -n 1 || true)
    [[ -n "$main" ]] && break
    sleep 0.2
done
[[ -n "$main" ]] || fail "the main window did not appear"
sleep 2
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main" || true
xdotool key --clearmodifiers F5
sleep 1
"$import" -window "$main" "$out/mainwindow-wine.png"
echo "ok: main window shown, F5 pressed; screenshot $out/mainwindow-wine.png"

xdotool key --clearmodifiers shift+F1
about=""
for _ in $(seq 100); do
    about=$(xdotool search --onlyvisible --name '^About$' 2>/dev/null | head -n 1 || true)
    [[ -n "$about" ]] && break
    sleep 0.2
done
[[ -n "$about" ]] || fail "Shift+F1 showed no About window"
sleep 1
"$import" -window "$about" "$out/about-wine.png"
# A right click on the white header copies the version line, made from the version resource.
eval "$(xdotool getwindowgeometry --shell "$about")"
xdotool mousemove --sync $((X + 300)) $((Y + 75)) click 3
sleep 1
"$wine_run" --timeout 60 "$app/$(basename "$reader")" "$(windows_path "$out/version.txt")" || fail "the clipboard could not be read"
check_bytes "$out/version.txt" 'Kestrix 1.0 (2015-02-25)\n--\n' "the About window shows the version of the resource, 1.0"
xdotool key --clearmodifiers Escape
sleep 0.5

xdotool windowactivate --sync "$main" 2>/dev/null || true
xdotool key --clearmodifiers alt+F4
wait "$runner" || fail "the window run ended with status $?"
check_bytes "$ini" '\xEF\xBB\xBF[General]\r\nPasswordLength=10\r\nNumberOfPasswords=5\r\nUseLowerLetters=1\r\nUseUpperLetters=1\r\nUseDigits=1\r\nDoubleDigitProbability=1\r\nNoSimilarChars=1\r\nUseCustomChars=0\r\nUseCustomFormat=0\r\nCustomChars=\r\nCustomFormat=\r\n\r\n' \
    "Alt+F4 writes the settings file beside kestrix.exe"
echo "PASS"
