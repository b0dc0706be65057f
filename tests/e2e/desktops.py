"""The Wayland compositors of the default desktops, headless, with the viewer and a stand-in
product on them: GNOME's (mutter), KDE's (kwin_wayland) and sway (harness.py's own).

A DesktopSession is a harness Session whose compositor is one of these. Each gives what a reader
does and a test needs, in the compositor's own way: a keyboard that types into the focused window
(wtype's virtual keyboard on sway, mutter's remote-desktop interface, KWin's fake input), and the
reader going back to a window (sway's focus command, Alt+Tab on mutter, a KWin script). Which
window is active is read the same way everywhere, from the frames' states on the accessibility
bus, as a screen reader reads them.
"""

import json
import os
import shutil
import socket
import struct
import subprocess
import time

from harness import START_TIMEOUT, Session, _read_line, wait_until
from wayland_wire import events, message, registry_global, string

# Debian's Python, which has GTK's and the accessibility bus's bindings.
PYTHON = os.environ.get("MV_ATSPI_PYTHON", "/usr/bin/python3")
HERE = os.path.dirname(os.path.abspath(__file__))
PRODUCT = os.path.join(HERE, "stand_in_product.py")
PRODUCT_TITLE = "Stand-in product"
PROBE = os.path.join(HERE, "atspi_probe.py")

DESKTOPS = ("sway", "mutter", "kwin")
WIDTH, HEIGHT = 1280, 800


def unavailable(desktop):
    """Why `desktop`'s compositor cannot run here; None when it can."""
    program = {"sway": "sway", "mutter": "mutter", "kwin": "kwin_wayland"}[desktop]
    if shutil.which(program) is None:
        return "%s is not installed (scripts/install-deps.sh installs it)" % program
    return None


