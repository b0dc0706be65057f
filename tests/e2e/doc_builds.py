"""Manuals made at test time by the documentation tools Debian ships: their build, and a Sphinx
manual written from a few pages into a session's Help folder."""

import os
import shutil
import subprocess
import unittest

needs_sphinx = unittest.skipUnless(shutil.which("sphinx-build"), "Sphinx is not installed")


def build(command, cwd):
    """Runs a documentation tool; its output becomes the failure's message when it fails."""
    result = subprocess.run(command, cwd=cwd, capture_output=True, text=True, timeout=120)
    if result.returncode != 0:
        raise AssertionError("%s failed:\n%s%s" % (command[0], result.stdout, result.stderr))


def sphinx_manual(session, pages, probe=None, help_dir=None):
    """Builds a Sphinx manual called "Test Manual" into help_dir (the session's Help folder when
    none is given) and returns that folder. pages maps each source page's name without ".rst"
    ("index" is the start, "guide/setup" one in a folder) to its reStructuredText; probe, when
    given, is a script that every page runs, through Sphinx's setting for extra scripts."""
    source = os.path.join(session.root, "sphinx source")
    conf = "project = 'Test Manual'\n"
    if probe is not None:
        conf += "html_static_path = ['_static']\nhtml_js_files = ['probe.js']\n"
        pages = {**pages, "_static/probe.js": probe}
    for name, text in pages.items():
        path = os.path.join(source, *name.split("/"))
        if "." not in os.path.basename(name):
            path += ".rst"
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    with open(os.path.join(source, "conf.py"), "w", encoding="utf-8") as f:
        f.write(conf)
    help_dir = help_dir or os.path.join(session.app_dir, "Help")
    build(["sphinx-build", "-q", "-b", "html", source, help_dir], source)
    return help_dir
