# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later
# What the Windows end-to-end scripts share; sourced, not run.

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

# Windows path of a Unix path: Wine maps / to the drive Z:.
windows_path() { local p; p=$(realpath -m "$1"); echo "Z:${p//\//\\}"; }

# The settings file as the program writes it with every option at its design value.
default_settings='\xEF\xBB\xBF[General]\r\nPasswordLength=10\r\nNumberOfPasswords=5\r\nUseLowerLetters=1\r\nUseUpperLetters=1\r\nUseDigits=1\r\nDoubleDigitProbability=1\r\nNoSimilarChars=1\r\nUseCustomChars=0\r\nUseCustomFormat=0\r\nCustomChars=\r\nCustomFormat=\r\n\r\n'

# Starts an Xvfb of its own on the first free display number and exports
# DISPLAY; xvfb_pid is the server, for the caller's clean-up.
xvfb_pid=""
start_xvfb() {
    local n display=""
    for n in $(seq 90 140); do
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
}

# Waits up to 60 s for a visible window whose name matches the pattern, and
# prints its id.
wait_for_window() {
    local id=""
    for _ in $(seq 300); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
        [[ -n "$id" ]] && { echo "$id"; return 0; }
        sleep 0.2
    done
    return 1
}

# Closes a window with Alt+F4, as a user does, once it has had time to
# settle: Wine maps a window before it takes keys.
close_with_alt_f4() { # window id
    sleep 2
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1" || true
    xdotool key --clearmodifiers alt+F4
}

# Waits up to 60 s for a file to appear.
wait_for_file() {
    for _ in $(seq 600); do
        [[ -e "$1" ]] && return 0
        sleep 0.1
    done
    return 1
}