class DesktopSession(Session):
    def __init__(self, desktop, **kwargs):
        super().__init__(display_server="wayland", screen=(WIDTH, HEIGHT), **kwargs)
        self.desktop = desktop
        self._keyboard = None
        self.bus_address = None

    # --- the compositors ------------------------------------------------------------------------

    def _start_compositor(self):
        if self.desktop == "sway":
            super()._start_compositor()
            return
        self.runtime_dir = os.path.join(self.root, "runtime")
        os.makedirs(self.runtime_dir, mode=0o700)
        self.wayland_display = "wayland-mv"
        # Both register themselves on the session bus the programs use (mutter its remote-desktop
        # interface, KWin its scripting), so it comes first.
        self._start_session_bus()
        env = {key: value for key, value in os.environ.items()
               if not key.startswith(("DBUS_", "XDG_", "WAYLAND_", "GDK_", "GTK_", "SWAYSOCK",
                                      "DISPLAY", "QT_"))}
        env.update({"HOME": self.home, "XDG_RUNTIME_DIR": self.runtime_dir,
                    "DBUS_SESSION_BUS_ADDRESS": self.bus_address})
        if self.desktop == "mutter":
            command = ["mutter", "--headless", "--wayland", "--no-x11", "--virtual-monitor",
                       "%dx%d" % (WIDTH, HEIGHT), "--wayland-display", self.wayland_display]
        else:
            # The installed kwin_wayland carries a file capability that exec refuses inside a
            # sandbox; a plain copy runs, as long as its name still ends in kwin_wayland.
            kwin = os.path.join(self.root, "kwin_wayland")
            shutil.copy(shutil.which("kwin_wayland"), kwin)
            command = [kwin, "--virtual", "--socket", self.wayland_display, "--width",
                       str(WIDTH), "--height", str(HEIGHT), "--no-lockscreen"]
            # Its fake-input protocol, the keyboard here, is offered to every client so.
            env["KWIN_WAYLAND_NO_PERMISSION_CHECKS"] = "1"
        self.compositor_log = open(os.path.join(self.root, "compositor.log"), "w+b")
        self._logs.append(self.compositor_log)
        self.compositor = subprocess.Popen(command, env=env, stdout=self.compositor_log,
                                           stderr=subprocess.STDOUT)
        self._processes.append(self.compositor)
        socket_path = os.path.join(self.runtime_dir, self.wayland_display)

        def listening():
            if self.compositor.poll() is not None:
                raise AssertionError("%s ended with %s:\n%s" % (
                    self.desktop, self.compositor.returncode, self.compositor_output()))
            return os.path.exists(socket_path)
        wait_until(listening, START_TIMEOUT, "%s's socket" % self.desktop)
        if self.desktop == "mutter":
            self._keyboard = _MutterKeyboard(self)
        else:
            self._keyboard = _KWinKeyboard(socket_path)

    def _start_session_bus(self):
        if self.bus_address is None:
            super()._start_session_bus()

    def compositor_output(self):
        self.compositor_log.flush()
        self.compositor_log.seek(0)
        return self.compositor_log.read().decode(errors="replace")[-4000:]

    def __exit__(self, *exc):
        if self._keyboard is not None:
            self._keyboard.close()
        return super().__exit__(*exc)

    # --- the reader's hands ---------------------------------------------------------------------

    def key(self, *keys):
        if self.desktop == "sway":
            super().key(*keys)
            return
        for combination in keys:
            self._keyboard.type(combination)

    def go_back_to(self, title):
        """Activates the window titled `title`, as the reader does by clicking it or with
        Alt+Tab: through the compositor, which gives it the focus."""
        if self.desktop == "sway":
            self.sway('[title="^%s$"]' % title, "focus")
        elif self.desktop == "mutter":
            # Mutter on its own switches to the window used before the active one at once.
            self.key("alt+Tab")
        else:
            self._kwin_script("for (const w of workspace.clientList())\n"
                              "  if (w.caption == %s) workspace.activeClient = w;\n"
                              % json.dumps(title))

    def _kwin_script(self, source):
        path = os.path.join(self.root, "script-%d.js" % time.monotonic_ns())
        with open(path, "w") as f:
            f.write(source)
        name = os.path.basename(path)

        def gdbus(object_path, method, *arguments):
            result = subprocess.run(
                ["gdbus", "call", "--session", "--dest", "org.kde.KWin", "--object-path",
                 object_path, "--method", method, *arguments], env=self.env(),
                capture_output=True, text=True, timeout=20)
            if result.returncode != 0:
                raise AssertionError("KWin's scripting: " + result.stderr)
            return result.stdout
        gdbus("/Scripting", "org.kde.kwin.Scripting.loadScript", path, name)
        # Runs the scripts loaded and not yet run: this one.
        gdbus("/Scripting", "org.kde.kwin.Scripting.start")
        gdbus("/Scripting", "org.kde.kwin.Scripting.unloadScript", name)

    # --- what the reader sees -------------------------------------------------------------------

    def frames(self):
        """Every top-level window of every program on the accessibility bus, as
        {"pid", "application", "name", "role", "active"}."""
        result = subprocess.run([PYTHON, PROBE, "frames"], env=self.env(), capture_output=True,
                                text=True, timeout=60)
        if result.returncode != 0:
            raise AssertionError("the accessibility probe failed: " + result.stderr[-2000:])
        return json.loads(result.stdout)

    def active_frames(self):
        return [(f["pid"], f["name"]) for f in self.frames() if f["active"]]

    def start_product(self, *topics):
        """Starts the stand-in product, whose F1 key launches the viewer with the next topic."""
        self.product_log = open(os.path.join(self.root, "product.log"), "w+b")
        self._logs.append(self.product_log)
        self.product = subprocess.Popen(
            [PYTHON, PRODUCT, self.executable, *topics], cwd=self.cwd, env=self.env(),
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=self.product_log)
        self._processes.append(self.product)
        if _read_line(self.product.stdout, START_TIMEOUT, "the product's window") != "ready":
            raise AssertionError("the stand-in product did not start")
        return self.product

    def product_launched(self):
        """The process id the product's next launch has (it reports each as it starts it)."""
        line = _read_line(self.product.stdout, START_TIMEOUT, "the product to launch the viewer")
        return int(line.split()[1])

    def product_token(self):
        """The activation token the product asked for at its F2."""
        line = _read_line(self.product.stdout, START_TIMEOUT, "the product's token")
        return line.split(None, 1)[1]


