"""End-to-end tests of what the viewer leaves behind and of faults it survives (see harness.py)."""

import os
import signal
import socket
import stat
import subprocess
import unittest

from harness import (REPORT_SCRIPT, SECOND_PAGE_FILE, START_TIMEOUT, Session, eventually,
                     wait_until)

# Every folder a program may keep state in, each given its own empty folder.
STATE_FOLDERS = ("HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                 "XDG_RUNTIME_DIR")

# A start page that tries every kind of website data a page can keep, says something on the
# console, and links to the second page of the harness's manual.
STORING_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Storing manual</title>
<script>
""" + REPORT_SCRIPT + """window.addEventListener("load", function () {
  console.log("%(console_marker)s");
  try { localStorage.setItem("kept", "yes"); } catch (e) {}
  try { sessionStorage.setItem("kept", "yes"); } catch (e) {}
  document.cookie = "kept=yes; max-age=86400";
  try {
    var request = indexedDB.open("kept", 1);
    request.onupgradeneeded = function () { request.result.createObjectStore("s"); };
    request.onsuccess = request.onerror = function () { report("loaded"); };
  } catch (e) { report("loaded"); }
});
</script></head>
<body><a href="%(second)s" style="position: fixed; left: 0; top: 0; width: 160px; height: 80px">
Next page</a></body></html>
"""
CONSOLE_MARKER = "console-line-from-the-manual"

# A start page with a link to a file the pane cannot show, which the viewer offers to save.
SAVING_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Saving manual</title>
<script>
window.addEventListener("load", function () {
  new Image().src = "http://127.0.0.1:%(port)d/loaded";
});
</script></head>
<body><a href="sample.tar.gz" style="position: fixed; left: 0; top: 0; width: 160px; height: 80px">
Sample</a></body></html>
"""

def everything_under(folder):
    """Every path below folder, relative, with what it is: 'empty folder', 'folder' or its size."""
    found = {}
    for parent, folders, files in os.walk(folder):
        for name in folders + files:
            path = os.path.join(parent, name)
            info = os.lstat(path)
            if stat.S_ISDIR(info.st_mode):
                found[os.path.relpath(path, folder)] = "folder" if os.listdir(path) else \
                    "empty folder"
            else:
                found[os.path.relpath(path, folder)] = "%d bytes" % info.st_size
    return found


def web_processes(viewer_pid):
    """The WebKitWebProcess descendants of the viewer (the sandbox puts bwrap in between)."""
    children = {}
    names = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                head, tail = f.read().rsplit(")", 1)
        except OSError:
            continue
        fields = tail.split()
        if fields[0] == "Z":
            continue
        children.setdefault(int(fields[1]), []).append(int(entry))
        names[int(entry)] = head.split("(", 1)[1]
    found, pending = [], [viewer_pid]
    while pending:
        for child in children.get(pending.pop(), []):
            pending.append(child)
            if names[child].startswith("WebKitWebProces"):
                found.append(child)
    return found


class NoStateTest(unittest.TestCase):
    """Reading the manual leaves nothing on disk: no settings, caches or website data."""

    def test_reading_the_manual_writes_nothing(self):
        # Each way the session ends it runs the clean-up, which removes the sandbox's notes.
        for end in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(end=end.name):
                self.read_and_end(end)

    def read_and_end(self, end):
        with Session(window_manager=False) as session:
            with open(os.path.join(session.app_dir, "Help", "Help.html"), "w",
                      encoding="utf-8") as f:
                f.write(STORING_PAGE % {"port": session.listener.port,
                                        "console_marker": CONSOLE_MARKER,
                                        "second": SECOND_PAGE_FILE.replace(" ", "%20")})
            state_root = os.path.join(session.root, "state")
            folders = {name: os.path.join(state_root, name) for name in STATE_FOLDERS}
            for folder in folders.values():
                os.makedirs(folder, mode=0o700)
            app_folder_before = everything_under(session.app_dir)

            session.start_viewer(extra_env=folders)
            window = session.wait_for_window()
            session.listener.wait_for("loaded")
            session.click(window, 80, 40)
            session.listener.wait_for("second")
            session.viewer.send_signal(end)
            self.assertEqual(session.wait_for_exit(), 0, session.viewer_output())
            session.wait_for_no_leftovers()

            written = {}
            for name, folder in folders.items():
                for path, what in everything_under(folder).items():
                    written[os.path.join(name, path)] = what
            # The sandbox's folders and dconf's flag in the runtime folder were made by the
            # viewer (the folder was empty), so they are gone too.
            self.assertEqual(written, {})
            self.assertEqual(everything_under(session.app_dir), app_folder_before)
            self.assertEqual(everything_under(session.cwd), {})
            # What the page says on its console is not the program's output.
            self.assertNotIn(CONSOLE_MARKER, session.viewer_output())


    def test_what_a_killed_run_left_goes_with_a_later_run_and_nothing_else(self):
        with Session(window_manager=False) as session:
            state_root = os.path.join(session.root, "state")
            folders = {name: os.path.join(state_root, name) for name in STATE_FOLDERS}
            for folder in folders.values():
                os.makedirs(folder, mode=0o700)
            runtime = folders["XDG_RUNTIME_DIR"]
            notes = os.path.join(runtime, ".flatpak")
            # Notes of other programs: one alive (this test), one of another kind, one ended that
            # was never a viewer.
            ended = subprocess.Popen(["true"])
            ended.wait()
            others = ["webkit-%d-1" % os.getpid(), "org.example.Other-3", "webkit-%d-2" % ended.pid]
            for name in others:
                os.makedirs(os.path.join(notes, name))
                with open(os.path.join(notes, name, "bwrapinfo.json"), "w") as f:
                    f.write("{}")
            theirs = {os.path.join("XDG_RUNTIME_DIR", ".flatpak", name, "bwrapinfo.json"): "2 bytes"
                      for name in others}

            def start():
                loaded = len(session.listener.reports("loaded"))
                viewer = session.start_viewer(extra_env=folders)
                wait_until(lambda: len(session.listener.reports("loaded")) > loaded,
                           START_TIMEOUT, "the page of viewer %d" % viewer.pid)
                wait_until(lambda: notes_of(viewer), START_TIMEOUT,
                           "the sandbox's notes of viewer %d" % viewer.pid)
                return viewer

            def notes_of(viewer):
                return [n for n in os.listdir(notes) if n.startswith("webkit-%d-" % viewer.pid)]

            def end(viewer):
                viewer.send_signal(signal.SIGTERM)
                self.assertEqual(viewer.wait(START_TIMEOUT), 0, session.viewer_output())

            alive, killed = start(), start()
            killed.send_signal(signal.SIGKILL)
            killed.wait(START_TIMEOUT)
            self.assertTrue(notes_of(killed))
            later = start()
            # The killed run's notes are gone; the live runs' and the other programs' stay.
            self.assertEqual(notes_of(killed), [])
            self.assertTrue(notes_of(alive))
            for name in others:
                self.assertTrue(os.path.exists(os.path.join(notes, name, "bwrapinfo.json")))
            end(later)
            end(alive)
            session.wait_for_no_leftovers()
            # What every run uses and the killed one made waited for a run with no other alive.
            end(start())
            session.wait_for_no_leftovers()
            written = {}
            for name, folder in folders.items():
                for path, what in everything_under(folder).items():
                    written[os.path.join(name, path)] = what
            written = {path: what for path, what in written.items()
                       if what != "folder" or not any(t.startswith(path + os.sep) for t in theirs)}
            self.assertEqual(written, theirs)

    def test_a_save_without_a_runtime_folder_leaves_only_the_saved_file(self):
        # No XDG folder is set, so everything falls back into HOME (the runtime folder into
        # ~/.cache); a file saved through the dialog is the one thing that may stay.
        with Session(window_manager=False) as session:
            help_dir = os.path.join(session.app_dir, "Help")
            with open(os.path.join(help_dir, "Help.html"), "w", encoding="utf-8") as f:
                f.write(SAVING_PAGE % {"port": session.listener.port})
            with open(os.path.join(help_dir, "sample.tar.gz"), "wb") as f:
                f.write(b"\x1f\x8b" + bytes(range(256)) * 16)
            session.start_viewer(extra_env={"XDG_RUNTIME_DIR": None})
            window = session.wait_for_window()
            session.listener.wait_for("loaded")
            session.click(window, 80, 40)
            dialog = wait_until(lambda: session.windows("Save File"), START_TIMEOUT,
                                "the save dialog")[0]
            session.wait_for_focus(dialog)
            session.key("Return")

            def saved():
                return [path for path in everything_under(session.home)
                        if os.path.basename(path) == "sample.tar.gz"]
            wait_until(saved, START_TIMEOUT, "the file to be saved")
            session.viewer.send_signal(signal.SIGTERM)
            self.assertEqual(session.wait_for_exit(), 0, session.viewer_output())
            session.wait_for_no_leftovers()
            # Not the viewer's: the session's accessibility bus (its launcher, a service of the
            # session bus, keeps its socket there), and GStreamer's registry of the installed
            # plugins, which every GStreamer program of the reader shares.
            others = [os.path.join(".cache", "at-spi"), os.path.join(".cache", "gstreamer-1.0")]
            kept = [path for path in saved()
                    + [p for p in everything_under(session.home) if p.startswith(tuple(others))]]
            folders = set()
            for path in kept:
                while os.path.dirname(path):
                    path = os.path.dirname(path)
                    folders.add(path)
            self.assertEqual({path: what for path, what in everything_under(session.home).items()
                              if path not in kept and path not in folders}, {})


class PageProcessTest(unittest.TestCase):
    """The browser's page process dies under the manual: the viewer stays and shows it again."""

    def test_killed_page_process_brings_the_page_back_once(self):
        with Session(window_manager=False) as session:
            session.start_viewer()
            window = session.wait_for_window()
            session.listener.wait_for("loaded")
            for death in (1, 2):
                killed = wait_until(lambda: web_processes(session.viewer.pid), 10,
                                    "the viewer's web process")
                for pid in killed:
                    os.kill(pid, signal.SIGKILL)
                # Each death is followed by one reload, in a new process; a later death, after
                # the page has loaded again, by another.
                wait_until(lambda: len(session.listener.reports("loaded")) > death, 30,
                           "the page to load again after death %d" % death)
                session.assert_viewer_running()
                eventually(lambda: self.assertEqual(session.windows_of_type("NORMAL"), [window]))
                self.assertFalse(set(killed) & set(web_processes(session.viewer.pid)))
            session.wait_for_focus(window)
            session.key("Escape")
            self.assertEqual(session.wait_for_exit(), 0, session.viewer_output())
            session.wait_for_no_leftovers()
            self.assertEqual(len(session.listener.reports("loaded")), 3)

    def test_a_page_whose_process_dies_again_while_it_reloads_is_left_alone(self):
        # A picture from a listener that never answers keeps the page loading for good.
        with socket.socket() as hanging, Session(window_manager=False) as session:
            hanging.bind(("127.0.0.1", 0))
            hanging.listen(8)
            with open(os.path.join(session.app_dir, "Help", "Help.html"), "w") as f:
                f.write(NEVER_LOADED_PAGE % {"port": session.listener.port,
                                             "hanging": hanging.getsockname()[1]})
            session.start_viewer()
            window = session.wait_for_window()
            for started in (1, 2):
                wait_until(lambda: len(session.listener.reports("started")) >= started, 30,
                           "the page to start loading (%d)" % started)
                for pid in wait_until(lambda: web_processes(session.viewer.pid), 10,
                                      "the viewer's web process"):
                    os.kill(pid, signal.SIGKILL)
            # The second death came before the reload had loaded: no third start.
            self.assertTrue(session.stays_running(3), session.viewer_output())
            self.assertEqual(len(session.listener.reports("started")), 2)
            session.wait_for_focus(window)
            session.key("Escape")
            self.assertEqual(session.wait_for_exit(), 0, session.viewer_output())


def in_sandbox(pid):
    """Whether a process runs below bubblewrap."""
    while pid > 1:
        try:
            with open("/proc/%d/stat" % pid) as f:
                head, tail = f.read().rsplit(")", 1)
        except OSError:
            return False
        if head.split("(", 1)[1] == "bwrap":
            return True
        pid = int(tail.split()[1])
    return False


SANDBOX_NOTICE = "manual-viewer: the browser runs without its sandbox: "


class SandboxTest(unittest.TestCase):
    """The page runs in WebKit's sandbox; folders the sandbox cannot use cost it, not the viewer."""

    def test_folders_the_sandbox_cannot_use_leave_the_manual_shown_without_it(self):
        # (HOME=/proc leaves the runtime folder, which falls back to HOME/.cache, unmakeable.)
        for env, folder in (({}, None),
                            ({"HOME": "/dev/null/home"}, "the home folder /dev/null/home"),
                            ({"XDG_RUNTIME_DIR": "/dev/null/run"},
                             "the runtime folder /dev/null/run"),
                            ({"XDG_CACHE_HOME": "/dev/null/cache"},
                             "the cache folder /dev/null/cache"),
                            ({"HOME": "/proc"}, "the runtime folder /proc/.cache")):
            with self.subTest(env=env), Session(window_manager=False) as session:
                session.start_viewer(extra_env=env)
                session.wait_for_window()
                session.listener.wait_for("loaded")
                page = wait_until(lambda: web_processes(session.viewer.pid), 10,
                                  "the viewer's web process")[0]
                sandboxed = in_sandbox(page)
                session.viewer.send_signal(signal.SIGTERM)
                self.assertEqual(session.wait_for_exit(), 0, session.viewer_output())
                notices = [line for line in session.viewer_output().splitlines()
                           if line.startswith(SANDBOX_NOTICE)]
                if folder is None:
                    self.assertEqual(notices, [])
                    self.assertTrue(sandboxed)
                else:
                    # One line, naming the folder; the page ran outside bubblewrap.
                    self.assertEqual(len(notices), 1, session.viewer_output())
                    self.assertIn(folder, notices[0])
                    self.assertFalse(sandboxed)


class SessionBusTest(unittest.TestCase):
    """Without a session bus the viewer starts at once and launches none."""

    def test_no_session_bus_is_launched_or_waited_for(self):
        with Session(window_manager=False) as session:
            # A dbus-launch of our own, first on the path, notes each attempt to autolaunch a
            # bus: every attempt would start a dbus-daemon, and without a home to note its
            # address in, wait three seconds for nothing.
            tools = os.path.join(session.root, "tools")
            os.makedirs(tools)
            attempts = os.path.join(session.root, "autolaunch attempts")
            with open(os.path.join(tools, "dbus-launch"), "w") as f:
                f.write('#!/bin/sh\necho "$@" >> "%s"\nexit 1\n' % attempts)
            os.chmod(os.path.join(tools, "dbus-launch"), 0o755)
            session.start_viewer(extra_env={
                "DBUS_SESSION_BUS_ADDRESS": None,
                "HOME": os.path.join(session.root, "no such home"),
                "PATH": tools + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin")})
            window = session.wait_for_window()
            session.listener.wait_for("loaded")
            session.wait_for_focus(window)
            session.key("Escape")
            self.assertEqual(session.wait_for_exit(), 0, session.viewer_output())
            self.assertFalse(os.path.exists(attempts), "a session bus was autolaunched")
            session.wait_for_no_leftovers()


class HelperProcessesTest(unittest.TestCase):
    """The browser's processes end with the viewer, also under a page in an endless loop."""

    def test_no_helper_outlives_the_viewer(self):
        for page, end in (("plain", "Escape"), ("plain", "SIGTERM"), ("endless loop", "Escape"),
                          ("endless loop", "SIGTERM")):
            with self.subTest(page=page, end=end), Session(window_manager=False) as session:
                if page == "endless loop":
                    with open(os.path.join(session.app_dir, "Help", "Help.html"), "w") as f:
                        f.write(ENDLESS_LOOP_PAGE % {"port": session.listener.port})
                session.start_viewer()
                window = session.wait_for_window()
                session.listener.wait_for("loaded")
                if page == "endless loop":
                    # The page's process is busy for good: its CPU time keeps growing.
                    process = wait_until(lambda: web_processes(session.viewer.pid), 10,
                                         "the viewer's web process")[0]
                    start = cpu_seconds(process)
                    wait_until(lambda: cpu_seconds(process) > start + 0.5, 30,
                               "the page's endless loop to run")
                if end == "Escape":
                    session.wait_for_focus(window)
                    session.key("Escape")
                else:
                    session.viewer.send_signal(signal.SIGTERM)
                self.assertEqual(session.wait_for_exit(), 0, session.viewer_output())
                # The viewer kills every helper as it ends and waits for none: what is left of
                # their end is the kernel's, a matter of milliseconds. A page in an endless loop
                # would keep its process running for good unless killed.
                session.wait_for_no_leftovers(timeout=5)


def cpu_seconds(pid):
    """User and system time a process has used so far (0 once it is gone)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return 0
    # After the command: state is field 3 of stat(5); utime and stime are fields 14 and 15.
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


# Reports its load, then runs a script that never ends.
ENDLESS_LOOP_PAGE = """<!DOCTYPE html>
<html><head><title>Busy</title><script>
window.addEventListener("load", function () {
  new Image().src = "http://127.0.0.1:%(port)d/loaded";
  setTimeout(function () { for (;;) {} }, 300);
});
</script></head><body>Busy</body></html>
"""


NEVER_LOADED_PAGE = """<!DOCTYPE html>
<html><head><title>Never loaded</title>
<script>new Image().src = "http://127.0.0.1:%(port)d/started?t=" + Date.now();</script>
</head><body><img src="http://127.0.0.1:%(hanging)d/never.png"></body></html>
"""


class LongPathTest(unittest.TestCase):
    """An executable whose path is longer than the system tells (4,096 bytes) says so."""

    def test_unreadable_program_location_is_told_as_such(self):
        with Session() as session:
            # Made a folder at a time through descriptors: no call takes a path that long.
            fd = os.open(session.app_dir, os.O_DIRECTORY)
            try:
                depth = 0
                while depth < 4200:
                    name = "f\u00fcr " + "d" * 200
                    os.mkdir(name, dir_fd=fd)
                    inner = os.open(name, os.O_DIRECTORY, dir_fd=fd)
                    os.close(fd)
                    fd = inner
                    depth += len(name.encode()) + 1
                with open(session.executable, "rb") as source, open(
                        "manual-viewer", "wb", opener=lambda n, f: os.open(n, f, 0o755, dir_fd=fd)
                ) as target:
                    target.write(source.read())
                os.mkdir("Help", dir_fd=fd)
                with open("Help/Help.html", "w", opener=lambda n, f: os.open(n, f, dir_fd=fd)) as f:
                    f.write("<title>Deep</title><p>Deep</p>")
                session.viewers.append(subprocess.Popen(
                    ["./manual-viewer"], env=session.env(), stdin=subprocess.DEVNULL,
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                    preexec_fn=lambda: os.fchdir(fd), start_new_session=True))
            finally:
                os.close(fd)
            box = session.wait_for_window("_NET_WM_WINDOW_TYPE_DIALOG")
            session.wait_for_focus(box)
            session.key("ctrl+c")
            text = wait_until(session.clipboard, 10, "the box's text on the clipboard")
            self.assertIn("The program's own location could not be read, so its manual cannot "
                          "be found.", text)
            session.key("Return")
            session.viewer.send_signal(signal.SIGTERM)
            self.assertEqual(session.wait_for_exit(), 0)


if __name__ == "__main__":
    unittest.main()
