"""Runs the built viewer the way a reader meets it, on a private display server, and watches it.

Each Session owns one display server, a session bus, a loopback HTTP listener that the test
manual's pages report to, and a copy of the executable in a folder whose name holds blanks and
non-Latin letters. The display server is an Xvfb (its display number picked by the server itself
through -displayfd, so sessions can run side by side), optionally with a window manager, or, with
MV_DISPLAY_SERVER=wayland, a headless sway, which is its own window manager. Everything is polled
against deadlines; nothing here sleeps a fixed time and calls that a result.
"""

import glob
import http.server
import json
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
import unittest
import urllib.parse
import zlib

# The viewer as built. The program built with it that lets pages load loopback resources
# (app/CMakeLists.txt) is what the sessions run by default: the test manual's pages report to a
# listener on loopback, which the default build's pages cannot reach.
BUILT_EXECUTABLE = os.environ.get("MV_EXECUTABLE", "")
_WEB_RESOURCES = os.path.join(os.path.dirname(BUILT_EXECUTABLE), "manual-viewer-web-resources")
EXECUTABLE = _WEB_RESOURCES if os.path.isfile(_WEB_RESOURCES) else BUILT_EXECUTABLE
# "x11" or "wayland": the display server every Session of this run starts.
DISPLAY_SERVER = os.environ.get("MV_DISPLAY_SERVER", "x11")
SCREEN_WIDTH, SCREEN_HEIGHT = 1280, 1024
CAPTION = "User's Manual"
# A block the test manual's start page keeps in its bottom right corner, to find on screenshots.
CORNER_COLOUR = (28, 160, 96)

# Generous: WebKit's first start on a loaded two-core machine takes a few seconds.
START_TIMEOUT = 30.0
EXIT_TIMEOUT = 15.0

# The beacon the test pages report to the session's PageListener with, for a page's script (a
# %-template: it holds %(port)d). report("what", "a=1&b=2") or report("what", {a: 1, b: "text"})
# asks for /what?n=N&a=1&b=2, where N counts the page's reports, so that no two are the same URL
# (a repeated one may come from the browser's cache and never reach the listener); the values of
# an object's fields are encoded and cut to 500 characters.
REPORT_SCRIPT = """
var reportSequence = 0;
function report(what, fields) {
  var query = typeof fields === "string" ? fields : Object.keys(fields || {}).map(function (k) {
    return k + "=" + encodeURIComponent(String(fields[k]).slice(0, 500));
  }).join("&");
  new Image().src = "http://127.0.0.1:%(port)d/" + what + "?n=" + (++reportSequence) +
      (query ? "&" + query : "");
}
"""

# The manual page the tests install. It tells the listener when it has loaded (with the size the
# browser gives it), when it is resized, and which keys and clicks reach it.
HELP_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Test manual</title>
<style>html, body { margin: 0; height: 100%%; }</style>
<script>
""" + REPORT_SCRIPT + """
function size() { return "w=" + window.innerWidth + "&h=" + window.innerHeight; }
window.addEventListener("load", function () { report("loaded", size()); });
window.addEventListener("resize", function () { report("resized", size()); });
document.addEventListener("keydown", function (e) { report("key", "key=" + e.key); });
document.addEventListener("mousedown", function () { report("clicked", ""); });
</script></head>
<body><div style="position: fixed; right: 0; bottom: 0; width: 120px; height: 90px;
  background: rgb%(corner)s"></div>
<a id="next" href="Seite%%20zwei%%20%%C3%%BC.html"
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