class _MutterKeyboard:
    def __init__(self, session):
        self._process = subprocess.Popen(
            [PYTHON, os.path.join(HERE, "remote_keyboard.py")], env=session.env(),
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        # Mutter's interface is there once the compositor has come up.
        if _read_line(self._process.stdout, START_TIMEOUT, "mutter's remote desktop") != "ready":
            raise AssertionError("no remote-desktop session on mutter")
        # The seat has a keyboard only from the virtual keyboard's first key on; a window mapped
        # before it would never hear of the keyboard. A desktop has its keyboard from the start.
        self.type("Shift_L")

    def type(self, combination):
        names = [{"alt": "Alt_L", "ctrl": "Control_L", "shift": "Shift_L"}.get(n.lower(), n)
                 for n in combination.split("+")]
        self._process.stdin.write(("+".join(names) + "\n").encode())
        self._process.stdin.flush()
        if _read_line(self._process.stdout, START_TIMEOUT, "mutter to take a key") != "ok":
            raise AssertionError("mutter refused the key " + combination)

    def close(self):
        self._process.stdin.close()
        try:
            self._process.wait(5)
        except subprocess.TimeoutExpired:
            self._process.kill()
            self._process.wait()


# Linux's input event codes (linux/input-event-codes.h) of the keys the tests type.
_EVDEV = {"F1": 59, "F2": 60, "Escape": 1, "Tab": 15, "Return": 28, "alt": 56, "ctrl": 29, "shift": 42}


class _KWinKeyboard:
    """KWin's org_kde_kwin_fake_input, spoken over the compositor's socket by a few lines of
    its wire protocol; the connection stays for the session, so pressed keys stay KWin's own."""

    def __init__(self, socket_path, timeout=20):
        self._sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._sock.settimeout(timeout)
        self._sock.connect(socket_path)
        # One reader of the connection's events for its whole life.
        self._events = events(self._sock, "KWin")
        globals_ = self._globals()
        if "org_kde_kwin_fake_input" not in globals_:
            raise AssertionError("KWin offers no fake input: %s" % sorted(globals_))
        name, version = globals_["org_kde_kwin_fake_input"]
        if version < 4:
            raise AssertionError("KWin's fake input has no keyboard (version %d)" % version)
        # bind(name, interface, 4, id 4); authenticate(application, reason).
        self._sock.sendall(message(2, 0, struct.pack("<I", name)
                                   + string("org_kde_kwin_fake_input")
                                   + struct.pack("<II", 4, 4))
                           + message(4, 0, string("end-to-end tests") + string("keys")))
        self._sync()

    def _read(self, stop_at):
        """Reads events until the wl_callback `stop_at` is done; the globals announced."""
        found = {}
        for sender, opcode, body in self._events:
            if sender == 2 and opcode == 0:
                name, interface, version = registry_global(body)
                found[interface] = (name, version)
            elif sender == stop_at and opcode == 0:
                return found
            elif sender == 1 and opcode == 0:
                raise AssertionError("KWin reported a protocol error")

    def _globals(self):
        # wl_display.get_registry(2), then wl_display.sync(3) to know when every global is in.
        self._sock.sendall(message(1, 1, struct.pack("<I", 2))
                           + message(1, 0, struct.pack("<I", 3)))
        return self._read(3)

    def _sync(self):
        # A fresh callback id each time: wl_display.sync, then wait for its done.
        self._callback = getattr(self, "_callback", 4) + 1
        self._sock.sendall(message(1, 0, struct.pack("<I", self._callback)))
        self._read(self._callback)

    def type(self, combination):
        codes = [_EVDEV[n] if n in _EVDEV else _EVDEV[n.lower()] for n in combination.split("+")]
        data = b"".join(message(4, 10, struct.pack("<II", code, 1)) for code in codes)
        data += b"".join(message(4, 10, struct.pack("<II", code, 0)) for code in reversed(codes))
        self._sock.sendall(data)
        self._sync()

    def close(self):
        self._sock.close()
