#!/usr/bin/env bash
# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one test (the command line given) with a home of its own: HOME and
# XDG_CONFIG_HOME in a fresh folder, the other XDG folders below it, and no
# session bus of the desktop the test was started from (a test that needs
# one starts its own). Nothing a test or the program does reaches the user's
# real home. Fails, whatever the test said, when Qt's own settings file
# (QtProject.conf, where Qt's file dialog keeps its history) was written
# there: the settings file is the program's only configuration.
# Usage: own-home.sh TEST [ARGUMENT...]
set -u

home=$(mktemp -d "${TMPDIR:-/tmp}/kestrix-test-home.XXXXXX") || exit 1
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config"
unset XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME
# /dev/null is no folder, so no bus can ever listen there.
export DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null/no-session-bus

"$@"
status=$?

written=$(find "$home" -name QtProject.conf -print 2>/dev/null)
if [[ -n $written ]]; then
    echo "own-home.sh: Qt's settings file was written to the test's home: $written" >&2
    [[ $status -eq 0 ]] && status=1
fi
exit $status
