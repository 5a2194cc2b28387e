#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later
# What the Windows build ships, under Wine: History.txt with CR LF in the
# portable folder and its zip, and the setup program. Installed silently for
# the current user and for all users, in a Wine prefix of its own: the files,
# the Start-menu entry and the Apps & features entry are there, the installed
# kestrix.exe reads (/file) and writes (the window, under an Xvfb of its own)
# its settings in %APPDATA%\Kestrix, never beside itself; the silent
# uninstall removes everything but the user's settings.
# Usage: installer_windows.sh BUILD_FOLDER OUTPUT_FOLDER
#   BUILD_FOLDER holds Kestrix/, Kestrix-*-windows-x86_64.zip and Kestrix-*-setup.exe
set -euo pipefail

build=$(realpath "$1")
out=$(realpath -m "$2")
here=$(cd "$(dirname "$0")" && pwd)
wine_run="$here/../../scripts/wine-run.sh"
# shellcheck source=wine-test-lib.sh
source "$here/wine-test-lib.sh"

folder="$build/Kestrix"
zip=$(ls "$build"/Kestrix-*-windows-x86_64.zip 2>/dev/null | head -n 1 || true)
setup=$(ls "$build"/Kestrix-*-setup.exe 2>/dev/null | head -n 1 || true)
[[ -d "$folder" && -f "$zip" && -f "$setup" ]] ||
    fail "no portable folder, zip or setup program in $build: make windows first"

rm -rf "$out"
mkdir -p "$out"

# --- History.txt: CR LF line ends, and nothing else changed.
expected_history="$out/History.expected"
sed 's/\r$//; s/$/\r/' "$here/../../resources/History.txt" >"$expected_history"
cmp -s "$folder/History.txt" "$expected_history" ||
    fail "the portable folder's History.txt does not have CR LF line ends: $(od -c "$folder/History.txt" | head -3)"
unzip -p "$zip" Kestrix/History.txt >"$out/History.zip.txt"
cmp -s "$out/History.zip.txt" "$expected_history" || fail "the zip's History.txt does not have CR LF line ends"
echo "ok: History.txt has CR LF line ends in the portable folder and the zip"

# --- What the zip and the setup carry besides: both programs, the word for
# Windows users, and the marks of the build.
for f in kestrix.exe kestrix-cli.exe README-Windows.txt; do
    unzip -l "$zip" "Kestrix/$f" >/dev/null || fail "the zip has no Kestrix/$f"
done
expected_readme="$out/README-Windows.expected"
sed 's/\r$//; s/$/\r/' "$here/../../resources/README-Windows.txt" >"$expected_readme"
cmp -s "$folder/README-Windows.txt" "$expected_readme" || fail "README-Windows.txt does not have CR LF line ends"
for topic in SmartScreen Get-FileHash SHA256SUMS kestrix-cli.exe '%APPDATA%\Kestrix\kestrix.ini' 'beside kestrix.exe'; do
    grep -qF "$topic" "$folder/README-Windows.txt" || fail "README-Windows.txt does not mention $topic"
done
echo "ok: the zip holds kestrix.exe, kestrix-cli.exe and README-Windows.txt (CR LF)"
# --- The translations, Kestrix's and Qt's own, in translations/ beside them.
for language in ar de es fr; do
    for f in "kestrix_$language.qm" "qtbase_$language.qm"; do
        unzip -l "$zip" "Kestrix/translations/$f" >/dev/null || fail "the zip has no Kestrix/translations/$f"
    done
done
echo "ok: the zip holds the four translations and Qt's own for them"
objdump=x86_64-w64-mingw32-objdump
for exe in kestrix.exe kestrix-cli.exe; do
    imports=$("$objdump" -p "$folder/$exe")
    [[ "$imports" != *"DLL Name: libssp"* ]] || fail "$exe needs libssp-0.dll, which does not ship"
    symbols=$(x86_64-w64-mingw32-nm "$build/bin/$exe")
    grep -q ' __stack_chk_fail$' <<<"$symbols" || fail "$exe is built without the stack protector"
