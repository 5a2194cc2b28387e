#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Cross-builds Qt for 64-bit Windows with mingw-w64 from Debian's own qt6-base
# source, once, into a cache outside the tree, so that Kestrix can be built for
# Windows and tried under Wine. Prints the install prefix as its last line of
# standard output; progress goes to standard error.
# Usage: build-windows-qt.sh        (KESTRIX_CACHE_DIR moves the cache)
set -euo pipefail

say() { echo "build-windows-qt.sh: $*" >&2; }

# The host Qt provides moc, rcc and uic for the cross build, so it has to be
# the very version whose source we build; wine is here for running the result.
packages=(g++-mingw-w64-x86-64-posix wine wine64 dpkg-dev cmake ninja-build perl
          qt6-base-dev qt6-base-dev-tools xz-utils)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
if [[ ${#missing[@]} -gt 0 ]]; then
    if [[ $(id -u) -eq 0 ]]; then
        sudo=()
    elif command -v sudo >/dev/null; then
        sudo=(sudo)
    else
        say "these packages are missing and neither root nor sudo is available: ${missing[*]}"
        exit 1
    fi
    # As install-deps.sh does: one apt run at a time, its output in a log
    # that is shown only when it fails.
    apt_log=$(mktemp "${TMPDIR:-/tmp}/kestrix-build-windows-qt-apt.XXXXXX")
    say "installing: ${missing[*]} (log: $apt_log)"
    wait_lock=(-o DPkg::Lock::Timeout=600)
    if ! (
        flock 9
        "${sudo[@]}" apt-get "${wait_lock[@]}" update &&
            "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
                apt-get "${wait_lock[@]}" install -y --no-install-recommends "${missing[@]}"
    ) 9>"${TMPDIR:-/tmp}/kestrix-install-deps.lock" >"$apt_log" 2>&1; then
        cat "$apt_log" >&2
        say "apt-get failed (log: $apt_log)"
        exit 1
    fi
    rm -f "$apt_log"
fi

triplet=x86_64-w64-mingw32
cc=$(command -v "$triplet-gcc-posix")
cxx=$(command -v "$triplet-g++-posix")
windres=$(command -v "$triplet-windres")
host_qt_deb=$(dpkg-query -W -f='${Version}' qt6-base-dev)
qt_version=${host_qt_deb#*:}
qt_version=${qt_version%%[-+~]*}
gcc_major=$("$cxx" -dumpversion)
gcc_major=${gcc_major%%[.-]*}
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)

cache="${KESTRIX_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/kestrix}"
name="qt-$qt_version-mingw-w64-x86_64-gcc$gcc_major"
prefix="$cache/$name"
stamp="$prefix/.kestrix-build-complete"
work="$cache/$name.build"
log="$cache/$name.log"

if [[ -f "$stamp" ]]; then
    echo "$prefix"
    exit 0
fi

mkdir -p "$cache"
# Two builds at once (parallel make, two terminals) would wipe each other's tree.
exec 9>"$cache/$name.lock"
if ! flock -n 9; then
    say "another build of $name is running; waiting for it"
    flock 9
fi
if [[ -f "$stamp" ]]; then
    echo "$prefix"
    exit 0
fi

started=$SECONDS
: >"$log"
run() {
    echo "+ $*" >>"$log"
    if ! "$@" >>"$log" 2>&1; then
        say "failed: $*"
        # A parallel build keeps compiling after the first error, so its tail is
        # mostly other files' warnings: show the failures themselves first.
        grep -E -m 20 '^FAILED:|: error|: fatal error|undefined reference|CMake Error' "$log" >&2 || true
        say "last lines of $log:"
        tail -n 20 "$log" >&2
        exit 1
    fi
}

# Whatever an earlier, interrupted run left is not trusted.
rm -rf "$prefix" "$work"
mkdir -p "$prefix" "$work/apt/sources" "$work/apt/lists/partial" "$work/apt/cache/archives/partial"

# The Windows Qt has to be configured with a toolchain file that outlives this
# run: the installed qt.toolchain.cmake loads it by absolute path.
toolchain="$prefix/mingw-w64-x86_64.cmake"
cat >"$toolchain" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER "$cc")
set(CMAKE_CXX_COMPILER "$cxx")
set(CMAKE_RC_COMPILER "$windres")
set(CMAKE_FIND_ROOT_PATH "/usr/$triplet")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF

# A private apt set-up with deb-src twins of the system's sources, so that the
# system's own apt configuration stays exactly as it is.
src_list="$work/apt/sources"
if [[ -f /etc/apt/sources.list ]]; then
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' /etc/apt/sources.list >"$src_list/system.list"
fi
for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [[ -f "$f" ]] || continue
    case "$f" in
        *.list) sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >"$src_list/$(basename "$f")" ;;
        *.sources) sed 's/^Types:.*/Types: deb-src/' "$f" >"$src_list/$(basename "$f")" ;;
    esac
