#!/usr/bin/python3
# SPDX-FileCopyrightText: The Kestrix developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints one window of a running program as a screen reader meets it.

Usage: accessible_tree.py APPLICATION WINDOW [SECONDS]

Waits (up to SECONDS, 20 by default) until the AT-SPI registry lists an
application named APPLICATION with a window named WINDOW, then writes that
window's accessible tree to standard output as JSON: every node with its
role, name, description, the names of the nodes it is labelled by, its value
and range where it has a value interface, and its children. Exits with 1 and
a line on standard error when the window does not appear in time.

The reader only reads; the test that runs it decides what the tree must hold.
It needs Debian's python3-pyatspi, which installs for /usr/bin/python3.
"""

import json
import sys
import time

import pyatspi

MAX_DEPTH = 40
MAX_NODES = 5000


def labelled_by(accessible):
    names = []
    for relation in accessible.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            for index in range(relation.getNTargets()):
                target = relation.getTarget(index)
                names.append(target.name if target is not None else None)
    return names


def value_of(accessible):
    try:
        value = accessible.queryValue()
    except NotImplementedError:
        return None
    return {
        "current": value.currentValue,
        "minimum": value.minimumValue,
        "maximum": value.maximumValue,
    }


def describe(accessible, depth, budget):
    budget[0] -= 1
    node = {
        "role": accessible.getRoleName(),
        "name": accessible.name,
        "description": accessible.description,
        "labelledBy": labelled_by(accessible),
        "children": [],
    }
    value = value_of(accessible)
    if value is not None:
        node["value"] = value
    if depth >= MAX_DEPTH:
        return node
    for index in range(accessible.childCount):
        if budget[0] <= 0:
            node["truncated"] = True
            break
        child = accessible.getChildAtIndex(index)
        if child is not None:
            node["children"].append(describe(child, depth + 1, budget))
    return node


def find_window(application_name, window_name):
    """The window, or None; also what was seen, for the error message."""
    seen = []
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        application = desktop.getChildAtIndex(index)
        if application is None:
            continue
        seen.append(application.name)
        if application.name != application_name:
            continue
        for window_index in range(application.childCount):
            window = application.getChildAtIndex(window_index)
            if window is not None:
                seen.append("  " + repr(window.name))
                if window.name == window_name:
                    return window, seen
    return None, seen


def main(argv):
    if len(argv) not in (3, 4):
        sys.stderr.write(__doc__)
        return 2
    application_name, window_name = argv[1], argv[2]
    deadline = time.monotonic() + (float(argv[3]) if len(argv) == 4 else 20.0)
    seen = []
    while True:
        try:
            window, seen = find_window(application_name, window_name)
        except Exception as error:  # the program may still be registering
            window, seen = None, [repr(error)]
        if window is not None:
            break
        if time.monotonic() > deadline:
            sys.stderr.write(
                "accessible_tree.py: no window %r of %r; seen: %s\n"
                % (window_name, application_name, "; ".join(map(str, seen)))
            )
            return 1
        time.sleep(0.2)
    json.dump(describe(window, 0, [MAX_NODES]), sys.stdout)
    sys.stdout.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