done
echo "ok: both programs are built with the stack protector, linked in"
# The setup program asks for no rights of its own (per-user installs).
grep -aqF 'requestedExecutionLevel level="asInvoker"' "$setup" ||
    fail "the setup program's manifest does not ask for asInvoker: $(grep -aoE 'requestedExecutionLevel level="[a-zA-Z]*"' "$setup")"
echo "ok: the setup program runs asInvoker"
# Its version resource names the copyright as the programs' do (UTF-16 text).
python3 -c 'import sys; sys.exit(sys.argv[2].encode("utf-16-le") not in open(sys.argv[1], "rb").read())' \
    "$setup" "Copyright (C) The Kestrix developers. GPL-3.0-or-later" ||
    fail "the setup program's version resource has no LegalCopyright of the programs'"
echo "ok: the setup program's LegalCopyright"

size=$(stat -c %s "$setup")
echo "setup program: $(basename "$setup"), $size bytes ($(( (size + 524288) / 1048576 )) MB)"

# A Wine prefix of its own, made afresh: installing touches the registry and
# the Start menu, and the uninstaller runs on after it returns.
export KESTRIX_WINEPREFIX="$out/wineprefix"
"$wine_run" --timeout 180 cmd /c exit 0 || true
export WINEPREFIX="$KESTRIX_WINEPREFIX"
export WINEDEBUG=-all
[[ -f "$WINEPREFIX/system.reg" ]] || fail "no Wine prefix in $WINEPREFIX"

cleanup() {
    wineserver -k 2>/dev/null || true
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
start_xvfb

# Runs a program of the prefix to its end, and everything it started too
# (the uninstaller copies itself away and runs on from there).
run_to_end() {
    local status=0
    timeout --kill-after=10 180 wine "$@" </dev/null || status=$?
    timeout 120 wineserver -w || true
    return $status
}
unix_path() { winepath -u "$1" 2>/dev/null | tr -d '\r'; }
shell_folder() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }
reg_value() { # key, value name: the value's data, or nothing
    wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
        sed -n "s/^    $2    REG_[A-Z_]*    //p"
}
reg_key_exists() { wine reg query "$1" >/dev/null 2>&1; }
# Runs a Windows command line as a batch file does (cmd waits for every
# program of a batch, windowed ones too), and returns its status.
run_command_line() {
    printf '@%s\r\n@exit /b %%ERRORLEVEL%%\r\n' "$1" >"$out/command.bat"
    timeout --kill-after=10 180 wine cmd /c "$(windows_path "$out/command.bat")" </dev/null
}

appdata=$(unix_path "$(shell_folder APPDATA)")
[[ -d "$appdata" ]] || fail "no %APPDATA% folder in the prefix"
settings_dir="$appdata/Kestrix"
settings="$settings_dir/kestrix.ini"
key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrix'

