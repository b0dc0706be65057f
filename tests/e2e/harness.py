"""Runs the built viewer the way a reader meets it, on a private X server, and watches it.

Each Session owns one Xvfb (its display number picked by the server itself through -displayfd,
so sessions can run side by side), a session bus, optionally a window manager, a loopback HTTP
listener that the test manual's pages report to, and a copy of the executable in a folder whose
name holds blanks and non-Latin letters. Everything is polled against deadlines; nothing here
sleeps a fixed time and calls that a result.
"""

import http.server
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import threading
import time
import urllib.parse
import zlib

EXECUTABLE = os.environ.get("MV_EXECUTABLE", "")
SCREEN_WIDTH, SCREEN_HEIGHT = 1280, 1024
CAPTION = "User's Manual"

# Generous: WebKit's first start on a loaded two-core machine takes a few seconds.
START_TIMEOUT = 30.0
EXIT_TIMEOUT = 15.0

# The manual page the tests install. It tells the listener when it has loaded (with the size the
# browser gives it), when it is resized, and which keys and clicks reach it.
HELP_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Test manual</title>
<style>html, body { margin: 0; height: 100%%; }</style>
<script>
var sequence = 0;
function report(what, query) {
  new Image().src = "http://127.0.0.1:%(port)d/" + what + "?n=" + (++sequence) + "&" + query;
}
function size() { return "w=" + window.innerWidth + "&h=" + window.innerHeight; }
window.addEventListener("load", function () { report("loaded", size()); });
window.addEventListener("resize", function () { report("resized", size()); });
document.addEventListener("keydown", function (e) { report("key", "key=" + e.key); });
document.addEventListener("mousedown", function () { report("clicked", ""); });
</script></head>
<body><a id="next" href="Seite%%20zwei%%20%%C3%%BC.html"
  style="position: fixed; left: 0; top: 0; width: 160px; height: 80px">Next page</a>
<h1 style="margin-top: 100px">Test manual</h1><p>Für Leser: ü, ä, ö.</p></body></html>
"""

# A second page beside the first, reached by its link, with a picture beside it: what the
# browser must be allowed to read from the manual's folder.
SECOND_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Second page</title></head><body>
<img src="bild%%20%%C3%%BC.png" onload="new Image().src =
  'http://127.0.0.1:%(port)d/picture?w=' + this.naturalWidth + '&h=' + this.naturalHeight">
<script>new Image().src = "http://127.0.0.1:%(port)d/second";</script>
</body></html>
"""
SECOND_PAGE_FILE = "Seite zwei ü.html"
PICTURE_FILE = "bild ü.png"


