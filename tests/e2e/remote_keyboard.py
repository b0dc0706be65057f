"""Types keys on GNOME's compositor through its remote-desktop interface on the session bus, which
turns them into the input of a virtual keyboard, as a real keyboard's would be.

    remote_keyboard.py        then one line a combination on standard input: "Alt_L+Tab", "F1"

Mutter keeps a remote-desktop session as long as the connection that made it, so this process
stays for the whole test. It answers "ready" once the session runs and "ok" after each line.
Run with Debian's Python and the session's environment.
"""

import sys

import gi

gi.require_version("Gdk", "3.0")
from gi.repository import Gdk, Gio, GLib  # noqa: E402

NAME = "org.gnome.Mutter.RemoteDesktop"


def main():
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    session_path = bus.call_sync(NAME, "/org/gnome/Mutter/RemoteDesktop", NAME, "CreateSession",
                                 None, GLib.VariantType("(o)"), Gio.DBusCallFlags.NONE, 10000,
                                 None).unpack()[0]

    def call(method, parameters=None):
        bus.call_sync(NAME, session_path, NAME + ".Session", method, parameters, None,
                      Gio.DBusCallFlags.NONE, 10000, None)

    call("Start")
    print("ready", flush=True)
    for line in sys.stdin:
        keysyms = []
        for name in line.strip().split("+"):
            # GDK's key names are X11's keysym names; no display is opened for them.
            keysym = Gdk.keyval_from_name(name)
            if keysym == 0:
                raise SystemExit("no such key: " + name)
            keysyms.append(keysym)
        for keysym in keysyms:
            call("NotifyKeyboardKeysym", GLib.Variant("(ub)", (keysym, True)))
        for keysym in reversed(keysyms):
            call("NotifyKeyboardKeysym", GLib.Variant("(ub)", (keysym, False)))
        print("ok", flush=True)
    call("Stop")


if __name__ == "__main__":
    main()
