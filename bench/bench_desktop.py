"""What the whole-program benchmarks share: the private desktop they run on (an X server and a
session bus), the manual start page they open, the candidates, the loopback listener the pages
report to, the rounds the candidates take turns in, and the process trees they measure.

Only the Python standard library and Debian's Xvfb, dbus-daemon and xdotool are used.
"""

import argparse
import ctypes
import os
import platform
import re
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import threading
import time
import urllib.parse
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
WIDTH, HEIGHT = 944, 692
LOAD_DEADLINE_S = 30.0
EXIT_DEADLINE_S = 10.0
PR_SET_CHILD_SUBREAPER = 36


# --------------------------------------------------------------------------------------------
# The manual start page


def png(width, height):
    """A true-colour PNG of a product-picture-like gradient with a framed panel, made with zlib."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # filter: none
        for x in range(width):
            inside = 40 <= x < width - 40 and 30 <= y < height - 30
            edge = inside and (x in (40, width - 41) or y in (30, height - 31))
            if edge:
                rows += b"\x20\x30\x50"
            elif inside:
                rows += bytes((230 - y * 60 // height, 235 - x * 40 // width, 245))
            else:
                rows += bytes((40 + x * 120 // width, 70 + y * 100 // height, 130))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b""))


STYLE = """\
body { font-family: "DejaVu Sans", sans-serif; margin: 0; color: #222; background: #fdfdfb; }
header { background: #2d4a6e; color: #fff; padding: 14px 28px; }
header h1 { margin: 0; font-size: 22px; font-weight: normal; }
nav { float: left; width: 190px; padding: 16px 20px; font-size: 13px; }
nav ul { list-style: none; padding: 0; margin: 0; }
nav li { margin: 0 0 8px; }
nav a { color: #2d4a6e; text-decoration: none; }
main { margin-left: 230px; padding: 8px 32px 32px; max-width: 640px; line-height: 1.5; }
h2 { color: #2d4a6e; border-bottom: 1px solid #c8d2de; padding-bottom: 4px; }
figure { margin: 16px 0; }
figcaption { font-size: 12px; color: #666; }
table { border-collapse: collapse; font-size: 13px; }
td, th { border: 1px solid #c8d2de; padding: 4px 10px; text-align: left; }
.note { background: #fff6d8; border-left: 4px solid #e0b030; padding: 8px 12px; }
kbd { border: 1px solid #aaa; border-radius: 3px; padding: 0 4px; font-size: 12px; }
"""

PAGE = """\
<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>User's Manual</title>
<link rel="stylesheet" href="style.css">
<script>
window.addEventListener("load", function () {{
  new Image().src = "http://127.0.0.1:{port}/loaded?run={run}";
}});
</script>
</head>
<body>
<div style="height:24px;background:#c3fe17"></div>
<header><h1>Product User's Manual</h1></header>
<nav><ul>
<li><a href="#start">Getting started</a></li>
<li><a href="#screen">The main screen</a></li>
<li><a href="#keys">Keyboard shortcuts</a></li>
<li><a href="#care">Care and safety</a></li>
<li><a href="#help">Getting help</a></li>
</ul></nav>
<main>
<h2 id="start">Getting started</h2>
<p>Thank you for choosing this product. This manual explains how to set it up, how to use its
everyday functions and how to look after it, so that it serves you well for many years. Read it
once completely before you first switch the product on, and keep it at hand for later.</p>
<p>Unpack the product and check that every part listed on the packing slip is present. Place the
product on a firm, level surface, connect it to the mains with the supplied cable and press the
power button on the front panel. The status light turns green when the product is ready.</p>
<figure><img src="images/overview.png" width="480" height="240" alt="Front view of the product">
<figcaption>Figure 1: the front panel with the power button, the status light and the
display.</figcaption></figure>
<h2 id="screen">The main screen</h2>
<p>After start-up the display shows the main screen. Its upper part shows the current state, its
lower part the functions you can choose with the arrow buttons. Press <kbd>OK</kbd> to open the
selected function and <kbd>Back</kbd> to return to the previous screen.</p>
<ul><li>State line: the time, the connection and any warnings.</li>
<li>Function list: the functions you used last come first.</li>
<li>Help line: what the buttons do on the current screen.</li></ul>
<h2 id="keys">Keyboard shortcuts</h2>
<table><tr><th>Keys</th><th>Action</th></tr>
<tr><td><kbd>OK</kbd></td><td>Open the selected function</td></tr>
<tr><td><kbd>Back</kbd></td><td>Return to the previous screen</td></tr>
<tr><td><kbd>Menu</kbd> held for 3 s</td><td>Restore the factory settings</td></tr></table>
<h2 id="care">Care and safety</h2>
<p class="note">Switch the product off and unplug it before you clean it. Use a soft, dry cloth;
never use solvents or let liquid get into the housing.</p>
<p>Keep the ventilation slots free. Do not expose the product to direct sunlight, heat sources
or moisture. Only qualified service staff may open the housing.</p>
<h2 id="help">Getting help</h2>
<p>If the product does not work as described, first switch it off and on again. If the problem
remains, note the message on the display and contact your dealer.</p>
</main>
</body>
</html>
"""


# The start page's band across its top, in a colour found nowhere else: the page drawn.
START_BAND = (0xC3, 0xFE, 0x17)

FILLER = ("<p>Section {n}: the product keeps its settings when it is switched off. Press and hold "
          "the menu button to see them; the arrow buttons move between them.</p>\n")


def write_manual(folder, port, run_id, picture, page_mb=0):
    help_dir = os.path.join(folder, "Help")
    os.makedirs(os.path.join(help_dir, "images"))
    with open(os.path.join(help_dir, "Help.html"), "w", encoding="utf-8") as f:
        page = PAGE.format(port=port, run=run_id)
        head, tail = page.split("</main>")
        f.write(head)
        # A long page for measuring how its size weighs on memory: paragraphs up to page_mb MB.
        written, n = 0, 0
        while written < page_mb * 1024 * 1024:
            n += 1
            paragraph = FILLER.format(n=n)
            f.write(paragraph)
            written += len(paragraph)
        f.write("</main>" + tail)
    with open(os.path.join(help_dir, "style.css"), "w", encoding="utf-8") as f:
        f.write(STYLE)
    with open(os.path.join(help_dir, "images", "overview.png"), "wb") as f:
        f.write(picture)
    return os.path.join(help_dir, "Help.html")


# --------------------------------------------------------------------------------------------
# The loopback listener the pages report to


class BeaconListener:
    """Takes the pages' reports, each a GET of a loopback URL (an image's source): a start page's
    load event as /loaded?run=ID, any other event as /e? with the fields of its query (run, ev,
    p for the page, t for the page's clock in ms since the epoch)."""

    def __init__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(64)
        self.port = self.sock.getsockname()[1]
        self.loaded = {}  # run id -> perf_counter() when its load report arrived
        self.events = []  # the /e? reports' fields, with "arrived" (time.time() in ms)
        self.cond = threading.Condition()
        # Called with a report's fields before it is answered, on the listener's thread: a page
        # waiting for its report's answer waits as long as it takes.
        self.hold = None
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            conn, _ = self.sock.accept()
            with conn:
                conn.settimeout(2.0)
                try:
                    request = conn.recv(4096).decode("latin-1")
                except OSError:
                    continue
                now, arrived = time.perf_counter(), time.time() * 1000
                parts = request.split(" ", 2)
                if len(parts) >= 2 and parts[1].startswith("/loaded?run="):
                    with self.cond:
                        self.loaded.setdefault(parts[1].split("=", 1)[1], now)
                        self.cond.notify_all()
                elif len(parts) >= 2 and parts[1].startswith("/e?"):
                    fields = dict(urllib.parse.parse_qsl(parts[1][3:]))
                    fields["arrived"] = arrived
                    with self.cond:
                        self.events.append(fields)
                        self.cond.notify_all()
                    if self.hold is not None:
                        self.hold(fields)
                    fields["answered"] = time.time() * 1000
                try:
                    conn.sendall(b"HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n"
                                 b"Connection: close\r\n\r\n")
                except OSError:
                    pass

    def wait_loaded(self, run_id, deadline):
        """When the run's start page reported its load (perf_counter), or None at the deadline
        (a perf_counter time)."""
        with self.cond:
            while run_id not in self.loaded:
                left = deadline - time.perf_counter()
                if left <= 0:
                    return None
                self.cond.wait(left)
            return self.loaded[run_id]

    def mark(self):
        """The position of the next event report, for wait_event's `since`."""
        with self.cond:
            return len(self.events)

    def wait_event(self, run, ev, page=None, since=0, timeout=LOAD_DEADLINE_S):
        """The first event report of this kind after position `since`, or None at the deadline."""
        deadline = time.monotonic() + timeout
        with self.cond:
            while True:
                for e in self.events[since:]:
                    if (e.get("run") == run and e.get("ev") == ev and
                            (page is None or e.get("p") == str(page))):
                        return e
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self.cond.wait(left)


# --------------------------------------------------------------------------------------------
# Process trees


def read_proc_table():
    """pid -> (ppid, comm) for every process now alive."""
    table = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat", encoding="latin-1") as f:
                stat = f.read()
        except OSError:
            continue
        close = stat.rfind(")")
        fields = stat[close + 2:].split()
        if fields[0] == "Z":
            continue
        table[int(name)] = (int(fields[1]), stat[stat.find("(") + 1:close])
    return table


def tree_of(root, adopted):
    """The root and all its descendants, and everything the root's tree left to this script (the
    script is a subreaper, so a double-forked helper lands here instead of at init)."""
    table = read_proc_table()
    children = {}
    for pid, (ppid, _) in table.items():
        children.setdefault(ppid, []).append(pid)
    tops = [root] + [pid for pid in children.get(os.getpid(), []) if pid in adopted]
    found, stack = {}, [p for p in tops if p in table]
    while stack:
        pid = stack.pop()
        if pid in found:
            continue
        found[pid] = table[pid][1]
        stack.extend(children.get(pid, []))
    return found


def memory_kb(pid):
    pss = rss = 0
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    pss = int(line.split()[1])
                elif line.startswith("Rss:"):
                    rss = int(line.split()[1])
    except OSError:
        pass
    return pss, rss


CLOCK_TICK_NS = 1e9 / os.sysconf("SC_CLK_TCK")


def cpu_ns(pid):
    """CPU time of a process in nanoseconds: its live threads to the nanosecond, or, when more,
    the process's own count in clock ticks, which also holds the threads that have ended."""
    ticks = 0
    try:
        with open(f"/proc/{pid}/stat", encoding="latin-1") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        ticks = int(fields[11]) + int(fields[12])  # utime, stime
    except (OSError, IndexError, ValueError):
        pass
    return max(live_threads_ns(pid), ticks * CLOCK_TICK_NS)


def live_threads_ns(pid):
    total = 0
    try:
        for tid in os.listdir(f"/proc/{pid}/task"):
            try:
                with open(f"/proc/{pid}/task/{tid}/schedstat") as f:
                    total += int(f.read().split()[0])
            except OSError:
                pass
    except OSError:
        pass
    return total


def become_subreaper():
    """Orphans of this process's descendants come to it instead of to init (kept across exec)."""
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)


def reap_adopted():
    """Collects orphans that ended, so they do not linger as zombies."""
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def wait_exit(pid, timeout):
    """Waits for the child to end and returns when it did (perf_counter), or None."""
    fd = os.pidfd_open(pid)
    try:
        poller = select.poll()
        poller.register(fd, select.POLLIN)
        if not poller.poll(timeout * 1000):
            return None
        ended = time.perf_counter()
    finally:
        os.close(fd)
    return ended


def kill_tree(tree):
    for pid in tree:
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass


class RunTree:
    """The process tree of one started candidate: its root's descendants and whatever reparented
    to this script (a subreaper) since the tree was made, which came from this candidate."""

    def __init__(self, session):
        self.own = session.own
        self.before = set(read_proc_table())  # taken before the candidate is spawned
        self.adopted = set()

    def adoptees(self):
        """The processes left to this script during the run that are alive now."""
        table = read_proc_table()
        alive = [pid for pid, (ppid, _) in table.items()
                 if ppid == os.getpid() and pid not in self.before and pid not in self.own]
        self.adopted.update(alive)
        return alive

    def of(self, root):
        self.adoptees()
        return tree_of(root, self.adopted)


# --------------------------------------------------------------------------------------------
# Candidates


class Candidate:
    def __init__(self, name, argv_for, close_key, app_copy=None, env=None):
        self.name = name
        self.env = env or {}
        self.argv_for = argv_for  # (run folder, page path, profile folder) -> argv
        self.close_key = close_key
        self.app_copy = app_copy  # executable to place beside the Help folder


def file_url(path):
    return "file://" + urllib.parse.quote(path)


def make_candidates(names, build):
    """Candidates by name. A name may carry words after a colon, to measure one setting at a time:
    options for the floor ("floor:--hw=never --ephemeral") and, for any candidate, environment
    variables ("viewer:GTK_OVERLAY_SCROLLING=0")."""
    # The copy built with loopback resources let in: the pages report to a listener on loopback,
    # which the default build's pages cannot reach (it differs from it in that policy alone).
    viewer = os.path.join(build, "app", "manual-viewer-web-resources")
    floor = os.path.join(build, "bench", "floor", "webkit-floor")
    made, missing = [], []
    for name in names:
        base, _, extra = name.partition(":")
        words = extra.split()
        options = [w for w in words if w.startswith("-")]
        env = dict(w.split("=", 1) for w in words if not w.startswith("-") and "=" in w)
        if options and base != "floor":
            sys.exit(f"{name!r}: only the floor takes options")
        if base == "viewer" or base.startswith("viewer@"):
            # "viewer@PATH" is another build of the viewer, to compare two builds in one run.
            exe = base.partition("@")[2] or viewer
            if os.access(exe, os.X_OK):
                made.append(Candidate(name, lambda d, p, prof: [os.path.join(d, "manual-viewer")],
                                      "Escape", app_copy=exe, env=env))
            else:
                missing.append(f"viewer ({exe})")
        elif base == "floor":
            if os.access(floor, os.X_OK):
                made.append(Candidate(name, lambda d, p, prof, lv=options:
                                      [floor, file_url(p)] + lv, "Escape", env=env))
            else:
                missing.append(f"floor ({floor})")
        elif base == "surf":
            if shutil.which("surf"):
                # surf has no key that closes it; it is closed by the window manager, which
                # this display has none of, so its exit time is not measured.
                made.append(Candidate(name, lambda d, p, prof: ["surf", file_url(p)], None,
                                      env=env))
            else:
                missing.append("surf (not installed)")
        elif base == "chromium":
            exe = shutil.which("chromium")
            if exe:
                made.append(Candidate(name, lambda d, p, prof, exe=exe: chromium_argv(exe, p, prof),
                                      "ctrl+w", env=env))
            else:
                missing.append("chromium (not installed)")
        else:
            sys.exit(f"unknown candidate {name!r}")
    return made, missing


def chromium_argv(exe, page, profile):
    argv = [exe, f"--app={file_url(page)}", f"--user-data-dir={profile}",
            f"--window-size={WIDTH},{HEIGHT}", "--no-first-run", "--no-default-browser-check",
            "--disable-gpu", "--disable-background-networking", "--disable-component-update",
            "--disable-sync", "--disable-default-apps", "--disable-extensions",
            "--disable-breakpad", "--metrics-recording-only", "--password-store=basic",
            "--disable-features=Translate,MediaRouter,OptimizationHints"]
    if os.geteuid() == 0:
        argv.append("--no-sandbox")  # chromium refuses to run as root with its sandbox
    return argv


# --------------------------------------------------------------------------------------------
# The private display and bus


class Session:
    def __init__(self, scratch):
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1920x1080x24",
             "-nolisten", "tcp", "-noreset"], pass_fds=(write_fd,),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        with os.fdopen(read_fd) as f:
            display = f.readline().strip()
        if not display:
            sys.exit("Xvfb did not start")
        self.display = ":" + display
        self.runtime = os.path.join(scratch, "runtime")
        os.makedirs(self.runtime, mode=0o700)
        self.bus = ""
        self.home = os.path.join(scratch, "home-bus")
        os.makedirs(self.home)
        # The services the bus starts on demand (accessibility bus, portals) are the desktop's, not
        # a candidate's: on a reader's desktop they already run. The bus is made a subreaper so
        # that they stay its descendants instead of landing in this script's care, where they
        # would be taken for a candidate's helpers.
        self.dbus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"],
                                     stdout=subprocess.PIPE, text=True, env=self.env(self.home),
                                     stderr=open(os.path.join(scratch, "bus.log"), "wb"),
                                     preexec_fn=become_subreaper)
        self.bus = self.dbus.stdout.readline().strip()
        if not self.bus:
            sys.exit("dbus-daemon did not start")
        self.own = {self.xvfb.pid, self.dbus.pid}

    def env(self, home):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("XDG_", "WAYLAND", "DBUS_", "GTK_", "WEBKIT_"))}
        env.update(DISPLAY=self.display, GDK_BACKEND="x11",
                   HOME=home, XDG_RUNTIME_DIR=self.runtime,
                   XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"),
                   XDG_DATA_HOME=os.path.join(home, ".local", "share"))
        if self.bus:
            env["DBUS_SESSION_BUS_ADDRESS"] = self.bus
        return env

    def close(self):
        for p in (self.dbus, self.xvfb):
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()


def xdotool(session, *args):
    return subprocess.run(["xdotool", *args], env={**os.environ, "DISPLAY": session.display},
                          capture_output=True, text=True, timeout=10)


def find_window(session, pid):
    for query in (["search", "--onlyvisible", "--pid", str(pid)],
                  ["search", "--onlyvisible", "--name", "."]):
        out = xdotool(session, *query).stdout.split()
        if out:
            return out[-1]
    return None


class Screen:
    """Reads rows of the X server's root window, to see when something is drawn."""

    def __init__(self, display, width=1920, height=1080):
        self.x = ctypes.CDLL("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGetImage.restype = ctypes.c_void_p
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                     ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XDestroyImage.argtypes = [ctypes.c_void_p]
        self.x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x.XStringToKeysym.restype = ctypes.c_ulong
        self.x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.xtest = ctypes.CDLL("libXtst.so.6")
        self.xtest.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                 ctypes.c_ulong]
        self.xtest.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                    ctypes.c_ulong]
        self.xtest.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                    ctypes.c_int, ctypes.c_ulong]
        self.dpy = self.x.XOpenDisplay(display.encode())
        if not self.dpy:
            sys.exit(f"cannot open display {display}")
        self.root = self.x.XDefaultRootWindow(self.dpy)
        self.width, self.height = width, height

    # Input goes through XTEST on this connection, so the moment it was given is known to the
    # microsecond: taken when the server has handled it, with no helper program's start or exit
    # in between.

    def move(self, x, y):
        self.xtest.XTestFakeMotionEvent(self.dpy, -1, x, y, 0)
        self.x.XSync(self.dpy, 0)

    def click(self):
        """A left click where the pointer is; time.time() in ms once the server has it."""
        self.xtest.XTestFakeButtonEvent(self.dpy, 1, 1, 0)
        self.xtest.XTestFakeButtonEvent(self.dpy, 1, 0, 0)
        self.x.XSync(self.dpy, 0)
        return time.time() * 1000

    def keys(self, *names):
        """Presses the keys in order and releases them in reverse ("Control_L", "Shift_L",
        "plus" is Ctrl+plus on a US layout); time.time() in ms once the server has them."""
        codes = [self.x.XKeysymToKeycode(self.dpy, self.x.XStringToKeysym(n.encode()))
                 for n in names]
        for code in codes:
            self.xtest.XTestFakeKeyEvent(self.dpy, code, 1, 0)
        for code in reversed(codes):
            self.xtest.XTestFakeKeyEvent(self.dpy, code, 0, 0)
        self.x.XSync(self.dpy, 0)
        return time.time() * 1000

    def _area(self, x, y, width, height):
        """A rectangle of the screen as bytes, row by row, 4 a pixel (blue, green, red, unused):
        with this server's 32-bit pixels a row of the image is `width` * 4 bytes, unpadded."""
        image = self.x.XGetImage(self.dpy, self.root, x, y, width, height, 0xFFFFFFFF, 2)
        if not image:
            return b""
        # XImage: width, height, xoffset, format (4 ints), then the data pointer.
        data = ctypes.cast(image + 16, ctypes.POINTER(ctypes.c_void_p)).contents.value
        pixels = ctypes.string_at(data, width * height * 4)
        self.x.XDestroyImage(image)
        return pixels

    def row(self, y, x=0, width=None):
        """Part of one row of the screen as bytes, 4 a pixel (blue, green, red, unused)."""
        return self._area(x, y, width or self.width, 1)

    def column(self, x, y=0, height=None):
        """Part of one column of the screen as bytes, 4 a pixel (blue, green, red, unused)."""
        return self._area(x, y, 1, height or self.height)

    def runs(self, colour, area=None, step=20):
        """The lengths of the horizontal runs of this colour on rows `step` apart, in the area
        (x, y, width, height) or the whole screen."""
        x, y0, width, height = area or (0, 0, self.width, self.height)
        x, y0 = max(0, x), max(0, y0)
        width = min(width, self.width - x)
        height = min(height, self.height - y0)
        pattern = re.compile(b"(?:" + re.escape(bytes((colour[2], colour[1], colour[0]))) +
                             b".)+", re.S)
        found = []
        for y in range(y0, y0 + height, step):
            found.extend((m.end() - m.start()) // 4 for m in pattern.finditer(self.row(y, x, width))
                         if m.start() % 4 == 0)
        return found

    def longest_run(self, colour, area=None):
        return max(self.runs(colour, area), default=0)

    def shows(self, colour, area=None):
        return bool(self.runs(colour, area, step=40))

    def close(self):
        self.x.XCloseDisplay(self.dpy)


class ScreenWatch:
    """Watches a few pixels of the screen on an X connection and a thread of its own, and keeps
    every change of their colour with the time.time() in ms it was first seen. What the X server
    holds is what the reader sees (there is no compositor on this display), and reading it back
    is the same for every candidate, whatever path its pixels took to get there.

    `spots` is a list of (x, y): a change is a change of the tuple of their colours. A poll (one
    XGetImage of 1 x 1 a spot) takes some 50 us to 100 us; `interval` is slept between polls."""

    def __init__(self, display, spots, interval=0.0002):
        self.screen = Screen(display)
        self.spots, self.interval = list(spots), interval
        self.changes = []  # (time ms, (colour, ...)), colour as (red, green, blue)
        self.cond = threading.Condition()
        self.stopped = False
        self.polls = 0
        self.thread = threading.Thread(target=self._poll, daemon=True)
        self.thread.start()

    def _read(self):
        out = []
        for x, y in self.spots:
            px = self.screen.row(y, x, 1)
            out.append((px[2], px[1], px[0]) if len(px) >= 3 else None)
        return tuple(out)

    def _poll(self):
        last = None
        while not self.stopped:
            seen = self._read()
            now = time.time() * 1000
            self.polls += 1
            if seen != last:
                with self.cond:
                    self.changes.append((now, seen))
                    self.cond.notify_all()
                last = seen
            time.sleep(self.interval)

    def first(self, test, since=0.0, timeout=LOAD_DEADLINE_S):
        """The time (ms) the spots first showed colours for which test(colours) holds, at or after
        `since` (time.time() ms), or None at the deadline."""
        deadline = time.monotonic() + timeout
        with self.cond:
            while True:
                for t, seen in self.changes:
                    if t >= since and test(seen):
                        return t
                left = deadline - time.monotonic()
                if left <= 0:
                    return None
                self.cond.wait(left)

    def seen(self):
        """Every colour tuple the spots have shown, once each."""
        with self.cond:
            return {c for _, c in self.changes}

    def close(self):
        self.stopped = True
        self.thread.join()
        self.screen.close()


class FirstDrawn:
    """Polls columns of the screen 200 px apart on a thread of its own, from its making until a
    pixel of `colour` is on one of them (with `gone`, until none is): `when` is then the
    perf_counter() it was first seen so. A band across a page, at least as wide as the distance,
    is seen wherever its window is."""

    def __init__(self, display, colour, timeout=LOAD_DEADLINE_S, interval=0.001, gone=False):
        self.colour, self.timeout, self.interval, self.gone = colour, timeout, interval, gone
        self.display = display
        self.when = None
        self.done = threading.Event()
        self.thread = threading.Thread(target=self._poll, daemon=True)
        self.thread.start()

    def _poll(self):
        screen = Screen(self.display)
        want = bytes((self.colour[2], self.colour[1], self.colour[0]))
        deadline = time.monotonic() + self.timeout
        try:
            while not self.done.is_set() and time.monotonic() < deadline:
                shown = False
                for x in range(100, screen.width, 200):
                    column = screen.column(x)
                    at = column.find(want)
                    while at > 0 and at % 4:
                        at = column.find(want, at + 1)
                    if at >= 0:
                        shown = True
                        break
                if shown != self.gone:
                    self.when = time.perf_counter()
                    return
                time.sleep(self.interval)
        finally:
            self.done.set()
            screen.close()

    def wait(self, timeout):
        self.done.wait(timeout)
        return self.when

    def stop(self):
        self.done.set()
        self.thread.join()


def find_colour(screen, colour, area=None, step=4):
    """The centre (x, y) of the first block of this colour in the area (rows `step` apart), or
    None."""
    x0, y0, width, height = area or (0, 0, screen.width, screen.height)
    x0, y0 = max(0, x0), max(0, y0)
    width = min(width, screen.width - x0)
    height = min(height, screen.height - y0)
    want = bytes((colour[2], colour[1], colour[0]))
    rows = []
    for y in range(y0, y0 + height, step):
        row = screen.row(y, x0, width)
        xs = [i // 4 for i in range(0, len(row), 4) if row[i:i + 3] == want]
        if xs:
            rows.append((y, xs[0], xs[-1]))
        elif rows:
            break
    if not rows:
        return None
    y = (rows[0][0] + rows[-1][0]) // 2
    return (x0 + (rows[0][1] + rows[0][2]) // 2, y)


def wait_drawn(test, timeout, interval=0.002):
    """Polls until test() holds; the time.time() in ms when it first did, or None."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if test():
            return time.time() * 1000
        time.sleep(interval)
    return None


# --------------------------------------------------------------------------------------------
# The command line

CANDIDATES_HELP = ("comma-separated: viewer, floor, surf, chromium; 'floor:OPTIONS' and "
                   "'NAME:VAR=VALUE' measure one setting at a time; 'viewer@PATH' is another "
                   "build of the viewer")


def arguments(doc, runs, candidates=None, settle=None, json_out=False, verbose=False):
    """A parser holding the arguments the benchmarks share, described by the first paragraph of
    doc: the build folder, the measured rounds and, for those given a default, the candidates,
    the settling time before memory is taken, a file for every run's numbers, and printing every
    run."""
    parser = argparse.ArgumentParser(description=doc.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"),
                        help="build folder holding app/manual-viewer and bench/floor/webkit-floor")
    parser.add_argument("--runs", type=int, default=runs,
                        help="measured rounds, after one warm-up round")
    if candidates is not None:
        parser.add_argument("--candidates", default=candidates, help=CANDIDATES_HELP)
    if settle is not None:
        parser.add_argument("--settle", type=float, default=settle,
                            help="seconds from a page's load to the memory taken")
    if json_out:
        parser.add_argument("--json", help="also write every run's numbers to this file")
    if verbose:
        parser.add_argument("-v", "--verbose", action="store_true", help="print every run")
    return parser


def start_candidates(args):
    """The candidates args.candidates names, from the build args.build, with this process made
    the subreaper of what they start; ends the benchmark when none can run. Returns them and the
    names of those that cannot."""
    become_subreaper()
    candidates, missing = make_candidates(args.candidates.split(","), os.path.abspath(args.build))
    if not candidates:
        sys.exit("no candidate to run: " + ", ".join(missing))
    return candidates, missing


# --------------------------------------------------------------------------------------------
# Rounds


def private_homes(scratch, candidates):
    """One private home per candidate for the whole benchmark: nothing of this machine's user
    leaks in, and caches (fonts, shaders) are warm after the first run, as they are on a reader's
    machine."""
    homes = {}
    for i, cand in enumerate(candidates):
        homes[cand.name] = os.path.join(scratch, f"home-{i}")
        os.makedirs(homes[cand.name])
    return homes


def rounds(turns, runs):
    """(round, turn) for a warm-up round -1, which is not to be counted (the first start of
    anything reads cold files), and `runs` measured rounds, the turns taken in an order that
    rotates from round to round."""
    for rnd in range(-1, runs):
        shift = rnd % len(turns)
        for turn in turns[shift:] + turns[:shift]:
            yield rnd, turn


# --------------------------------------------------------------------------------------------
# The machine


def machine():
    try:
        model = next(line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo")
                     if line.startswith("model name"))
    except (OSError, StopIteration):
        model = platform.processor()
    mem_kb = next(int(line.split()[1]) for line in open("/proc/meminfo")
                  if line.startswith("MemTotal:"))
    webkit = subprocess.run(["dpkg-query", "-W", "-f=${Version}", "libwebkit2gtk-4.1-0"],
                            capture_output=True, text=True).stdout or "?"
    return (f"{os.cpu_count()} cores ({model}), {mem_kb / 1024 / 1024:.1f} GiB memory, "
            f"Linux {platform.release()}, WebKitGTK {webkit}")