# check_installed MODE ROOT_KEY EXPECTED_FOLDER START_MENU_FOLDER
check_installed() {
    local mode=$1 root=$2 expected=$3 start_menu=$4 location dir f kib estimated
    location=$(reg_value "$root\\$key" InstallLocation)
    [[ "$location" == "$expected" ]] || fail "$mode: installed in '$location', not '$expected'"
    dir=$(unix_path "$location")
    echo "installed in $location ($dir):"
    (cd "$dir" && find . -type f | sort | sed 's/^/    /')
    # Every file of the portable folder, byte for byte, and the setup program's own two.
    (cd "$folder" && find . -type f) | while read -r f; do
        cmp -s "$folder/$f" "$dir/$f" || fail "$mode: $f is missing or differs"
    done
    [[ -f "$dir/kestrix.installed" ]] || fail "$mode: no kestrix.installed mark"
    [[ -f "$dir/uninstall.exe" ]] || fail "$mode: no uninstaller"
    [[ -f "$start_menu/Kestrix.lnk" ]] || fail "$mode: no Start-menu entry in $start_menu"
    echo "Apps & features entry ($root):"
    wine reg query "$root\\$key" | tr -d '\r' | sed -n 's/^    /    /p'
    [[ "$(reg_value "$root\\$key" DisplayName)" == "Kestrix" ]] || fail "$mode: DisplayName"
    [[ "$(reg_value "$root\\$key" DisplayVersion)" == "$version" ]] || fail "$mode: DisplayVersion"
    [[ "$(reg_value "$root\\$key" Publisher)" == "The Kestrix developers" ]] || fail "$mode: Publisher"
    [[ "$(reg_value "$root\\$key" DisplayIcon)" == "\"$location\\kestrix.exe\",0" ]] || fail "$mode: DisplayIcon"
    [[ "$(reg_value "$root\\$key" UninstallString)" == "\"$location\\uninstall.exe\" /$mode _?=$location" ]] ||
        fail "$mode: UninstallString $(reg_value "$root\\$key" UninstallString)"
    [[ "$(reg_value "$root\\$key" QuietUninstallString)" == "\"$location\\uninstall.exe\" /$mode /S _?=$location" ]] ||
        fail "$mode: QuietUninstallString $(reg_value "$root\\$key" QuietUninstallString)"
    [[ "$(reg_value "$root\\$key" URLInfoAbout)" == https://* ]] || fail "$mode: URLInfoAbout is not https"
    kib=$(du -sk --apparent-size "$dir" | cut -f1)
    estimated=$(( $(reg_value "$root\\$key" EstimatedSize) ))
    (( estimated > kib * 9 / 10 && estimated < kib * 11 / 10 )) ||
        fail "$mode: EstimatedSize $estimated KiB for $kib KiB of files"
    echo "ok: $mode: the files, the mark, the uninstaller, the Start-menu entry and the Apps & features entry"
}

# check_uninstalled MODE ROOT_KEY FOLDER START_MENU_FOLDER: at once when the
# uninstaller has returned, only its own file may be left in the folder,
# which is open until it ends; it and the folder go a moment later.
check_uninstalled() {
    local mode=$1 root=$2 dir=$3 start_menu=$4 left
    left=$(cd "$dir" 2>/dev/null && find . -mindepth 1 ! -name uninstall.exe | head -5)
    [[ -z "$left" ]] || fail "$mode: when the uninstaller returned, it had left $left"
    for _ in $(seq 300); do
        [[ -e "$dir" ]] || break
        sleep 0.1
    done
    [[ ! -e "$dir" ]] || fail "$mode: the uninstaller left $(find "$dir" | head -5)"
    [[ ! -e "$start_menu/Kestrix.lnk" ]] || fail "$mode: the Start-menu entry is still there"
    ! reg_key_exists "$root\\$key" || fail "$mode: the Apps & features entry is still there"
    echo "ok: $mode: the uninstaller removed the folder, the Start-menu entry and the Apps & features entry"
}

version=$(basename "$setup")
version=${version#Kestrix-}
version=${version%-setup.exe}

# --- For the current user, silently: no administrator rights asked for.
echo "--- wine $(basename "$setup") /S"
run_to_end "$setup" /S || fail "the silent install ended with status $?"
local_appdata=$(shell_folder LOCALAPPDATA)
user_folder="$local_appdata\\Programs\\Kestrix"
user_start_menu="$appdata/Microsoft/Windows/Start Menu/Programs"
check_installed CurrentUser HKCU "$user_folder" "$user_start_menu"
! reg_key_exists "HKLM\\$key" || fail "a per-user install wrote an entry for all users"
installed=$(unix_path "$user_folder")

# /file reads the per-user settings file, not one beside kestrix.exe.
mkdir -p "$settings_dir"
printf '\xEF\xBB\xBF[General]\r\nPasswordLength=7\r\nNumberOfPasswords=2\r\n\r\n' >"$settings"
cp "$settings" "$out/settings.before"
printf '\xEF\xBB\xBF[General]\r\nPasswordLength=20\r\nNumberOfPasswords=1\r\n\r\n' >"$installed/kestrix.ini"
(cd "$out" && "$wine_run" --timeout 120 "$installed/kestrix.exe" /file out.txt) || fail "/file ended with status $?"
[[ $(stat -c %s "$out/out.txt") -eq 16 ]] ||
    fail "/file from the installed copy: $(stat -c %s "$out/out.txt") bytes, not the 2 x 7 + 2 of %APPDATA%\\Kestrix\\kestrix.ini"
cmp -s "$settings" "$out/settings.before" || fail "/file changed the settings file"
rm "$installed/kestrix.ini"
echo "ok: /file from the installed copy reads %APPDATA%\\Kestrix\\kestrix.ini"

# The window writes it there when it closes, making the folder where it is missing.
rm -rf "$settings_dir"
"$wine_run" --timeout 180 "$installed/kestrix.exe" >"$out/window.log" 2>&1 &
runner=$!
main=$(wait_for_window '^Kestrix$') || fail "the installed copy's window did not appear"
close_with_alt_f4 "$main"
wait "$runner" || fail "the window run ended with status $?"
check_bytes "$settings" "$default_settings" "the installed copy's window writes %APPDATA%\\Kestrix\\kestrix.ini"
[[ ! -e "$installed/kestrix.ini" ]] || fail "the installed copy wrote a settings file beside kestrix.exe"

# A running Kestrix: the setup program stops before it replaces a file (in
# silent mode with an error status; on the pages it asks to close it).
"$wine_run" --timeout 180 "$installed/kestrix.exe" >>"$out/window.log" 2>&1 &
runner=$!
main=$(wait_for_window '^Kestrix$') || fail "the installed copy's window did not appear"
cp "$installed/History.txt" "$out/History.installed"
printf 'changed' >"$installed/History.txt"
status=0
timeout --kill-after=10 180 wine "$setup" /S </dev/null || status=$?
[[ $status -ne 0 ]] || fail "the setup program replaced the files of a running Kestrix"
[[ "$(cat "$installed/History.txt")" == changed ]] || fail "the setup program replaced files while Kestrix ran"
status=0
quiet_uninstall=$(reg_value "HKCU\\$key" QuietUninstallString)
run_command_line "$quiet_uninstall" || status=$?
[[ $status -ne 0 && -f "$installed/kestrix.exe" ]] || fail "the uninstaller removed a running Kestrix (status $status)"
close_with_alt_f4 "$main"
wait "$runner" || fail "the window run ended with status $?"
cp "$out/History.installed" "$installed/History.txt"
echo "ok: the setup program and the uninstaller stop while Kestrix runs (status $status)"

# The quiet uninstall as Apps & features and scripts run it: when it
# returns, everything is gone (no waiting for what it left running).
echo "--- $quiet_uninstall"
run_command_line "$quiet_uninstall" ||
    fail "the silent uninstall ended with status $?"
check_uninstalled CurrentUser HKCU "$installed" "$user_start_menu"
echo "ok: the silent uninstall has finished when it returns"
timeout 120 wineserver -w || true
check_bytes "$settings" "$default_settings" "the uninstaller leaves the user's settings"

# --- For all users (Wine's user may; on Windows from an elevated prompt).
echo "--- wine $(basename "$setup") /S /AllUsers"
run_to_end "$setup" /S /AllUsers || fail "the silent install for all users ended with status $?"
all_folder="$(shell_folder ProgramW6432)\\Kestrix"
all_start_menu="$(unix_path "$(shell_folder ProgramData)")/Microsoft/Windows/Start Menu/Programs"
check_installed AllUsers HKLM "$all_folder" "$all_start_menu"
! reg_key_exists "HKCU\\$key" || fail "an install for all users wrote a per-user entry"
quiet_uninstall=$(reg_value "HKLM\\$key" QuietUninstallString)
echo "--- $quiet_uninstall"
run_command_line "$quiet_uninstall" ||
    fail "the silent uninstall for all users ended with status $?"
check_uninstalled AllUsers HKLM "$(unix_path "$all_folder")" "$all_start_menu"
timeout 120 wineserver -w || true
[[ -f "$settings" ]] || fail "the uninstall removed the user's settings"
echo "PASS"
