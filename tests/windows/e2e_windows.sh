#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later
# kestrix.exe from outside, under Wine: /file writes the bytes it writes on
# Linux, into the null device and a named pipe too; --help and --version
# print to standard output with and without a display, and a mistyped switch
# gets its note on standard error; /clipboard leaves the passwords (and the
# marks of a secret) for another program, which reads them inside Wine
# seconds after kestrix.exe has ended; and the window, under an Xvfb of its
# own, generates on F5, shows the version resource in the About window, opens
# the further options on F6, names the missing History.txt with Windows
# separators, warns with the first cause when another program holds the
# settings file, and writes the settings file beside the executable on
# Alt+F4. Screenshots go to the output folder.
# Usage: e2e_windows.sh KESTRIX_EXE CLIPBOARD_READER_EXE FILE_PEER_EXE OUTPUT_FOLDER
set -euo pipefail

exe=$(realpath "$1")
reader=$(realpath "$2")
peer=$(realpath "$3")
out=$(realpath -m "$4")
here=$(cd "$(dirname "$0")" && pwd)
wine_run="$here/../../scripts/wine-run.sh"
# shellcheck source=wine-test-lib.sh
source "$here/wine-test-lib.sh"

rm -rf "$out"
mkdir -p "$out"
# A folder of its own, as the portable folder is: the settings file goes beside the executable.
app="$out/Kestrix"
cp -r "$(dirname "$exe")" "$app"
cp "$reader" "$peer" "$app/"
reader="$app/$(basename "$reader")"
peer="$app/$(basename "$peer")"
ini="$app/kestrix.ini"
kestrix="$app/kestrix.exe"

