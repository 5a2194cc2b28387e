#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Every target that ./kestrix.sh help lists, but help and clean, first runs
# scripts/install-deps.sh, and the groups it names install the tools that the
# target's commands call (make -n shows them without running any).
# Usage: targets_install_first.sh SOURCE_DIR
set -euo pipefail
cd "$1"
failures=0
# A tool a recipe calls, and the package that brings it.
declare -A package_of=(
    [clang-format]=clang-format [clang-tidy]=clang-tidy [reuse]=reuse [cmake]=cmake
    [cpack]=cmake [ctest]=cmake [git]=git
)
targets=$(./kestrix.sh help | awk '/^  [a-z]/ {print $1}')
checked=0
for target in $targets; do
    [[ $target == help || $target == clean ]] && continue
    commands=$(make -n --no-print-directory "$target" 2>&1) ||
        { echo "make -n $target failed: $commands"; failures=1; continue; }
    if [[ $(head -n 1 <<<"$commands") != "scripts/install-deps.sh "* ]]; then
        echo "make $target does not install what it needs first: $(head -n 1 <<<"$commands")"
        failures=1
        continue
    fi
    groups=$(grep -oE '^scripts/install-deps\.sh [a-z ]+' <<<"$commands" | cut -d' ' -f2- | tr '\n' ' ')
    # shellcheck disable=SC2086 # the groups are words
    installed=$(scripts/install-deps.sh --list $groups)
    for tool in "${!package_of[@]}"; do
        grep -qE "(^|[ |;&(])$tool( |$)" <<<"$commands" || continue
        grep -qx "${package_of[$tool]}" <<<"$installed" ||
            { echo "make $target calls $tool, but installs no ${package_of[$tool]} ($groups)"; failures=1; }
    done
    checked=$((checked + 1))
done
((failures == 0)) && echo "the $checked targets that run anything install what they call first"
exit "$failures"
