#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The translations are in step with the sources (lupdate, run over a copy of
# each .ts file, changes nothing) and every shipped language is finished (no
# text left unfinished). make translations brings them up to date.
# Usage: translations_current.sh LUPDATE SOURCE_DIR FOLDER... -- LUPDATE_OPTION...
set -euo pipefail
lupdate=$1 source=$2
shift 2
folders=()
while (($#)) && [[ $1 != -- ]]; do folders+=("$1"); shift; done
shift
options=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$source"
failures=0
for ts in translations/kestrix_*.ts; do
    copy=$work/$(basename "$ts")
    cp "$ts" "$copy"
    # lupdate names what it skips on stderr; only a change counts.
    "$lupdate" "${options[@]}" "${folders[@]}" -ts "$copy" >"$work/lupdate.log" 2>&1 ||
        { cat "$work/lupdate.log"; exit 1; }
    if ! diff -u "$ts" "$copy" >"$work/diff"; then
        echo "$ts is out of date with the sources (make translations, then translate):"
        head -40 "$work/diff"
        failures=1
    fi
    if grep -q 'type="unfinished"' "$ts"; then
        echo "$ts has unfinished texts:"
        grep -B3 'type="unfinished"' "$ts" | grep '<source>' | head -20
        failures=1
    fi
done
((failures == 0)) && echo "every translation is up to date and finished"
exit "$failures"
