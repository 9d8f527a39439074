#!/usr/bin/python3
"""Prints, as JSON, what a screen reader sees of one application: every accessible object of
its windows, with role, name, description, the names of the objects labelling it, whether it is
enabled, and the value it reports. Waits until the application shows the given number of windows.
Usage: atspi_tree.py APPLICATION WINDOWS. Run with Debian's /usr/bin/python3, which has pyatspi."""
import json
import sys
import time

import pyatspi


def labels_of(accessible):
    names = []
    for relation in accessible.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            for i in range(relation.getNTargets()):
                names.append(relation.getTarget(i).name)
    return names


def describe(accessible, window, out, depth=0):
    entry = {
        "window": window,
        "role": accessible.getRoleName(),
        "name": accessible.name,
        "description": accessible.description,
        "labelledBy": labels_of(accessible),
        "enabled": accessible.getState().contains(pyatspi.STATE_ENABLED),
    }
    try:
        entry["value"] = accessible.queryValue().currentValue
    except NotImplementedError:
        pass
    out.append(entry)
    if depth < 12:
        for child in accessible:
            if child is not None:
                describe(child, window, out, depth + 1)


def windows_of(application_name):
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.name == application_name:
            return [window for window in application if window is not None]
    return []


def main():
    application_name, expected = sys.argv[1], int(sys.argv[2])
    deadline = time.monotonic() + 10
    windows = windows_of(application_name)
    while len(windows) < expected and time.monotonic() < deadline:
        time.sleep(0.05)
        windows = windows_of(application_name)
    out = []
    for window in windows:
        describe(window, window.name, out)
    json.dump(out, sys.stdout, indent=1)


if __name__ == "__main__":
    main()
