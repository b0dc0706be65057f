"""Reads a program's accessible objects through the desktop's accessibility bus (AT-SPI), the way
a screen reader does, and prints them as JSON; or presses one of its objects.

Run with Debian's own Python (it needs python3-pyatspi) and the session's environment, one call
per look: the accessibility library binds itself to the first bus it meets, and every end-to-end
session has a bus of its own.

    atspi_probe.py tree PID          the tree of every top-level object of process PID
    atspi_probe.py geometry PID      the same tree with each object's place on the screen
    atspi_probe.py press PID NAME    does the first action of the first object named NAME
    atspi_probe.py frames            every program's top-level windows: its process id and name,
                                     each window's role, name and whether it is the active one
"""

import json
import sys

import pyatspi
from gi.repository import GLib

MAX_NODES = 3000
# Text longer than this is cut: the tests look for words, not whole manuals.
MAX_TEXT = 2000


def place(accessible, entry):
    """Where the object is ("extents": x, y, width, height) and, for text, where its first
    character is ("first_x"), in screen coordinates."""
    try:
        box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        entry["extents"] = [box.x, box.y, box.width, box.height]
    except NotImplementedError:
        pass
    try:
        text = accessible.queryText()
        if text.characterCount > 0:
            entry["first_x"] = text.getCharacterExtents(0, pyatspi.DESKTOP_COORDS)[0]
    except NotImplementedError:
        pass


def node(accessible, budget, geometry=False):
    budget[0] -= 1
    entry = {"role": accessible.getRoleName(), "name": accessible.name or ""}
    try:
        text = accessible.queryText()
        entry["text"] = text.getText(0, min(text.characterCount, MAX_TEXT))
    except NotImplementedError:
        pass
    try:
        entry["actions"] = [accessible.queryAction().getName(i)
                            for i in range(accessible.queryAction().nActions)]
    except NotImplementedError:
        pass
    try:
        box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        entry["extents"] = [box.x, box.y, box.width, box.height]
    except NotImplementedError:
        pass
    states = accessible.getState()
    entry["focused"] = states.contains(pyatspi.STATE_FOCUSED)
    entry["showing"] = states.contains(pyatspi.STATE_SHOWING)
    if geometry:
        place(accessible, entry)
    children = []
    for index in range(accessible.childCount):
        if budget[0] <= 0:
            break
        try:
            child = accessible.getChildAtIndex(index)
            if child is not None:
                children.append(node(child, budget, geometry))
        except GLib.GError:
            # The page changed while it was read and the child went with it; the caller reads
            # again until what it waits for shows.
            continue
    entry["children"] = children
    return entry


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def find(accessible, name):
    if (accessible.name or "") == name:
        return accessible
    for index in range(accessible.childCount):
        child = accessible.getChildAtIndex(index)
        found = child is not None and find(child, name)
        if found:
            return found
    return None


def frames():
    desktop = pyatspi.Registry.getDesktop(0)
    found = []
    for index in range(desktop.childCount):
        try:
            app = desktop.getChildAtIndex(index)
            if app is None:
                continue
            pid, name = app.get_process_id(), app.name or ""
            for child in range(app.childCount):
                frame = app.getChildAtIndex(child)
                if frame is not None:
                    found.append({"pid": pid, "application": name, "role": frame.getRoleName(),
                                  "name": frame.name or "",
                                  "active": frame.getState().contains(pyatspi.STATE_ACTIVE)})
        except Exception:
            # A program that went while it was read.
            continue
    return found


def main():
    if sys.argv[1] == "frames":
        print(json.dumps(frames()))
        return
    command, pid = sys.argv[1], int(sys.argv[2])
    app = application(pid)
    if app is None:
        print("null")
        return
    if command in ("tree", "geometry"):
        print(json.dumps(node(app, [MAX_NODES], command == "geometry")))
    elif command == "press":
        target = find(app, sys.argv[3])
        if target is None:
            print("null")
            return
        target.queryAction().doAction(0)
        print(json.dumps("pressed"))


if __name__ == "__main__":
    main()