done
apt_opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$src_list"
          -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache")
# As root apt drops to _apt, who cannot enter a cache under /root.
if [[ $(id -u) -eq 0 ]]; then
    apt_opts+=(-o APT::Sandbox::User=root)
fi

say "fetching the qt6-base $host_qt_deb source (log: $log)"
# A source list from a third-party repository may fail to load; only Debian's matter here.
apt-get "${apt_opts[@]}" update >>"$log" 2>&1 || say "apt-get update reported errors; trying the download all the same"
cd "$work"
if ! apt-get "${apt_opts[@]}" source --download-only "qt6-base=$host_qt_deb" >>"$log" 2>&1; then
    # A newer Debian revision of the same upstream release still matches the host tools.
    run apt-get "${apt_opts[@]}" source --download-only qt6-base
fi
dsc=$(ls qt6-base_*.dsc)
src_version=$(sed -n 's/^Version: //p' "$dsc")
src_version=${src_version#*:}
if [[ "${src_version%%[-+~]*}" != "$qt_version" ]]; then
    say "the archive serves qt6-base $src_version, but the host Qt is $host_qt_deb"
    exit 1
fi
run dpkg-source -x "$dsc" src
# The DLLs carry no trace of this build: the source package's own time
# (its changelog's) for rcc and the PE headers, and no folder of this machine.
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l src/debian/changelog -STimestamp)
export SOURCE_DATE_EPOCH
reproducible_flags="-ffile-prefix-map=$work=."
no_timestamp=-Wl,--no-insert-timestamp

say "configuring Qt $qt_version for Windows with mingw-w64 GCC $gcc_major"
# Only what a Widgets program and its tests need: Core, Gui, Widgets, Test and the
# windows, offscreen and minimal platforms. The repacked source lacks wintab,
# hence no tablet events; pkg-config would hand the cross build Linux libraries.
run cmake -G Ninja -S "$work/src" -B "$work/build" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$multiarch/cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="$reproducible_flags" \
    -DCMAKE_CXX_FLAGS="$reproducible_flags" \
    -DCMAKE_SHARED_LINKER_FLAGS="$no_timestamp" \
    -DCMAKE_MODULE_LINKER_FLAGS="$no_timestamp" \
    -DCMAKE_EXE_LINKER_FLAGS="$no_timestamp" \
    -DBUILD_SHARED_LIBS=ON \
    -DQT_BUILD_EXAMPLES=OFF \
    -DQT_BUILD_TESTS=OFF \
    -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_pkg_config=OFF \
    -DFEATURE_dbus=OFF \
    -DFEATURE_sql=OFF \
    -DFEATURE_network=OFF \
    -DFEATURE_concurrent=OFF \
    -DFEATURE_xml=OFF \
    -DFEATURE_printsupport=OFF \
    -DFEATURE_opengl=OFF \
    -DFEATURE_vulkan=OFF \
    -DFEATURE_icu=OFF \
    -DFEATURE_tabletevent=OFF \
    -DFEATURE_dynamicgl=OFF

say "building with $(nproc) jobs"
run cmake --build "$work/build" --parallel "$(nproc)"
run cmake --install "$work/build"

# Its copyright file, for the notices of the Windows zip.
mkdir -p "$prefix/share/doc/qt6-base"
cp "$work/src/debian/copyright" "$prefix/share/doc/qt6-base/copyright"
echo "qt6-base $src_version, $("$cxx" --version | head -n 1)" >"$stamp"
cd "$cache"
rm -rf "$work"
say "done in $((SECONDS - started)) s; $(du -sh "$prefix" | cut -f1) in $prefix"
echo "$prefix"