def eventually(check, timeout=START_TIMEOUT):
    """Runs `check` (a function making assertions about something that settles in its own time)
    until it passes, and returns what it returns; after `timeout` its last failure stands. For
    every assertion about the desktop's or the viewer's state, which a busy machine delays."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            return check()
        except AssertionError:
            if time.monotonic() > deadline:
                raise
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

    def latest(self, what):
        """The last `what` report one page made. Each report is a request of its own, and those
        may reach the listener out of order, so it is the one the page numbered highest (the
        numbers start again on every page)."""
        return max(self.reports(what), key=lambda query: int(query["n"]))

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


def x11_only(reason):
    """Marks a test that needs what only X11 offers other clients (its reason says what)."""
    return unittest.skipIf(DISPLAY_SERVER != "x11", "X11 only: " + reason)


def _parse_ppm(data):
    """width, height and rows of (r, g, b) tuples from a binary PPM (P6, 8 bits)."""
    fields = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    width, height = int(fields.group(1)), int(fields.group(2))
    pixels = data[fields.end():]
    return width, height, [[tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3])
                            for x in range(width)] for y in range(height)]


class Session:
    """One private desktop with the viewer on it. Use as a context manager.

    On Wayland there is always a window manager (the compositor), and `window_manager` is moot.
    """

    def __init__(self, window_manager=True, help_page=True, app_folder=("Mänual dir ü",),
                 screen=(SCREEN_WIDTH, SCREEN_HEIGHT), display_server=None, scale=1,
                 executable=None):
        # "weston" is a second, plainer Wayland compositor: one that leaves the window's title bar
        # to the program, as GNOME does. It shows other clients nothing of its windows, so only
        # what the page reports and the viewer's exit can be watched there.
        self.display_server = display_server or DISPLAY_SERVER
        self.weston = self.display_server == "weston"
        self.wayland = self.display_server in ("wayland", "weston")
        self._window_manager = window_manager or self.wayland
        self.screen = screen
        self.scale = scale  # of sway's output (device pixels per GDK pixel); X11 ignores it
        self._help_page = help_page
        self._app_folder = app_folder
        self._built_executable = executable or EXECUTABLE  # copied into the app folder
        self._processes = []  # stopped in reverse order on exit
        self.viewers = []  # every viewer started; the last one is `viewer`
        self._logs = []
        self.x_server = None
        self.compositor = None

    # --- set-up -------------------------------------------------------------------------------

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def _start(self):
        if not self._built_executable or not os.path.isfile(self._built_executable):
            raise AssertionError("MV_EXECUTABLE does not name the built viewer: %r"
                                 % self._built_executable)
        self.root = tempfile.mkdtemp(prefix="mv-e2e-")
        self.app_dir = os.path.join(self.root, *self._app_folder)
        self.home = os.path.join(self.root, "home")
        self.cwd = os.path.join(self.root, "cwd")
        for folder in (self.app_dir, self.home, self.cwd):
            os.makedirs(folder)
        self.executable = os.path.join(self.app_dir, "manual-viewer")
        shutil.copy2(self._built_executable, self.executable)

        self.listener = PageListener()
        if self._help_page:
            os.makedirs(os.path.join(self.app_dir, "Help"))
            with open(os.path.join(self.app_dir, "Help", "Help.html"), "w", encoding="utf-8") as f:
                f.write(HELP_PAGE % {"port": self.listener.port, "corner": str(CORNER_COLOUR)})
            with open(os.path.join(self.app_dir, "Help", SECOND_PAGE_FILE), "w",
                      encoding="utf-8") as f:
                f.write(SECOND_PAGE % {"port": self.listener.port})
            with open(os.path.join(self.app_dir, "Help", PICTURE_FILE), "wb") as f:
                f.write(png(24, 16))

        if self.weston:
            self._start_weston()
            self._start_session_bus()
            return
        if self.wayland:
            self._start_compositor()
            self._start_session_bus()
            return
        self._start_x_server()
        self._start_session_bus()
        if self._window_manager:
            self._start_window_manager()

    def _base_env(self):
        env = {key: value for key, value in os.environ.items()
               if not key.startswith(("DBUS_", "XDG_", "WAYLAND_", "GDK_", "GTK_", "SWAYSOCK"))}
        env.update({"HOME": self.home, "LC_ALL": "C.UTF-8"})
        env.pop("XAUTHORITY", None)
        env.pop("DISPLAY", None)
        if self.wayland:
            env.update({"WAYLAND_DISPLAY": self.wayland_display,
                        "XDG_RUNTIME_DIR": self.runtime_dir})
        else:
            env["DISPLAY"] = self.display
        return env

    def _start_x_server(self):
        read_end, write_end = os.pipe()
        self.x_server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             "%dx%dx24" % self.screen, "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        self._processes.append(self.x_server)
        try:
            self.display = ":" + _read_line(read_end, START_TIMEOUT, "Xvfb's display number")
        finally:
            os.close(read_end)

    def _start_compositor(self):
        self.runtime_dir = os.path.join(self.root, "runtime")
        os.makedirs(self.runtime_dir, mode=0o700)
        config = os.path.join(self.root, "sway.config")
        with open(config, "w") as f:
            f.write("xwayland disable\n"
                    "output HEADLESS-1 resolution %dx%d position 0 0 scale %d\n"
                    % (self.screen + (self.scale,)) +
                    # Windows keep the size they ask for, as on a desktop that floats them.
                    "for_window [title=\".*\"] floating enable\n"
                    # The desktops' close key, which the compositor turns into a close request.
                    "bindsym Mod1+F4 kill\n"
                    # A window asking to come to the front with a valid activation token gets
                    # the focus, as desktops with focus-stealing prevention give it.
                    "focus_on_window_activation focus\n")
        env = {key: value for key, value in os.environ.items()
               if not key.startswith(("DBUS_", "XDG_", "WAYLAND_", "GDK_", "GTK_", "SWAYSOCK",
                                      "DISPLAY"))}
        env.update({"HOME": self.home, "XDG_RUNTIME_DIR": self.runtime_dir,
                    "WLR_BACKENDS": "headless", "WLR_RENDERER": "pixman",
                    "WLR_LIBINPUT_NO_DEVICES": "1"})
        command = ["sway", "-c", config]
        if os.geteuid() == 0:
            # wlroots refuses to run as root; as root's child in a user namespace it runs, and
            # its sockets stay reachable from outside.
            command = ["unshare", "--user", "--map-user=1000", "--map-group=1000"] + command
        self.compositor_log = open(os.path.join(self.root, "sway.log"), "w+b")
        self._logs.append(self.compositor_log)
        self.compositor = subprocess.Popen(command, env=env, stdout=self.compositor_log,
                                           stderr=subprocess.STDOUT)
        self._processes.append(self.compositor)

        def sockets():
            if self.compositor.poll() is not None:
                self.compositor_log.seek(0)
                raise AssertionError("sway ended with %s:\n%s" % (
                    self.compositor.returncode, self.compositor_log.read().decode(errors="replace")))
            displays = [p for p in glob.glob(os.path.join(self.runtime_dir, "wayland-*"))
                        if not p.endswith(".lock")]
            ipc = glob.glob(os.path.join(self.runtime_dir, "sway-ipc.*.sock"))
            return displays and ipc and (os.path.basename(displays[0]), ipc[0])
        self.wayland_display, self.sway_socket = wait_until(sockets, START_TIMEOUT,
                                                            "sway's sockets")
        wait_until(lambda: self.sway("-t", "get_outputs"), START_TIMEOUT, "sway to answer")
        # A desktop has its keyboard from the start. Without one, the first virtual keyboard
        # would give the seat a keyboard only as its first key is sent, and the window, binding
        # the keyboard then, would miss that key. This one does nothing for a few weeks.
        keyboard = subprocess.Popen(["wtype", "-s", "2000000000"], env=self._base_env(),
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self._processes.append(keyboard)
        wait_until(lambda: [i for i in self.sway("-t", "get_inputs") or []
                            if i.get("type") == "keyboard"], START_TIMEOUT,
                   "the seat to have a keyboard")

    def _start_weston(self):
        self.runtime_dir = os.path.join(self.root, "runtime")
        os.makedirs(self.runtime_dir, mode=0o700)
        env = {key: value for key, value in os.environ.items()
               if not key.startswith(("DBUS_", "XDG_", "WAYLAND_", "GDK_", "GTK_", "DISPLAY"))}
        env.update({"HOME": self.home, "XDG_RUNTIME_DIR": self.runtime_dir})
        self.compositor = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--use-pixman", "--idle-time=0",
             "--width=%d" % self.screen[0], "--height=%d" % self.screen[1],
             "--socket=wayland-1"], env=env, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        self._processes.append(self.compositor)
        self.wayland_display = "wayland-1"
        wait_until(lambda: os.path.exists(os.path.join(self.runtime_dir, "wayland-1")),
                   START_TIMEOUT, "weston's socket")

    def sway(self, *arguments):
        """Asks sway over its IPC socket; its answer as JSON (None on failure)."""
        result = subprocess.run(["swaymsg", "-s", self.sway_socket, "-r", *arguments],
                                capture_output=True, text=True, timeout=20)
        try:
            return json.loads(result.stdout) if result.returncode == 0 else None
        except ValueError:
            return None

    def _views(self):
        """Every window sway shows, as the nodes of its tree."""
        found = []
        def walk(node):
            for child in node.get("nodes", []) + node.get("floating_nodes", []):
                if child.get("pid") is not None:
                    found.append(child)
                walk(child)
        walk(self.sway("-t", "get_tree") or {})
        return found

    def _view(self, window):
        views = [v for v in self._views() if v["id"] == window]
        if not views:
            raise AssertionError("window %d is gone" % window)
        return views[0]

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
        """Starts the viewer; extra_env adds to its environment, and a value of None removes the
        variable."""
        self.viewer_log = open(os.path.join(self.root, "viewer%d.log" % len(self.viewers)), "w+b")
        self._logs.append(self.viewer_log)
        env = self.env()
        env.update(extra_env or {})
        env = {key: value for key, value in env.items() if value is not None}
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
        if self.wayland:
            return [v["id"] for v in self._views() if v.get("name") == name and v.get("visible")]
        found = self.x("xdotool", "search", "--onlyvisible", "--name", "^%s$" % re.escape(name))
        return [int(w) for w in found.split()]

    def window_type(self, window):
        if self.wayland:
            # Wayland tells other clients nothing of a window's type. A message box is the low
            # one: a few lines of text and a button, under 300 pixels, where the main window
            # takes at least 600 even on the smallest screen the tests use.
            # A window gone since it was listed has no type, as xprop finds none on X11.
            views = [v for v in self._views() if v["id"] == window]
            return self._wayland_window_type(views[0]) if views else ""
        return self.x("xprop", "-id", str(window), "_NET_WM_WINDOW_TYPE").split("=")[-1].strip()

    def app_id(self, window):
        """The name desktops match a window by: its Wayland app id, its X11 WM_CLASS."""
        if self.wayland:
            return self._view(window).get("app_id")
        return re.findall(r'"([^"]*)"', self.x("xprop", "-id", str(window), "WM_CLASS"))

    @staticmethod
    def _wayland_window_type(view):
        low = view["window_rect"]["height"] < 300
        return "_NET_WM_WINDOW_TYPE_DIALOG" if low else "_NET_WM_WINDOW_TYPE_NORMAL"

    def windows_of_type(self, kind, name=CAPTION):
        if self.wayland:
            # From one look at the tree: a window may go between two.
            return [v["id"] for v in self._views() if v.get("name") == name and v.get("visible")
                    and self._wayland_window_type(v).endswith(kind)]
        return [w for w in self.windows(name) if self.window_type(w).endswith(kind)]

    def wait_for_window(self, kind="_NET_WM_WINDOW_TYPE_NORMAL", timeout=START_TIMEOUT):
        def found():
            self.assert_viewer_running()
            windows = self.windows_of_type(kind)
            return windows[0] if windows else None
        return wait_until(found, timeout, "a %s window titled %r" % (kind, CAPTION))

    def geometry(self, window):
        """Client area of a window: left, top (desktop coordinates), width, height."""
        if self.wayland:
            view = self._view(window)
            rect, inner = view["rect"], view["window_rect"]
            return (rect["x"] + inner["x"], rect["y"] + inner["y"], inner["width"],
                    inner["height"])
        info = self.x("xwininfo", "-id", str(window))
        def field(label):
            return int(re.search(label + r":\s+(-?\d+)", info).group(1))
        return (field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                field("Height"))

    def frame_extents(self, window):
        """left, right, top, bottom, as the window manager reports them; zeros without one."""
        if self.wayland:
            # What sway draws around the window: its borders and its title bar above them.
            view = self._view(window)
            rect, inner, title = view["rect"], view["window_rect"], view.get("deco_rect") or {}
            return (inner["x"], rect["width"] - inner["x"] - inner["width"],
                    inner["y"] + title.get("height", 0),
                    rect["height"] - inner["y"] - inner["height"])
        text = self.x("xprop", "-id", str(window), "_NET_FRAME_EXTENTS")
        numbers = re.findall(r"\d+", text.split("=")[-1]) if "=" in text else []
        return tuple(int(n) for n in numbers) if len(numbers) == 4 else (0, 0, 0, 0)

    def focused_window(self):
        if self.wayland:
            focused = [v["id"] for v in self._views() if v.get("focused")]
            return focused[0] if focused else None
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
                if self.wayland:
                    self.sway("[con_id=%d]" % window, "focus")
                else:
                    self.x("xdotool", "windowactivate", "--sync", str(window))
        else:
            # Without a window manager nobody hands out the focus; do what one would.
            self.x("xdotool", "windowfocus", "--sync", str(window), check=True)
        wait_until(focused, START_TIMEOUT, "window 0x%x to get the keyboard focus" % window)

    def key(self, *keys):
        """Types keys, as a keyboard would, to whatever window has the focus: through XTEST on
        X11, a virtual keyboard on Wayland. Keys are named as xdotool names them ("shift+Escape")."""
        if not self.wayland:
            self.x("xdotool", "key", "--clearmodifiers", *keys, check=True)
            return
        arguments = []
        for combination in keys:
            *modifiers, key = combination.split("+")
            modifiers = [{"super": "logo"}.get(m.lower(), m.lower()) for m in modifiers]
            arguments += [a for m in modifiers for a in ("-M", m)] + ["-k", key]
            arguments += [a for m in reversed(modifiers) for a in ("-m", m)]
        result = subprocess.run(["wtype", *arguments], env=self.env(), capture_output=True,
                                text=True, timeout=20)
        if result.returncode != 0:
            raise AssertionError("wtype %s failed: %s" % (" ".join(arguments), result.stderr))

    def screenshot(self, left, top, width, height):
        """The pixels of a part of the screen, as rows of (r, g, b)."""
        if self.wayland:
            command = ["grim", "-t", "ppm", "-g", "%d,%d %dx%d" % (left, top, width, height), "-"]
        else:
            command = ["import", "-window", "root", "-crop",
                       "%dx%d+%d+%d" % (width, height, left, top), "-depth", "8", "ppm:-"]
        result = subprocess.run(command, env=self.env(), capture_output=True, timeout=20)
        if result.returncode != 0:
            raise AssertionError("%s failed: %s" % (command[0], result.stderr.decode()))
        return _parse_ppm(result.stdout)[2]

    def wait_for_page_drawn(self, window, timeout=START_TIMEOUT):
        """Waits until the test manual's corner block shows in the window's bottom right corner:
        the page is drawn there, filling the window."""
        def drawn():
            left, top, width, height = self.geometry(window)
            # A patch of the block, clear of its edges and of scroll bars beside it.
            rows = self.screenshot(left + width - 60, top + height - 50, 24, 16)
            return all(max(abs(a - b) for a, b in zip(pixel, CORNER_COLOUR)) <= 2
                       for row in rows for pixel in row)
        wait_until(drawn, timeout, "the page's corner block on the screen")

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
        """Processes still alive in the viewers' sessions: helpers left behind."""
        sessions = {viewer.pid for viewer in self.viewers}
        found = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/stat" % entry) as f:
                    rest = f.read().rsplit(")", 1)[1]
                fields = rest.split()
            except (OSError, ValueError):
                continue
            # After the command: state, ppid, pgrp, session.
            if int(fields[3]) in sessions and fields[0] != "Z":
                found.append(int(entry))
        return found

    def wait_for_no_leftovers(self, timeout=EXIT_TIMEOUT):
        wait_until(lambda: not self.leftover_processes(), timeout,
                   "the viewer's helper processes to end")

    def end_display(self):
        """Ends the display server, as the end of a session does."""
        server = self.compositor if self.wayland else self.x_server
        server.terminate()
        server.wait(EXIT_TIMEOUT)
