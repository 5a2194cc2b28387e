#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the Debian package that make package built: lintian, its control
# fields and files, the launcher, manual page and AppStream file against
# their validators, and the program itself, unpacked with dpkg -x into a scratch
# root: /file with the per-user settings file of each XDG_CONFIG_HOME case,
# which --help names,
# and the window under an Xvfb of its own (it finds History.txt in the
# documentation folder and saves into a new 0700 folder).
# Usage: check-package.sh kestrix_VERSION_amd64.deb
set -euo pipefail

deb=$(realpath "$1")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kestrix-package.XXXXXX")
xvfb_pid=
kestrix_pid=
cleanup() {
    [[ -n $kestrix_pid ]] && kill "$kestrix_pid" 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

failures=0
fail() {
    echo "check-package.sh: FAIL: $*" >&2
    failures=$((failures + 1))
}
pass() { echo "check-package.sh: ok: $*"; }

# lintian --------------------------------------------------------------------

# Every error and warning fails, and so does any info, pedantic or
# experimental tag but these, each kept, for the one file named, for its reason:
kept_tags=(
    # The random source ends the process when the system's generator fails,
    # so that no password is ever drawn from anything weaker; it lives in
    # the core library.
    "exit-in-shared-library usr/lib/*/kestrix/libkestrix-core.so"
    # Built with -D_FORTIFY_SOURCE=2 as the other two, but where its
    # fortifiable calls (read and poll of the clipboard server) have a
    # checkable buffer, the compiler proves the size safe and calls them
    # unchecked; the others' buffers have no known size. Its one checked
    # call, __explicit_bzero_chk, is not on lintian's list.
    "hardening-no-fortify-functions usr/lib/*/kestrix/libkestrix-gui.so"
    # The same for the clipboard server, whose reads and polls those were.
    "hardening-no-fortify-functions usr/lib/*/kestrix/kestrix-clipboard"
    # The clipboard server is no command of its own: a /clipboard run starts
    # it, found beside the window module and the core in the program's
    # private folder at a path relative to the executable, the layout the
    # build tree and a portable copy share. Debian's policy allows a
    # package's private programs under /usr/lib/<package>.
    "executable-in-usr-lib usr/lib/*/kestrix/kestrix-clipboard"
)
lintian_status=0
lintian_out=$(lintian -I -E --pedantic --fail-on error,warning "$deb" 2>&1) || lintian_status=$?
lintian_tags=$(grep -E '^[EWIPX]: ' <<<"$lintian_out" || true)
echo "check-package.sh: lintian -I -E --pedantic:${lintian_tags:+$'\n'}$(sed 's/^/    /' <<<"$lintian_tags")"
lintian_failures=$failures
((lintian_status == 0)) || fail "lintian ended with status $lintian_status:"$'\n'"$lintian_out"
while read -r level _ tag where; do
    [[ -n $tag ]] || continue
    where=${where#\[}
    where=${where%\]}
    known=0
    for kept in "${kept_tags[@]}"; do
        # shellcheck disable=SC2053 # the kept entry is a pattern
        [[ "$tag $where" == $kept ]] && known=1
    done
    ((known)) || fail "lintian: $level $tag $where is neither fixed nor kept"
done <<<"$lintian_tags"
((failures > lintian_failures)) || pass "lintian: no error or warning, no tag but the ${#kept_tags[@]} kept ones"

# The control fields ---------------------------------------------------------

field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == kestrix ]] || fail "Package is $(field Package)"
[[ $(field Architecture) == amd64 ]] || fail "Architecture is $(field Architecture)"
[[ $(basename "$deb") == "kestrix_$(field Version)_amd64.deb" ]] || fail "file name $(basename "$deb")"
depends=$(field Depends)
# Computed from the binaries' shared libraries, the package's own excluded.
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6dbus6 libicu72 fonts-dejavu-core; do
    [[ ", $depends," == *", $lib "* || ", $depends," == *", $lib,"* ]] ||
        fail "Depends lacks $lib: $depends"
