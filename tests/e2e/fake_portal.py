"""A stand-in for the desktop's settings portal on a test's session bus: it answers Read for
org.freedesktop.appearance color-scheme with the number given on its command line (0 none, 1 dark,
2 light), wrapped once more as older portals do, and sends SettingChanged for each number it reads
on standard input. It prints "ready" once it owns the portal's name. Run by Debian's Python, which
has GObject's bindings (python3-gi)."""

import sys
import threading

from gi.repository import Gio, GLib

NAME = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
INTERFACE = """<node><interface name="org.freedesktop.portal.Settings">
  <method name="Read"><arg type="s" direction="in"/><arg type="s" direction="in"/>
    <arg type="v" direction="out"/></method>
  <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
</interface></node>"""


def main():
    scheme = [int(sys.argv[1])]
    loop = GLib.MainLoop()
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def call(connection, sender, path, interface, method, parameters, invocation):
        if tuple(parameters.unpack()) == ("org.freedesktop.appearance", "color-scheme"):
            invocation.return_value(GLib.Variant("(v)", (GLib.Variant("v", GLib.Variant(
                "u", scheme[0])),)))
        else:
            invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound", "no such key")

    info = Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0]
    bus.register_object(PATH, info, call, None, None)

    def change(value):
        scheme[0] = value
        bus.emit_signal(None, PATH, info.name, "SettingChanged", GLib.Variant(
            "(ssv)", ("org.freedesktop.appearance", "color-scheme", GLib.Variant("u", value))))
        return False

    def read_input():
        for line in sys.stdin:
            GLib.idle_add(change, int(line))
        GLib.idle_add(loop.quit)

    def acquired(*_):
        print("ready", flush=True)
        threading.Thread(target=read_input, daemon=True).start()

    Gio.bus_own_name_on_connection(bus, NAME, Gio.BusNameOwnerFlags.NONE, acquired, None)
    loop.run()


if __name__ == "__main__":
    main()