def png(width, height):
    """A small opaque PNG, made with the standard library alone."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    rows = b"".join(b"\x00" + b"\x40\x58\x8e" * width for _ in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows))
            + chunk(b"IEND", b""))


def wait_until(predicate, timeout, what):
    """Polls predicate until it returns something truthy; fails with `what` after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        result = predicate()
        if result:
            return result
        if time.monotonic() > deadline:
            raise AssertionError("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(0.05)


class PageListener:
    """A loopback HTTP server that records every request the manual page makes."""

    def __init__(self):
        self._requests = []
        self._lock = threading.Lock()
        listener = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                url = urllib.parse.urlsplit(self.path)
                query = dict(urllib.parse.parse_qsl(url.query))
                with listener._lock:
                    listener._requests.append((url.path.lstrip("/"), query))
                self.send_response(204)
                self.end_headers()

            def log_message(self, *args):
                pass

        self._server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self._server.server_address[1]
        self._thread = threading.Thread(target=self._server.serve_forever, daemon=True)
        self._thread.start()

    def close(self):
        self._server.shutdown()
        self._server.server_close()

    def reports(self, what):
        with self._lock:
            return [query for path, query in self._requests if path == what]

    def wait_for(self, what, timeout=START_TIMEOUT, where=lambda query: True):
        return wait_until(lambda: [q for q in self.reports(what) if where(q)], timeout,
                          "the page to report %r" % what)[-1]


def _read_line(stream, timeout, what):
    deadline = time.monotonic() + timeout
    data = b""
    while not data.endswith(b"\n"):
        remaining = deadline - time.monotonic()
        if remaining <= 0 or not select.select([stream], [], [], remaining)[0]:
            raise AssertionError("timed out waiting for " + what)
        chunk = os.read(stream.fileno() if hasattr(stream, "fileno") else stream, 1)
        if not chunk:
            raise AssertionError(what + ": the process ended")
        data += chunk
    return data.decode().strip()


class Session:
    """One private desktop with the viewer on it. Use as a context manager."""

    def __init__(self, window_manager=True, help_page=True, app_folder=("Mänual dir ü",)):
        self._window_manager = window_manager
        self._help_page = help_page
        self._app_folder = app_folder
        self._processes = []  # stopped in reverse order on exit
        self.viewers = []  # every viewer started; the last one is `viewer`
        self._logs = []
        self.x_server = None

    # --- set-up -------------------------------------------------------------------------------

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _start(self):
        if not EXECUTABLE or not os.path.isfile(EXECUTABLE):
            raise AssertionError("MV_EXECUTABLE does not name the built viewer: %r" % EXECUTABLE)
        self.root = tempfile.mkdtemp(prefix="mv-e2e-")
        self.app_dir = os.path.join(self.root, *self._app_folder)
        self.home = os.path.join(self.root, "home")
        self.cwd = os.path.join(self.root, "cwd")
        for folder in (self.app_dir, self.home, self.cwd):
            os.makedirs(folder)
        self.executable = os.path.join(self.app_dir, "manual-viewer")
        shutil.copy2(EXECUTABLE, self.executable)

        self.listener = PageListener()
        if self._help_page:
            os.makedirs(os.path.join(self.app_dir, "Help"))
            with open(os.path.join(self.app_dir, "Help", "Help.html"), "w", encoding="utf-8") as f:
                f.write(HELP_PAGE % {"port": self.listener.port})
            with open(os.path.join(self.app_dir, "Help", SECOND_PAGE_FILE), "w",
                      encoding="utf-8") as f:
                f.write(SECOND_PAGE % {"port": self.listener.port})
            with open(os.path.join(self.app_dir, "Help", PICTURE_FILE), "wb") as f:
                f.write(png(24, 16))

        self._start_x_server()
        self._start_session_bus()
        if self._window_manager:
            self._start_window_manager()

    def _base_env(self):
        env = {key: value for key, value in os.environ.items()
               if not key.startswith(("DBUS_", "XDG_", "WAYLAND_", "GDK_", "GTK_"))}
        env.update({"DISPLAY": self.display, "HOME": self.home, "LC_ALL": "C.UTF-8"})
        env.pop("XAUTHORITY", None)
        return env

    def _start_x_server(self):
        read_end, write_end = os.pipe()
        self.x_server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             "%dx%dx24" % (SCREEN_WIDTH, SCREEN_HEIGHT), "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        self._processes.append(self.x_server)
        try:
            self.display = ":" + _read_line(read_end, START_TIMEOUT, "Xvfb's display number")
        finally:
            os.close(read_end)

    def _start_session_bus(self):
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               env=self._base_env())
        self._processes.append(bus)
        self.bus_address = _read_line(bus.stdout, START_TIMEOUT, "the session bus address")

    def env(self):
        env = self._base_env()
        env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_address
        return env

    def _start_window_manager(self):
        wm_home = os.path.join(self.root, "wm-home")
        os.makedirs(wm_home)
        env = self.env()
        env["HOME"] = wm_home
        wm = subprocess.Popen(["xfwm4", "--compositor=off", "--sm-client-disable"], env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self._processes.append(wm)
        wait_until(lambda: "window id" in self.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK"),
                   START_TIMEOUT, "the window manager to announce itself")
        # It announces itself before it manages windows; a probe window that gets framed and
        # focused shows that it is really at work.
        probe = subprocess.Popen(["xmessage", "-title", "mv-e2e-probe", "probe"], env=env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        state = {}
        try:
            def probe_managed():
                windows = self.windows("mv-e2e-probe")
                state.update(windows=windows, frame=windows and self.frame_extents(windows[0]),
                             focus=self.focused_window())
                return windows and state["frame"] != (0, 0, 0, 0)
            wait_until(probe_managed, START_TIMEOUT, "the window manager to manage a window")
        except AssertionError as e:
            raise AssertionError("%s (%r)" % (e, state)) from None
        finally:
            probe.terminate()
            probe.wait()
        wait_until(lambda: not self.windows("mv-e2e-probe"), START_TIMEOUT, "the probe to go")

    @property
    def viewer(self):
        return self.viewers[-1] if self.viewers else None

    def start_viewer(self, *args, extra_env=None):
        self.viewer_log = open(os.path.join(self.root, "viewer%d.log" % len(self.viewers)), "w+b")
        self._logs.append(self.viewer_log)
        env = self.env()
        env.update(extra_env or {})
        # Its own session, so that the WebKit processes it spawns can be found afterwards.
        self.viewers.append(subprocess.Popen(
            [self.executable, *args], cwd=self.cwd, env=env, stdin=subprocess.DEVNULL,
            stdout=self.viewer_log, stderr=subprocess.STDOUT, start_new_session=True))
        return self.viewer

    # --- tear-down ----------------------------------------------------------------------------

    def __exit__(self, *exc):
        for viewer in self.viewers:
            if viewer.poll() is None:
                viewer.kill()
                viewer.wait()
        for pid in self.leftover_processes():
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        for process in reversed(self._processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        if hasattr(self, "listener"):
            self.listener.close()
        for log in self._logs:
            log.close()
        if hasattr(self, "root"):
            shutil.rmtree(self.root, ignore_errors=True)
        return False

    # --- looking at the desktop ---------------------------------------------------------------

    def x(self, *command, check=False):
        """Runs an X client against this display and returns its output ('' on failure)."""
        result = subprocess.run(command, env=self.env(), capture_output=True, text=True,
                                timeout=20)
        if check and result.returncode != 0:
            raise AssertionError("%s failed: %s" % (" ".join(command), result.stderr))
        return result.stdout if result.returncode == 0 else ""

    def windows(self, name=CAPTION):
        """Mapped windows whose title is exactly `name`."""
        found = self.x("xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(name))
        return [int(w) for w in found.split()]

    def window_type(self, window):
        return self.x("xprop", "-id", str(window), "_NET_WM_WINDOW_TYPE").split("=")[-1].strip()

    def windows_of_type(self, kind, name=CAPTION):
        return [w for w in self.windows(name) if self.window_type(w).endswith(kind)]

    def wait_for_window(self, kind="_NET_WM_WINDOW_TYPE_NORMAL", timeout=START_TIMEOUT):
        def found():
            self.assert_viewer_running()
            windows = self.windows_of_type(kind)
            return windows[0] if windows else None
        return wait_until(found, timeout, "a %s window titled %r" % (kind, CAPTION))

    def geometry(self, window):
        """Client area of a window: left, top (desktop coordinates), width, height."""
        info = self.x("xwininfo", "-id", str(window))
        def field(label):
            return int(re.search(label + r":\s+(-?\d+)", info).group(1))
        return (field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                field("Height"))

    def frame_extents(self, window):
        """left, right, top, bottom, as the window manager reports them; zeros without one."""
        text = self.x("xprop", "-id", str(window), "_NET_FRAME_EXTENTS")
        numbers = re.findall(r"\d+", text.split("=")[-1]) if "=" in text else []
        return tuple(int(n) for n in numbers) if len(numbers) == 4 else (0, 0, 0, 0)

    def focused_window(self):
        text = self.x("xdotool", "getwindowfocus")
        return int(text) if text.strip() else None

    def wait_for_focus(self, window):
        """Waits until `window` has the X keyboard focus, handing it over as a reader would."""
        def focused():
            return self.focused_window() == window
        if self._window_manager:
            # A window manager focuses a new window by itself; should it hold back (focus
            # stealing prevention), activate the window, as a click on it would.
            try:
                wait_until(focused, 5, "the window manager to focus the window")
                return
            except AssertionError:
                self.x("xdotool", "windowactivate", "--sync", str(window))
        else:
            # Without a window manager nobody hands out the focus; do what one would.
            self.x("xdotool", "windowfocus", "--sync", str(window), check=True)
        wait_until(focused, START_TIMEOUT, "window 0x%x to get the keyboard focus" % window)

    def key(self, *keys):
        """Types keys through XTEST, as a keyboard would, to whatever window has the focus."""
        self.x("xdotool", "key", "--clearmodifiers", *keys, check=True)

    def click(self, window, x, y):
        self.x("xdotool", "mousemove", "--window", str(window), str(x), str(y), "click", "1",
               check=True)

    def clipboard(self):
        return self.x("xclip", "-o", "-selection", "clipboard")

    # --- the viewer's process -----------------------------------------------------------------

    def viewer_output(self):
        self.viewer_log.flush()
        self.viewer_log.seek(0)
        return self.viewer_log.read().decode(errors="replace")

    def assert_viewer_running(self):
        if self.viewer.poll() is not None:
            raise AssertionError("the viewer ended early with %s; its output:\n%s"
                                 % (self.viewer.returncode, self.viewer_output()))

    def wait_for_exit(self, timeout=EXIT_TIMEOUT):
        try:
            return self.viewer.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError("the viewer is still running %.0f s later" % timeout) from None

    def stays_running(self, duration):
        """True when the viewer is still running after `duration` seconds (an absence check)."""
        try:
            self.viewer.wait(duration)
            return False
        except subprocess.TimeoutExpired:
            return True

    def leftover_processes(self):
        """Processes still alive in the viewers' sessions: WebKit helpers left behind."""
        sessions = {viewer.pid for viewer in self.viewers}
        found = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % entry) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
            except OSError:
                continue
            # After the command: state, ppid, pgrp, session.
            if int(fields[3]) in sessions and fields[0] != "Z":
                found.append(int(entry))
        return found

    def wait_for_no_leftovers(self, timeout=EXIT_TIMEOUT):
        wait_until(lambda: not self.leftover_processes(), timeout,
                   "the viewer's helper processes to end")

    def kill_x_server(self):
        self.x_server.terminate()
        self.x_server.wait(EXIT_TIMEOUT)