done
[[ $depends != *kestrix* ]] || fail "Depends names the package itself: $depends"
pass "control: $(field Package) $(field Version), Depends: $depends"

# The files ------------------------------------------------------------------

root=$scratch/root
dpkg -x "$deb" "$root"
libdir=$(cd "$root" && find usr/lib -type d -name kestrix)
expected=(
    usr/bin/kestrix
    "$libdir/kestrix-clipboard"
    "$libdir/libkestrix-core.so"
    "$libdir/libkestrix-gui.so"
    usr/share/applications/kestrix.desktop
    usr/share/doc/kestrix/History.txt
    usr/share/doc/kestrix/changelog.gz
    usr/share/doc/kestrix/copyright
    usr/share/icons/hicolor/scalable/apps/kestrix.svg
    usr/share/man/man1/kestrix.1.gz
    usr/share/metainfo/org.example.kestrix.metainfo.xml
)
for size in 16 22 24 32 48 64 128 256; do
    expected+=("usr/share/icons/hicolor/${size}x${size}/apps/kestrix.png")
done
for language in ar de es fr; do
    expected+=("usr/share/kestrix/translations/kestrix_$language.qm")
done
actual=$(cd "$root" && find . -type f | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[[ $actual == "$wanted" ]] || fail "files differ:"$'\n'"$(diff <(echo "$wanted") <(echo "$actual"))"
owners=$(dpkg-deb -c "$deb" | awk '{print $2}' | sort -u)
[[ $owners == root/root ]] || fail "owners: $owners"
cmp -s "$root/usr/share/doc/kestrix/History.txt" "$(dirname "$0")/../resources/History.txt" ||
    fail "History.txt differs from resources/History.txt"
for elf in usr/bin/kestrix "$libdir/kestrix-clipboard" "$libdir/libkestrix-core.so" \
    "$libdir/libkestrix-gui.so"; do
    sections=$(readelf -S -W "$root/$elf")
    if grep -q -e '\.symtab' -e '\.debug_' <<<"$sections"; then fail "$elf is not stripped"; fi
    echo "check-package.sh: $elf: $(stat -c %s "$root/$elf") bytes"
done
pass "files: ${#expected[@]}, stripped, owned by root"

# One library path each, relative to the binary: the executable's names the
# package's library folder, the window module's its own folder, the core has
# none. (An absolute path beside it costs every start a search there that
# fails for each library of the system.)
search_paths() { readelf -d -W "$root/$1" | sed -n 's/.*(\(RUNPATH\|RPATH\)) *Library [a-z]*: \[\(.*\)\]$/\1 \2/p'; }
for entry in "usr/bin/kestrix|RUNPATH \$ORIGIN/../${libdir#usr/}" \
    "$libdir/libkestrix-gui.so|RUNPATH \$ORIGIN" "$libdir/libkestrix-core.so|"; do
    IFS='|' read -r elf wanted <<<"$entry"
    found=$(search_paths "$elf")
    [[ $found == "$wanted" ]] || fail "$elf: library path '$found', wanted '$wanted'"
done
# The libraries export what the layers above them use: no hook of the tests
# (their names end in ForTesting), and of the window module its entry point alone.
core_exports=$(nm -D --defined-only "$root/$libdir/libkestrix-core.so" | awk '{print $3}')
if grep -q ForTesting <<<"$core_exports"; then
    fail "the core exports hooks of the tests: $(grep ForTesting <<<"$core_exports" | tr '\n' ' ')"
fi
gui_exports=$(nm -D --defined-only "$root/$libdir/libkestrix-gui.so" | awk '{print $3}' |
    grep -v -x -e _edata -e _end -e __bss_start || true)
[[ $gui_exports == KestrixGuiModule ]] || fail "the window module exports: $(tr '\n' ' ' <<<"$gui_exports")"
pass "library paths: one each; exports: $(wc -l <<<"$core_exports") of the core, the window module's entry point"

# Launcher, manual page, AppStream file --------------------------------------

launcher=$root/usr/share/applications/kestrix.desktop
out=$(desktop-file-validate "$launcher" 2>&1) || fail "desktop-file-validate: $out"
if grep -q -e 'error:' -e 'warning:' <<<"$out"; then fail "desktop-file-validate: $out"; fi
grep -qx 'Exec="/usr/bin/kestrix"' "$launcher" || fail "launcher Exec: $(grep Exec "$launcher")"
if grep -q '^Path=' "$launcher"; then fail "launcher sets a working folder"; fi
out=$(appstreamcli validate --no-net --pedantic "$root"/usr/share/metainfo/*.metainfo.xml 2>&1) ||
    fail "appstreamcli validate: $out"
out=$(zcat "$root/usr/share/man/man1/kestrix.1.gz" | groff -man -ww -z 2>&1)
[[ -z $out ]] || fail "groff warns about the manual page: $out"
pass "launcher, metainfo and manual page validate"

# The program from the command line ------------------------------------------

kestrix=$root/usr/bin/kestrix
settings_file() { # FILE LENGTH COUNT
    mkdir -p "$(dirname "$1")"
    printf '\xEF\xBB\xBF[General]\r\nPasswordLength=%s\r\nNumberOfPasswords=%s\r\n' "$2" "$3" >"$1"
}
# The settings beside the executable are never those of the installed build.
settings_file "$root/usr/bin/kestrix.ini" 13 6
cp "$root/usr/bin/kestrix.ini" "$scratch/beside.ini"

# case | XDG_CONFIG_HOME (- for unset) | settings file written for it | length count
cases=(
    "absolute|$scratch/cfg|$scratch/cfg/kestrix/kestrix.ini|7 3"
    "unset|-|$scratch/home/.config/kestrix/kestrix.ini|9 2"
    "empty||$scratch/home/.config/kestrix/kestrix.ini|9 2"
    "relative, ignored|cfg|$scratch/home/.config/kestrix/kestrix.ini|9 2"
    "absolute, no file there|$scratch/nothing||10 5"
)
settings_file "$scratch/work/cfg/kestrix/kestrix.ini" 11 4 # what a relative value would name
for entry in "${cases[@]}"; do
    IFS='|' read -r name config file expect <<<"$entry"
    [[ -z $file ]] || [[ -f $file ]] || settings_file "$file" ${expect}
    read -r length count <<<"$expect"
    env_args=(HOME="$scratch/home" LC_ALL=C.UTF-8)
    [[ $config == - ]] || env_args+=(XDG_CONFIG_HOME="$config")
    rm -f "$scratch/work/out.txt"
    if ! (cd "$scratch/work" && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME \
            "${env_args[@]}" "$kestrix" /file out.txt); then
        fail "/file, XDG_CONFIG_HOME $name: status $?"
        continue
    fi
    lines=$(tr -d '\r' <"$scratch/work/out.txt" | awk -v n="$length" 'length($0) == n' | wc -l)
    breaks=$(grep -c $'\r$' "$scratch/work/out.txt" || true)
    if [[ $lines == "$count" && $breaks == $((count - 1)) ]]; then
        pass "/file, XDG_CONFIG_HOME $name: $count passwords of $length"
    else
        fail "/file, XDG_CONFIG_HOME $name: wanted $count of $length, got:"$'\n'"$(cat "$scratch/work/out.txt")"
    fi
    # --help names the very file that run read.
    want=${file:-$config/kestrix/kestrix.ini}
    help=$(cd "$scratch/work" && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_CONFIG_HOME \
        "${env_args[@]}" "$kestrix" --help) || fail "--help, XDG_CONFIG_HOME $name: status $?"
    if grep -qxF "Settings file: $want" <<<"$help"; then
        pass "--help, XDG_CONFIG_HOME $name: names $want"
    else
        fail "--help, XDG_CONFIG_HOME $name: does not name $want: $(grep 'Settings file' <<<"$help")"
    fi
done
[[ $(stat -c %a "$scratch/work/out.txt") == 600 ]] || fail "a new list file is not 0600"

# The window -----------------------------------------------------------------

mkdir -p "$scratch/fake" "$scratch/runtime"
chmod 0700 "$scratch/runtime"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s/opened"\n' "$scratch" >"$scratch/fake/xdg-open"
chmod +x "$scratch/fake/xdg-open"
echo "not this one" >"$scratch/work/History.txt"

# On a display number that the server picks itself, written to fd 3.
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$scratch/display" >/dev/null 2>&1 &
xvfb_pid=$!
# Each wait below is for its condition, as long as the process that should
# bring it about runs: a loaded machine is slow, never a reason to fail. The
# limit (5 minutes) only keeps a hung process from holding the check forever.
# waits_for PID COMMAND...: true once COMMAND succeeds, false once PID has
# ended without it (or at the limit).
waits_for() {
    local pid=$1 tries
    shift
    for ((tries = 0; tries < 3000; ++tries)); do
        "$@" && return 0
        kill -0 "$pid" 2>/dev/null || { "$@"; return; }
        sleep 0.1
    done
    return 1
}
waits_for "$xvfb_pid" test -s "$scratch/display" || { fail "Xvfb did not start"; exit 1; }
export DISPLAY=:$(head -n 1 "$scratch/display")

newconfig=$scratch/newconfig # missing: saving creates it and kestrix/ in it
(cd "$scratch/work" && exec env -u WAYLAND_DISPLAY HOME="$scratch/home" LC_ALL=C.UTF-8 \
    XDG_CONFIG_HOME="$newconfig" XDG_RUNTIME_DIR="$scratch/runtime" \
    PATH="$scratch/fake:$PATH" "$kestrix") &
kestrix_pid=$!
# The visible windows of kestrix: the main window, and a menu once it is open.
kestrix_windows() { xdotool search --onlyvisible --class '^kestrix$' 2>/dev/null | wc -l; }
window_shown() {
    window=$(xdotool search --onlyvisible --name '^Kestrix$' 2>/dev/null | head -n 1) || true
    [[ -n $window ]]
}
menu_open() { (($(kestrix_windows) > 1)); }
window=
if ! waits_for "$kestrix_pid" window_shown; then
    fail "the window did not appear"
else
    pass "the window appeared"
    xdotool windowfocus --sync "$window"
    xdotool key alt+h
    waits_for "$kestrix_pid" menu_open || fail "the Help menu did not open"
    xdotool key v
    waits_for "$kestrix_pid" test -s "$scratch/opened"
    opened=$(cat "$scratch/opened" 2>/dev/null || true)
    [[ $opened == "$root/usr/share/doc/kestrix/History.txt" ]] ||
        fail "Version History opened '$opened'"
    xdotool windowfocus --sync "$window"
    xdotool key alt+F4
    status=0
    wait "$kestrix_pid" || status=$?
    kestrix_pid=
    [[ $status == 0 ]] || fail "the window ended with status $status"
    saved=$newconfig/kestrix/kestrix.ini
    if [[ -f $saved ]]; then
        [[ $(stat -c %a "$newconfig") == 700 && $(stat -c %a "$newconfig/kestrix") == 700 ]] ||
            fail "settings folders: $(stat -c '%a %n' "$newconfig" "$newconfig/kestrix")"
        head -c 3 "$saved" | cmp -s - <(printf '\xEF\xBB\xBF') || fail "settings file has no UTF-8 mark"
        grep -q $'^PasswordLength=10\r$' "$saved" || fail "settings file: $(cat "$saved")"
        pass "closing saved $saved in new 0700 folders; Version History opened $opened"
    else
        fail "closing the window saved no $saved"
    fi
    cmp -s "$root/usr/bin/kestrix.ini" "$scratch/beside.ini" ||
        fail "the settings file beside the executable was touched"
fi

if ((failures > 0)); then
    echo "check-package.sh: $failures check(s) failed" >&2
    exit 1
fi
echo "check-package.sh: $(basename "$deb") passed every check"
