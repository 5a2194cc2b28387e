#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that a group of Kestrix tasks needs, and nothing
# when every one of them is already there.
# Usage: install-deps.sh [--list] GROUP...   GROUP: make build run test format
#        license tidy package icons bench fuzz windows reproducible
# --list prints the groups' packages, one a line, and installs nothing.
set -euo pipefail
list_only=0
if [[ ${1:-} == --list ]]; then
    list_only=1
    shift
fi

packages_for() {
    case "$1" in
        make) echo make ;;
        # libsm-dev and libice-dev: the tests' own X session manager, which
        # every configure of the default preset needs (the tests come with it).
        build) echo build-essential cmake pkg-config qt6-base-dev qt6-base-dev-tools qt6-l10n-tools libicu-dev \
                    libxcb1-dev libxcb-xfixes0-dev libsm-dev libice-dev \
                    libwayland-dev libwayland-bin ;;
        # What the program uses when it runs: xdg-open for the Help menu, and
        # the fonts the windows name or fall back to (DejaVu Sans and its
        # condensed face, Liberation for Courier New and Times New Roman), and
        # Qt's own translations of its dialogs and buttons.
        run) echo xdg-utils fonts-dejavu-core fonts-dejavu-extra fonts-liberation2 qt6-translations-l10n ;;
        # The tests, and the checks of an installed copy (launcher, manual page,
        # AppStream file, stripped binaries). xdg-desktop-portal and its GTK
        # backend: the desktop's save dialog, driven on the tests' own bus.
        test) echo "$(packages_for run)" clang-format clang-tidy git xvfb xdotool xclip xsel x11-utils util-linux strace \
                   imagemagick dbus-daemon dbus-bin at-spi2-core python3-pyatspi python3-dbus python3-gi \
                   xdg-desktop-portal xdg-desktop-portal-gtk \
                   desktop-file-utils appstream groff-base reuse \
                   sway weston xwayland wl-clipboard copyq qt6-wayland kwin-wayland ;;
        # The layout of the sources, their licence lines, clang-tidy over them;
        # git lists the sources of a checkout (scripts/source-files.sh).
        format) echo clang-format git ;;
        license) echo reuse git ;;
        tidy) echo clang-tidy git ;;
        # The Debian package, its computed dependencies and its checks.
        package) echo dpkg-dev file appstream desktop-file-utils groff-base xvfb xdotool lintian ;;
        # Rendering the icons and glyphs (resources/icons/render-icons.sh).
        icons) echo imagemagick librsvg2-bin ;;
        # The window's start-up is measured under an Xvfb of its own, with the
        # fonts it uses; the clipboard hand-over there too, read back by xclip.
        bench) echo "$(packages_for run)" libbenchmark-dev pwgen hyperfine jq xvfb xclip ;;
        fuzz) echo clang-14 libclang-rt-14-dev ;;
        # the icon of kestrix.exe (ImageMagick, and Python for its 256 px PNG),
        # zip for the zip, NSIS for the setup program, unzip for the test of
        # the zip, Qt's own translations for the folder, and Wine's own fonts,
        # which the tests and screenshots of the windows under Wine need;
        # mingw-w64, Wine and the Windows Qt come from build-windows-qt.sh (cmake
        # from both: the build runs it)
        windows) echo cmake imagemagick python3 zip nsis unzip qt6-translations-l10n fonts-wine ;;
        # Two builds compared (scripts/check-reproducible.sh); diffoscope
        # explains a difference.
        reproducible) echo git diffoscope-minimal ;;
        *) echo "install-deps.sh: unknown group '$1'" >&2; exit 2 ;;
    esac
}

wanted=()
for group in "$@"; do
    for p in $(packages_for "$group"); do
        [[ " ${wanted[*]} " == *" $p "* ]] || wanted+=("$p")
    done
done

if ((list_only)); then
    printf '%s\n' "${wanted[@]}"
    exit 0
fi

# One install at a time: a second run (a parallel make, another checkout)
# waits here, then finds the packages the first one installed.
exec 9>"${TMPDIR:-/tmp}/kestrix-install-deps.lock"
flock 9

missing=()
for p in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
    sudo=()
elif command -v sudo >/dev/null; then
    sudo=(sudo)
else
    echo "install-deps.sh: these packages are missing and neither root nor sudo is available: ${missing[*]}" >&2
    exit 1
fi
# apt's own output goes to a log that is shown only when it fails.
log=$(mktemp "${TMPDIR:-/tmp}/kestrix-install-deps.XXXXXX")
echo "Installing: ${missing[*]} (log: $log)"
# apt waits for a lock that another program (unattended-upgrades) holds.
wait_lock=(-o DPkg::Lock::Timeout=600)
if ! { "${sudo[@]}" apt-get "${wait_lock[@]}" update &&
       "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
           apt-get "${wait_lock[@]}" install -y --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "install-deps.sh: apt-get failed (log: $log)" >&2
    exit 1
fi
rm -f "$log"
