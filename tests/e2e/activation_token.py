"""Activation tokens, as a desktop's launcher asks for them before it starts a program: the
startup-notification id on X11 (from GTK's launch context, which reads the X server's time) and
an xdg-activation token on Wayland.

On Wayland the token is asked for over the compositor's socket by a few lines of its wire
protocol. GTK's own launch context would tie the token to the last input event the asking
client saw, and a client that saw none (this one) gets a token the compositor then refuses; a
launcher the reader clicks has seen that click."""

import os
import socket
import struct
import subprocess

from wayland_wire import events, message, registry_global, string

# Debian's Python has GTK's bindings, whatever Python runs the tests.
PYTHON = os.environ.get("MV_ATSPI_PYTHON", "/usr/bin/python3")

X11_STARTUP_ID = """
import gi
gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gio, Gtk
Gtk.init([])
info = Gio.AppInfo.create_from_commandline(
    "manual-viewer", "manual-viewer", Gio.AppInfoCreateFlags.SUPPORTS_STARTUP_NOTIFICATION)
print(Gdk.Display.get_default().get_app_launch_context().get_startup_notify_id(info, []))
"""


def _wayland_token(env, timeout=20):
    path = os.path.join(env["XDG_RUNTIME_DIR"], env["WAYLAND_DISPLAY"])
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as sock:
        sock.settimeout(timeout)
        sock.connect(path)
        # wl_display.get_registry(2), then wl_display.sync(3) to know when every global is in.
        sock.sendall(message(1, 1, struct.pack("<I", 2)) + message(1, 0, struct.pack("<I", 3)))
        activation = None
        for sender, opcode, body in events(sock, "the compositor"):
            if sender == 2 and opcode == 0:  # wl_registry.global(name, interface, version)
                name, interface, _ = registry_global(body)
                if interface == "xdg_activation_v1":
                    activation = name
            elif sender == 3:  # the sync's callback: every global has been announced
                if activation is None:
                    raise AssertionError("the compositor offers no xdg_activation_v1")
                # bind(name, "xdg_activation_v1", 1, id 4); get_activation_token(5); commit.
                sock.sendall(
                    message(2, 0, struct.pack("<I", activation) + string("xdg_activation_v1")
                            + struct.pack("<II", 1, 4))
                    + message(4, 1, struct.pack("<I", 5)) + message(5, 3))
            elif sender == 5 and opcode == 0:  # xdg_activation_token_v1.done(token)
                length = struct.unpack_from("<I", body)[0]
                return body[4:4 + length - 1].decode()


def launch_environment(session):
    """The variable a launcher sets for the program it starts, with a fresh token in it."""
    env = session.env()
    if session.wayland:
        return {"XDG_ACTIVATION_TOKEN": _wayland_token(env)}
    result = subprocess.run([PYTHON, "-c", X11_STARTUP_ID], env=env, capture_output=True,
                            text=True, timeout=60)
    if result.returncode != 0 or not result.stdout.strip():
        raise AssertionError("no startup id from the X server: " + result.stderr[-2000:])
    return {"DESKTOP_STARTUP_ID": result.stdout.strip()}
