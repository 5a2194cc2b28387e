#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later
# ./kestrix.sh help (and ./kestrix.sh alone) lists every target that the
# README and CONTRIBUTING name as `make X` or `./kestrix.sh X`, and every
# target it lists is one of the Makefile.
# Usage: help_lists_targets.sh SOURCE_DIR
set -euo pipefail
cd "$1"
failures=0
listed=$(./kestrix.sh help | awk '/^  [a-z]/ {print $1}')
[[ $(./kestrix.sh) == "$(./kestrix.sh help)" ]] || { echo "./kestrix.sh alone does not list the targets"; failures=1; }
named=$(grep -ohE '(`|^)(\./kestrix\.sh|make) [a-z][a-z-]*' README.md CONTRIBUTING.md |
    sed -E 's/.*(kestrix\.sh|make) //' | sort -u)
for target in $named; do
    grep -qx "$target" <<<"$listed" || { echo "the README names '$target', help does not list it"; failures=1; }
done
phony=$(sed -n '/^\.PHONY:/,/^$/p' Makefile | tr -d '\\' | tr ' ' '\n' | grep -v '^\.PHONY:' | grep .)
for target in $listed; do
    grep -qx "$target" <<<"$phony" || { echo "help lists '$target', which the Makefile lacks"; failures=1; }
done
# Every target of the Makefile is listed (all is build by another name).
for target in $phony; do
    [[ $target == all ]] && continue
    grep -qx "$target" <<<"$listed" || { echo "the Makefile has '$target', help does not list it"; failures=1; }
done
# The README's list of ./kestrix.sh commands (its first block of code) says
# of each what help says.
while IFS= read -r row; do
    target=$(sed -E 's/^\.\/kestrix\.sh ([a-z-]+) .*/\1/' <<<"$row")
    said=$(sed -E 's/^[^#]*# //' <<<"$row")
    line=$(./kestrix.sh help | awk -v t="$target" '$1 == t' | sed -E 's/^  [a-z-]+ +//')
    [[ $line == "$said" ]] ||
        { echo "the README says of '$target' \"$said\", help \"$line\""; failures=1; }
done < <(awk '/^```/ { if (++fences == 2) exit; next } fences == 1' README.md |
    grep -E '^\./kestrix\.sh [a-z-]+ +# ')
((failures == 0)) && echo "help lists the $(wc -w <<<"$named") targets the README names; all are Makefile targets"
exit "$failures"