idle_pid=""
cleanup() {
    exec 8>&- 2>/dev/null || true
    WINEPREFIX="${KESTRIX_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/kestrix/wineprefix}" wineserver -k 2>/dev/null || true
    [[ -n "$idle_pid" ]] && kill "$idle_pid" 2>/dev/null || true
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
start_xvfb

# The first run makes the Wine prefix.
"$wine_run" --timeout 120 "$reader" "$(windows_path "$out/warmup.txt")" || true
export WINEPREFIX="${KESTRIX_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/kestrix/wineprefix}"
export WINEDEBUG=-all
timeout 30 wineserver -w || true
# Wine's clipboard lives in its desktop process, which ends about a second
# after the last Windows program (wineserver -p does not keep it), as the
# clipboard of Windows itself never does. An idle cmd.exe, waiting for input
# on a pipe that stays open, keeps a Windows program running for the whole
# test.
mkfifo "$out/idle.fifo"
wine cmd.exe <"$out/idle.fifo" >/dev/null 2>&1 &
idle_pid=$!
exec 8>"$out/idle.fifo"

# Copies the text of the box now in front (Ctrl+C copies a message box's
# caption, text and buttons on Windows) and reads it back into a file.
copy_box_text() { # box window id, output file
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1" || true
    xdotool key --clearmodifiers ctrl+c
    sleep 1
    "$wine_run" --timeout 60 "$reader" "$(windows_path "$2")" || fail "the clipboard could not be read"
}

# Presses the box's OK and waits until it has gone.
close_box() { # box window id
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name '^Warning$' 2>/dev/null | grep -qx "$1" || return 0
        xdotool windowfocus --sync "$1" 2>/dev/null || true
        xdotool key --clearmodifiers Return
        sleep 0.2
    done
    fail "the box did not close"
}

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

# --- /file into the null device: nothing to create, nothing left beside it.
before=$(ls -A "$out")
(cd "$out" && "$wine_run" --timeout 60 "$kestrix" /file NUL) || fail "/file NUL ended with status $?"
[[ "$(ls -A "$out")" == "$before" ]] || fail "/file NUL left files: $(ls -A "$out")"
(cd "$out" && "$wine_run" --timeout 60 "$kestrix" /file '\\.\NUL') || fail "/file \\.\NUL ended with status $?"
[[ "$(ls -A "$out")" == "$before" ]] || fail "/file \\.\NUL left files: $(ls -A "$out")"
echo "ok: /file NUL and /file \\.\NUL write into the null device"

# --- /file into a named pipe, read by another program.
pipe="\\\\.\\pipe\\kestrix-e2e-$$"
rm -f "$out/pipe.ready"
"$wine_run" --timeout 120 "$peer" pipe "$pipe" "$(windows_path "$out/pipe.txt")" "$(windows_path "$out/pipe.ready")" &
pipe_reader=$!
wait_for_file "$out/pipe.ready" || fail "the pipe reader did not start"
"$wine_run" --timeout 60 "$kestrix" /file "$pipe" || fail "/file into a named pipe ended with status $?"
wait "$pipe_reader" || fail "the pipe reader ended with status $?"
check_bytes "$out/pipe.txt" '\xEF\xBB\xBF\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9' "/file writes into a named pipe that another program reads"

# --- --help and --version: to standard output, status 0, no window (a window
# would keep the run going), with the test's display and without any.
cp "$ini" "$out/settings.help"
for where in "with a display" "without a display"; do
    run_env=(env)
    [[ $where == "with a display" ]] || run_env=(env -u DISPLAY -u WAYLAND_DISPLAY)
    rm -f "$out/help.txt" "$out/help.err" "$out/version.out"
    (cd "$out" && "${run_env[@]}" "$wine_run" --timeout 60 "$kestrix" --help >"$out/help.txt" 2>"$out/help.err") ||
        fail "--help $where ended with status $?"
    [[ ! -s "$out/help.err" ]] || fail "--help $where wrote to standard error: $(cat "$out/help.err")"
    tr -d '\r' <"$out/help.txt" | grep -qxF 'Usage: kestrix [/file NAME | /clipboard]' ||
        fail "--help $where printed no usage line: $(head -3 "$out/help.txt")"
    tr -d '\r' <"$out/help.txt" | grep -qxF "Settings file: $(windows_path "$ini")" ||
        fail "--help $where does not name $(windows_path "$ini"): $(grep -a 'Settings file' "$out/help.txt")"
    ! grep -q 'man kestrix' "$out/help.txt" || fail "--help names a manual page, which the Windows build lacks"
    # Every line ends with CR LF, as Windows programs write text.
    [[ $(grep -c $'\r$' "$out/help.txt") -eq $(wc -l <"$out/help.txt") ]] ||
        fail "--help $where: not every line ends with CR LF"
    (cd "$out" && "${run_env[@]}" "$wine_run" --timeout 60 "$kestrix" -V >"$out/version.out") ||
        fail "-V $where ended with status $?"
    check_bytes "$out/version.out" 'Kestrix 1.0 (2015-02-25)\r\n' "-V $where prints the version of the resource"
done
cmp -s "$ini" "$out/settings.help" || fail "--help or -V changed the settings file"
echo "ok: --help names the settings file beside kestrix.exe, with and without a display"

# --- A switch mistyped: one line on standard error, nothing done, status 0.
(cd "$out" && "$wine_run" --timeout 60 "$kestrix" -file typo.txt >"$out/typo.out" 2>"$out/typo.err") ||
    fail "-file ended with status $?"
check_bytes "$out/typo.err" 'Kestrix knows no switch "-file": its switches are /file NAME and /clipboard (see kestrix --help).\r\n' \
    "-file gets the note on standard error"
[[ ! -s "$out/typo.out" && ! -e "$out/typo.txt" ]] || fail "-file wrote something"

# --- /clipboard: read back by another program some seconds after kestrix.exe has ended.
printf '\xEF\xBB\xBF[General]\r\nPasswordLength=5\r\nNumberOfPasswords=2\r\nUseLowerLetters=0\r\nUseUpperLetters=0\r\nUseDigits=0\r\nCustomChars=x\r\n\r\n' >"$ini"
"$wine_run" --timeout 120 "$kestrix" /clipboard || fail "/clipboard ended with status $?"
sleep 4
"$wine_run" --timeout 120 "$reader" "$(windows_path "$out/clipboard.txt")" || fail "the clipboard could not be read"
check_bytes "$out/clipboard.txt" 'xxxxx\r\nxxxxx\n--\nExcludeClipboardContentFromMonitorProcessing=0\nCanIncludeInClipboardHistory=0\nCanUploadToCloudClipboard=0\n' \
    "/clipboard leaves the passwords and the marks of a secret seconds after it has ended"

# --- The window: F5, the About window and its version, Version History, Alt+F4.
rm -f "$ini"
mv "$app/History.txt" "$out/History.txt.away"
"$wine_run" --timeout 240 "$kestrix" >"$out/window.log" 2>&1 &
runner=$!
main=$(wait_for_window '^Kestrix$') || fail "the main window did not appear"
sleep 2
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main" || true
xdotool key --clearmodifiers F5
sleep 1
"$import" -window "$main" "$out/mainwindow-wine.png"
echo "ok: main window shown, F5 pressed; screenshot $out/mainwindow-wine.png"

xdotool key --clearmodifiers shift+F1
about=$(wait_for_window '^About$') || fail "Shift+F1 showed no About window"
sleep 1
"$import" -window "$about" "$out/about-wine.png"
# A right click on the white header copies the version line, made from the version resource.
eval "$(xdotool getwindowgeometry --shell "$about")"
xdotool mousemove --sync $((X + 300)) $((Y + 75)) click 3
sleep 1
"$wine_run" --timeout 60 "$reader" "$(windows_path "$out/version.txt")" || fail "the clipboard could not be read"
check_bytes "$out/version.txt" 'Kestrix 1.0 (2015-02-25)\n--\n' "the About window shows the version of the resource, 1.0"
xdotool key --clearmodifiers Escape
sleep 0.5

# F6: the further options, modal over the main window; Esc cancels them.
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus --sync "$main" || true
xdotool key --clearmodifiers F6
options=$(wait_for_window '^Further options$') || fail "F6 showed no Further options window"
sleep 1
"$import" -window "$options" "$out/options-wine.png"
xdotool windowactivate --sync "$options" 2>/dev/null || xdotool windowfocus --sync "$options" || true
xdotool key --clearmodifiers Escape
for _ in $(seq 50); do
    xdotool search --onlyvisible --name '^Further options$' >/dev/null 2>&1 || break
    sleep 0.2
done
! xdotool search --onlyvisible --name '^Further options$' >/dev/null 2>&1 || fail "Esc left the Further options window open"
echo "ok: F6 opens the further options, Esc closes them; screenshot $out/options-wine.png"

# Help > Version History without History.txt: the warning names it with
# Windows separators (F10 opens the menu bar; Help is the third menu, V the
# access key of Version History).
xdotool windowactivate --sync "$main" 2>/dev/null || true
xdotool key --clearmodifiers F10 Right Right Down
sleep 0.5
xdotool key --clearmodifiers v
warning=$(wait_for_window '^Warning$') || fail "Version History without History.txt showed no warning"
sleep 1
"$import" -window "$warning" "$out/history-warning-wine.png"
copy_box_text "$warning" "$out/history-warning.txt"
history_path="$(windows_path "$app/History.txt")"
grep -qF "Could not open the following file:" "$out/history-warning.txt" &&
    grep -qxF "$history_path" <(tr -d '\r' <"$out/history-warning.txt") ||
    fail "the warning does not name $history_path on a line of its own: $(cat "$out/history-warning.txt")"
close_box "$warning"
mv "$out/History.txt.away" "$app/History.txt"
echo "ok: the Version History warning names $history_path"

# Alt+F4 while another program holds the settings file open without sharing:
# the warning names the sharing violation that stopped the save.
printf '\xEF\xBB\xBF[General]\r\nPasswordLength=33\r\n\r\n' >"$ini"
cp "$ini" "$out/held.ini"
rm -f "$out/hold.ready" "$out/hold.stop"
"$wine_run" --timeout 120 "$peer" hold "$(windows_path "$ini")" "$(windows_path "$out/hold.ready")" "$(windows_path "$out/hold.stop")" &
holder=$!
wait_for_file "$out/hold.ready" || fail "the holding program did not start"
xdotool windowactivate --sync "$main" 2>/dev/null || true
xdotool key --clearmodifiers alt+F4
warning=$(wait_for_window '^Warning$') || fail "closing with the settings file held showed no warning"
sleep 1
"$import" -window "$warning" "$out/held-warning-wine.png"
copy_box_text "$warning" "$out/held-warning.txt"
close_box "$warning"
wait "$runner" || fail "the window run ended with status $?"
touch "$out/hold.stop"
wait "$holder" || fail "the holding program ended with status $?"
ini_path="$(windows_path "$ini")"
grep -qF "Cannot create file \"$ini_path\". " "$out/held-warning.txt" ||
    fail "the warning does not name $ini_path: $(cat "$out/held-warning.txt")"
grep -qi "sharing" "$out/held-warning.txt" ||
    fail "the warning does not name the sharing violation: $(cat "$out/held-warning.txt")"
cmp -s "$ini" "$out/held.ini" || fail "the held settings file changed"
echo "ok: the warning names the sharing violation: $(grep -F 'Cannot create file' "$out/held-warning.txt" | tr -d '\r')"

# Alt+F4 as usual: the settings file beside kestrix.exe.
rm -f "$ini"
"$wine_run" --timeout 180 "$kestrix" >>"$out/window.log" 2>&1 &
runner=$!
main=$(wait_for_window '^Kestrix$') || fail "the main window did not appear again"
close_with_alt_f4 "$main"
wait "$runner" || fail "the window run ended with status $?"
check_bytes "$ini" "$default_settings" "Alt+F4 writes the settings file beside kestrix.exe"
echo "PASS"
