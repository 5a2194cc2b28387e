#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later
# clang-tidy over one source against BUILD_DIR's compile commands, quiet on
# success: its findings and errors as it prints them, without the count of
# warnings it generated and hid (those of Qt's and the system's headers).
# Exits with clang-tidy's status.
# Usage: tidy-file.sh BUILD_DIR SOURCE
set -uo pipefail
output=$(clang-tidy -p "$1" --quiet "$2" 2>&1)
status=$?
grep -vE '^[0-9]+ warnings? generated\.$' <<<"$output" | grep . || true
exit "$status"
