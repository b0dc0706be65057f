"""A stand-in for a vendor's product: a GTK 3 window whose F1 key opens the manual at a topic, the
way a GTK 3 program launches another one, through its display's launch context and a desktop app
info that supports startup notification (which is what makes GTK ask the desktop for a
startup-notification id on X11, an xdg-activation token on Wayland).

    stand_in_product.py VIEWER TOPIC...

Each F1 launches VIEWER with the next TOPIC. F2 only asks for the token, as a product that sends
its topics over the session bus does. It prints one line a launch to standard output, "launched
PID" (F2: "token TOKEN"), and "ready" once its window is mapped. Run it with Debian's Python,
which has GTK's bindings.
"""

import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gio, GLib, Gtk  # noqa: E402

TITLE = "Stand-in product"


def exec_argument(text):
    """One argument of a desktop entry's Exec key: quoted, with the characters the desktop
    entry format escapes inside quotes (and % as %%, its field codes' sign)."""
    for character in '\\"`$':
        text = text.replace(character, "\\" + character)
    return '"%s"' % text.replace("%", "%%")


def app_info(viewer, topic):
    entry = GLib.KeyFile()
    group = GLib.KEY_FILE_DESKTOP_GROUP
    entry.set_string(group, "Type", "Application")
    entry.set_string(group, "Name", "Manual")
    entry.set_string(group, "Exec", exec_argument(viewer) + " " + exec_argument(topic))
    entry.set_boolean(group, "StartupNotify", True)
    return Gio.DesktopAppInfo.new_from_keyfile(entry)


def main():
    viewer, topics = sys.argv[1], list(sys.argv[2:])
    GLib.set_prgname("stand-in-product")
    Gtk.init([])
    window = Gtk.Window(title=TITLE)
    window.set_default_size(640, 480)
    window.add(Gtk.Label(label="Press F1 for help"))

    def launched(_info, pid, _data):
        print("launched %d" % pid, flush=True)

    def on_key(_widget, event):
        if event.keyval not in (Gdk.KEY_F1, Gdk.KEY_F2):
            return False
        context = window.get_display().get_app_launch_context()
        # The key's own time, as a GTK program's handler has it: on X11 the startup id carries it.
        context.set_timestamp(event.time)
        if event.keyval == Gdk.KEY_F2:
            token = context.get_startup_notify_id(app_info(viewer, ""), [])
            print("token %s" % token, flush=True)
            return True
        if not topics:
            return False
        info = app_info(viewer, topics.pop(0))
        info.launch_uris_as_manager([], context, GLib.SpawnFlags.SEARCH_PATH, None, None,
                                    launched, None)
        return True

    def on_map(_widget, _event):
        print("ready", flush=True)
        return False

    window.connect("key-press-event", on_key)
    window.connect("map-event", on_map)
    window.connect("destroy", Gtk.main_quit)
    window.show_all()
    Gtk.main()


if __name__ == "__main__":
    main()
