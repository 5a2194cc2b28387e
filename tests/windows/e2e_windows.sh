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
# A Wine prefix of its own, made afresh, so that what the program leaves in
# the registry is its own.
export KESTRIX_WINEPREFIX="${KESTRIX_WINEPREFIX:-$out/wineprefix}"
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
    WINEPREFIX="$KESTRIX_WINEPREFIX" wineserver -k 2>/dev/null || true
    [[ -n "$idle_pid" ]] && kill "$idle_pid" 2>/dev/null || true
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
start_xvfb

# The first run makes the Wine prefix.
"$wine_run" --timeout 120 "$reader" "$(windows_path "$out/warmup.txt")" || true
export WINEPREFIX="$KESTRIX_WINEPREFIX"
export WINEDEBUG=-all
timeout 30 wineserver -w || true
# Wine links Documents, Desktop and the other user folders to the Unix home;
# here they are folders of the prefix, so that nothing reaches the real home.
user_folders="$WINEPREFIX/drive_c/users/$(id -un)"
for link in "$user_folders"/*; do
    if [[ -L "$link" ]]; then
        rm "$link"
        mkdir "$link"
    fi
done
documents="$user_folders/Documents"
[[ -d "$documents" && ! -L "$documents" ]] || fail "no Documents folder in the prefix"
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

# --- /file run again by the same relative name replaces the file: from
# another folder and from the exe's own, on Wine's Z:, and from a folder on C:.
c_folder="$WINEPREFIX/drive_c/users/Public/kestrix-e2e-$$"
mkdir -p "$c_folder"
[[ "$(cd "$c_folder" && wine cmd /c cd 2>/dev/null | tr -d '\r')" == C:* ]] ||
    fail "the folder $c_folder is not on C: for Windows programs"
for where in "$out" "$app" "$c_folder"; do
    rm -f "$where/again.txt"
    for run in 1 2; do
        (cd "$where" && "$wine_run" --timeout 120 "$kestrix" /file again.txt) ||
            fail "/file again.txt from $where, run $run, ended with status $?"
    done
    [[ $(stat -c %s "$where/again.txt") -eq 40 ]] || fail "/file again.txt from $where: not 40 bytes"
    [[ "$(cd "$where" && ls -A | grep -c again)" -eq 1 ]] || fail "/file again.txt left files in $where: $(ls -A "$where")"
    rm -f "$where/again.txt"
done
rm -rf "$c_folder"
echo "ok: /file replaces a file by a relative name from another folder and the exe's, on Z: and on C:"

# --- kestrix-cli.exe under cmd: the status and the messages on standard
# error, no box and no window; a batch file waits for it and sees its status.
cli="$app/kestrix-cli.exe"
[[ -f "$cli" ]] || fail "no kestrix-cli.exe beside kestrix.exe"
cli_run() { # folder, output prefix, arguments...: runs kestrix-cli.exe under cmd /c
    local folder=$1 prefix=$2 status=0
    shift 2
    (cd "$folder" && env LANG=C.UTF-8 LC_ALL=C.UTF-8 timeout 120 wine cmd /c kestrix-cli.exe "$@" \
        </dev/null >"$prefix.stdout" 2>"$prefix.stderr") || status=$?
    echo "$status"
}
status=$(cli_run "$app" "$out/cli-ok" /file cli.txt)
[[ "$status" -eq 0 ]] || fail "kestrix-cli.exe /file ended with status $status: $(cat "$out/cli-ok.stderr")"
[[ ! -s "$out/cli-ok.stderr" && ! -s "$out/cli-ok.stdout" ]] ||
    fail "kestrix-cli.exe /file wrote output: $(cat "$out/cli-ok.stdout" "$out/cli-ok.stderr")"
status=$(cli_run "$app" "$out/cli-again" /file cli.txt)
[[ "$status" -eq 0 && $(stat -c %s "$app/cli.txt") -eq 40 ]] ||
    fail "kestrix-cli.exe /file cli.txt again: status $status, $(stat -c %s "$app/cli.txt") bytes"
rm -f "$app/cli.txt"
echo "ok: kestrix-cli.exe /file: status 0, nothing on standard output or error, the file replaced on a second run"

status=$(cli_run "$app" "$out/cli-fail" /file 'missing\x.txt')
[[ "$status" -eq 1 ]] || fail "kestrix-cli.exe /file into a missing folder ended with status $status"
printf 'kestrix-cli: Error occurred while running in command line mode.\nkestrix-cli:\nkestrix-cli: EFCreateError: Cannot create file "%s". Path not found.\n' \
    "$(windows_path "$app")\\missing\\x.txt" >"$out/cli-fail.expected"
cmp -s <(tr -d '\r' <"$out/cli-fail.stderr") "$out/cli-fail.expected" ||
    fail "kestrix-cli.exe's error on standard error: $(cat "$out/cli-fail.stderr")"
[[ -z "$(xdotool search --onlyvisible --name '^kestrix|^Kestrix' 2>/dev/null)" ]] ||
    fail "kestrix-cli.exe showed a window or a box"
echo "ok: kestrix-cli.exe /file into a missing folder: status 1, the error on standard error, no box"

# --- The user's language: Wine takes it from LANG. The message is Kestrix's
# translation, the reason the system's own text in that language.
for language in de fr; do
    status=0
    (cd "$app" && env LANG=${language}_${language^^}.UTF-8 LC_ALL=${language}_${language^^}.UTF-8 \
        timeout 120 wine cmd /c kestrix-cli.exe /file 'missing\x.txt' \
        </dev/null >"$out/cli-$language.stdout" 2>"$out/cli-$language.stderr") || status=$?
    [[ "$status" -eq 1 ]] || fail "kestrix-cli.exe in $language ended with status $status"
    case $language in
        de) want="die Befehlszeile ist ein Fehler aufgetreten" ;;
        fr) want="en ligne de commande" ;;
    esac
    grep -qF "$want" "$out/cli-$language.stderr" ||
        fail "kestrix-cli.exe did not speak $language: $(cat "$out/cli-$language.stderr")"
done
echo "ok: kestrix-cli.exe speaks the user's language (German, French) from the translations folder"

printf '@echo off\r\nkestrix-cli.exe /file missing\\x.txt\r\necho first %%ERRORLEVEL%%\r\nkestrix-cli.exe /file bat.txt\r\necho second %%ERRORLEVEL%%\r\n' >"$app/run.bat"
(cd "$app" && timeout 120 wine cmd /c run.bat </dev/null >"$out/bat.stdout" 2>"$out/bat.stderr") ||
    fail "the batch file ended with status $?"
[[ "$(tr -d '\r' <"$out/bat.stdout")" == $'first 1\nsecond 0' && -f "$app/bat.txt" ]] ||
    fail "the batch file did not wait for kestrix-cli.exe or see its status: $(cat "$out/bat.stdout")"
rm -f "$app/run.bat" "$app/bat.txt"
echo "ok: a batch file waits for kestrix-cli.exe and sees its status (1, then 0)"

# --- /file with options no batch can meet: status 1, the reason on standard
# error, no file and no window.
printf '\xEF\xBB\xBF[General]\r\nPasswordLength=2\r\nEveryClassAtLeastOnce=1\r\n\r\n' >"$ini"
cp "$ini" "$out/settings.before"
status=0
(cd "$out" && "$wine_run" --timeout 120 "$kestrix" /file short.txt) 2>"$out/short.err" || status=$?
[[ $status -eq 1 ]] || fail "/file with too short a length ended with status $status, not 1"
[[ ! -e "$out/short.txt" ]] || fail "/file with too short a length wrote a file"
grep -qF "kestrix: EOptionsError: The password length is too short for every chosen character class: a password needs at least 3 characters to hold one of each." "$out/short.err" ||
    fail "/file with too short a length did not say why: $(cat "$out/short.err")"
cmp -s "$ini" "$out/settings.before" || fail "/file with too short a length changed the settings file"
echo "ok: /file with too short a length for every class says so on standard error, status 1, no file"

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

# --- The save dialog: the Explorer dialog, its encoding list reaching the
# file's bytes, the folder, name and encoding kept for the run, a cancel
# writing nothing, no question before a file is replaced, and nothing in
# the registry under QtProject.
printf '\xEF\xBB\xBF[General]\r\nPasswordLength=3\r\nNumberOfPasswords=1\r\nUseLowerLetters=0\r\nUseUpperLetters=0\r\nUseDigits=0\r\nCustomChars=x\r\n\r\n' >"$ini"
"$wine_run" --timeout 240 "$kestrix" >>"$out/window.log" 2>&1 &
runner=$!
main=$(wait_for_window '^Kestrix$') || fail "the main window did not appear for the save dialog"
sleep 2
xdotool windowfocus --sync "$main" 2>/dev/null || true
xdotool key --clearmodifiers F5
save_dialog() { # opens the save dialog with Ctrl+S and prints its id
    local id
    xdotool windowfocus --sync "$main" 2>/dev/null || true
    xdotool key --clearmodifiers ctrl+s
    id=$(wait_for_window '^Save') || fail "Ctrl+S showed no save dialog"
    sleep 1
    xdotool windowfocus --sync "$id" 2>/dev/null || true
    echo "$id"
}
# Wine lays the dialog out from its bottom edge: the encoding list (the
# program's own control) above the file name, Save at the bottom right.
pick_encoding() { # dialog id, Down steps from the first name
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove --sync $((X + 180)) $((Y + HEIGHT - 68)) click 1
    sleep 0.5
    xdotool key --clearmodifiers Home
    for _ in $(seq "$2"); do xdotool key --clearmodifiers Down; done
    xdotool key --clearmodifiers Return
    sleep 0.5
}
press_save() { # dialog id
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    xdotool mousemove --sync $((X + WIDTH - 100)) $((Y + HEIGHT - 14)) click 1
}
wait_closed() { # dialog id
    for _ in $(seq 100); do
        xdotool search --onlyvisible --name '^Save' 2>/dev/null | grep -qx "$1" || return 0
        sleep 0.1
    done
    fail "the save dialog did not close"
}

# A name in the dialog's first folder, Documents, as Big Endian Unicode.
dialog=$(save_dialog)
xdotool type --delay 30 dialog1
pick_encoding "$dialog" 3
"$import" -window "$dialog" "$out/savedialog-wine.png"
press_save "$dialog"
wait_closed "$dialog"
wait_for_file "$documents/dialog1.txt" || fail "the save dialog wrote no dialog1.txt into Documents"
sleep 1
check_bytes "$documents/dialog1.txt" '\xFE\xFF\0x\0x\0x' "the save dialog starts in Documents; Big Endian Unicode reaches the file"
echo "ok: screenshot $out/savedialog-wine.png"

# A name in another folder, as UTF-8.
dialog=$(save_dialog)
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 30 "$(windows_path "$out/dialog2")"
pick_encoding "$dialog" 4
press_save "$dialog"
wait_closed "$dialog"
wait_for_file "$out/dialog2.txt" || fail "the save dialog wrote no dialog2.txt"
sleep 1
check_bytes "$out/dialog2.txt" '\xEF\xBB\xBFxxx' "UTF-8 reaches the file in the folder typed"

# ASCII chosen, then Escape: nothing written.
before_out=$(ls -l --time-style=+%s.%N "$out" "$documents")
dialog=$(save_dialog)
pick_encoding "$dialog" 1
xdotool key --clearmodifiers Escape
wait_closed "$dialog"
sleep 1
[[ "$(ls -l --time-style=+%s.%N "$out" "$documents")" == "$before_out" ]] || fail "a cancelled save dialog changed files"
echo "ok: a cancelled save dialog writes nothing"

# Accepted as offered: the last file and folder, the encoding chosen before
# the cancel, and the file replaced without a question.
dialog=$(save_dialog)
"$import" -window "$dialog" "$out/savedialog-again-wine.png"
xdotool key --clearmodifiers Return
wait_closed "$dialog"
for _ in $(seq 100); do
    [[ "$(cat "$out/dialog2.txt")" == xxx ]] && break
    sleep 0.1
done
check_bytes "$out/dialog2.txt" 'xxx' "the dialog offers the last name and folder again and keeps ASCII, chosen before a cancel; no question before the replace"
[[ -z "$(xdotool search --onlyvisible --name '^(Save|Confirm|Warning)' 2>/dev/null)" ]] ||
    fail "a question or warning is left open after the replace"
close_with_alt_f4 "$main"
wait "$runner" || fail "the window run with the save dialog ended with status $?"
if wine reg query 'HKCU\Software\QtProject' >/dev/null 2>&1; then
    fail "the registry has HKCU\\Software\\QtProject: $(wine reg query 'HKCU\Software\QtProject' /s 2>&1 | tr -d '\r' | head -20)"
fi
echo "ok: nothing under HKCU\\Software\\QtProject in the registry"

# Alt+F4 as usual: the settings file beside kestrix.exe.
rm -f "$ini"
"$wine_run" --timeout 180 "$kestrix" >>"$out/window.log" 2>&1 &
runner=$!
main=$(wait_for_window '^Kestrix$') || fail "the main window did not appear again"
close_with_alt_f4 "$main"
wait "$runner" || fail "the window run ended with status $?"
check_bytes "$ini" "$default_settings" "Alt+F4 writes the settings file beside kestrix.exe"
echo "PASS"
