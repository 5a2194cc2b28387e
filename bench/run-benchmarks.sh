#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every benchmark of BUILD_DIR/bench, then the whole-process scripts.
# Usage: bench/run-benchmarks.sh BUILD_DIR
set -euo pipefail
build=${1:?build folder}
here=$(cd "$(dirname "$0")" && pwd)
for b in "$build"/bench/bench_*; do
    [[ -x "$b" && -f "$b" ]] || continue
    echo "== $(basename "$b")"
    QT_QPA_PLATFORM=offscreen "$b"
done
for s in "$here"/*.sh; do
    [[ "$(basename "$s")" == run-benchmarks.sh ]] && continue
    echo "== $(basename "$s")"
    "$s" "$build"
done
