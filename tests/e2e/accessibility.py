"""The viewer's accessible objects as a screen reader meets them, read through the session's
accessibility bus by atspi_probe.py (see there why each look is a process of its own)."""

import json
import os
import re
import subprocess

# Debian's Python, which has the accessibility bindings (python3-pyatspi), whatever Python runs
# the tests.
PYTHON = os.environ.get("MV_ATSPI_PYTHON", "/usr/bin/python3")
PROBE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_probe.py")


def _probe(session, *args):
    result = subprocess.run([PYTHON, PROBE, *args], env=session.env(), capture_output=True,
                            text=True, timeout=60)
    if result.returncode != 0:
        raise AssertionError("the accessibility probe failed: " + result.stderr[-2000:])
    return json.loads(result.stdout or "null")


def tree(session, pid=None):
    """The accessible tree of the viewer's process (None while it has none on the bus)."""
    return _probe(session, "tree", str(pid or session.viewer.pid))


def geometry(session, pid=None):
    """The tree with each object's place on the screen ("extents", and "first_x" for text)."""
    return _probe(session, "geometry", str(pid or session.viewer.pid))


def press(session, name, pid=None):
    """Does the first action (press, click) of the first object named `name`; False if none."""
    return _probe(session, "press", str(pid or session.viewer.pid), name) == "pressed"


def nodes(root):
    """Every object of a tree, parents before children."""
    if not root:
        return
    yield root
    for child in root["children"]:
        yield from nodes(child)


def find(root, role=None, name=None, text=None):
    """The objects with the role, whose name is `name` and whose text matches the pattern."""
    return [n for n in nodes(root)
            if (role is None or n["role"] == role) and (name is None or n["name"] == name)
            and (text is None or re.search(text, n.get("text", "")))]


def all_text(root):
    return "\n".join(n.get("text", "") for n in nodes(root))
