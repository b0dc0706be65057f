"""End-to-end tests of the reader's browser behaviour in the manual pane, and of the installed
bundle (see harness.py for the private desktop they run on).

The manual here has two pages with the same row of links, each leading to the other page. The
desktop's default handler for web and mail links is a fake one, set through a private XDG
configuration: a script that writes down every URI it is given.
"""

import os
import signal
import stat
import subprocess
import unittest

import accessibility as a11y
from harness import REPORT_SCRIPT, START_TIMEOUT, Session, eventually, wait_until

PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Page %(name)s</title>
<style>
html, body { margin: 0; height: 100%%; }
a { position: fixed; top: %(top)dpx; width: %(width)dpx; height: %(height)dpx; background: #ddd; }
</style>
<script>
""" + REPORT_SCRIPT + """// Every report names the page it comes from.
function reportPage(what, query) { report(what, "page=%(name)s" + (query ? "&" + query : "")); }
// Shown covers a page brought back from the back-forward cache, which sees no second load.
window.addEventListener("pageshow", function () { reportPage("shown", "w=" + window.innerWidth); });
window.addEventListener("pagehide", function () { reportPage("hidden", ""); });
document.addEventListener("keydown", function (e) {
  reportPage("key", "key=" + encodeURIComponent(e.key) + "&alt=" + Number(e.altKey));
});
document.addEventListener("mousedown", function () { reportPage("clicked", ""); });
// Zooming changes the page's width in CSS pixels; not every change comes with a resize event.
var width = window.innerWidth;
setInterval(function () {
  if (window.innerWidth != width) { width = window.innerWidth; reportPage("width", "w=" + width); }
}, 50);
</script></head><body>
%(links)s
</body></html>
"""
OTHER_PAGE = {"one": "Seite%20zwei.html", "two": "Help.html"}
PAGE_FILE = {"one": "Help.html", "two": "Seite zwei.html"}

# The row of links, each a box at a known place, by name: its attributes.
LINKS = {
    "blank": 'href="%(other)s" target="_blank"',
    "open": 'href="#" onclick="window.open(\'%(other)s\'); return false"',
    "web": 'href="%(web)s"',
    "mail": 'href="%(mail)s"',
    "next": 'href="%(other)s"',
    "print": 'href="#" onclick="window.print(); return false"',
}
LINK_TOP, LINK_WIDTH, LINK_HEIGHT, LINK_GAP = 20, 120, 80, 20
# The web link leads to the listener, which would hear of it should the pane follow the link.
WEB_URI = "http://127.0.0.1:%(port)d/outside?from=%(name)s"
MAIL_URI = "mailto:reader@example.org?subject=%s"
# The browser sits one pixel inside the manual pane's bevel.
BEVEL = 1
PAGE_WIDTH = 944 - 2 * BEVEL
EMPTY_SPOT = (400, 400)  # below the links, on the page's body

HANDLER_DESKTOP_FILE = """[Desktop Entry]
Type=Application
Name=Test link handler
Exec="%(script)s" %%u
MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;
NoDisplay=true
"""
MIMEAPPS = """[Default Applications]
x-scheme-handler/http=mv-test-handler.desktop
x-scheme-handler/https=mv-test-handler.desktop
x-scheme-handler/mailto=mv-test-handler.desktop
"""


def link_spot(name):
    """The middle of a link's box, in the window's client coordinates."""
    index = list(LINKS).index(name)
    return (BEVEL + LINK_GAP + index * (LINK_WIDTH + LINK_GAP) + LINK_WIDTH // 2,
            BEVEL + LINK_TOP + LINK_HEIGHT // 2)


def write_manual(session):
    help_dir = os.path.join(session.app_dir, "Help")
    os.makedirs(help_dir)
    for name in ("one", "two"):
        values = {"other": OTHER_PAGE[name], "mail": MAIL_URI % name,
                  "web": WEB_URI % {"port": session.listener.port, "name": name}}
        links = "\n".join(
            '<a id="%s" %s style="left: %dpx">%s</a>'
            % (link, LINKS[link] % values, LINK_GAP + i * (LINK_WIDTH + LINK_GAP), link)
            for i, link in enumerate(LINKS))
        with open(os.path.join(help_dir, PAGE_FILE[name]), "w", encoding="utf-8") as f:
            f.write(PAGE % {"name": name, "port": session.listener.port, "links": links,
                            "top": LINK_TOP, "width": LINK_WIDTH, "height": LINK_HEIGHT})


def private_desktop(session):
    """Makes a script the desktop's default for web and mail links, and a file the only printer;
    returns the XDG variables that select them and the file the script writes each URI it gets
    to, one a line."""
    xdg = os.path.join(session.root, "xdg")
    config, data = os.path.join(xdg, "config"), os.path.join(xdg, "data")
    os.makedirs(os.path.join(config, "gtk-3.0"))
    # Whatever printers the machine has, the tests print to a file.
    with open(os.path.join(config, "gtk-3.0", "settings.ini"), "w") as f:
        f.write("[Settings]\ngtk-print-backends=file\n")
    os.makedirs(os.path.join(data, "applications"))
    opened = os.path.join(xdg, "opened")
    script = os.path.join(xdg, "handler")
    with open(script, "w") as f:
        f.write('#!/bin/sh\nprintf "%%s\\n" "$1" >> "%s"\n' % opened)
    os.chmod(script, os.stat(script).st_mode | stat.S_IXUSR)
    with open(os.path.join(data, "applications", "mv-test-handler.desktop"), "w") as f:
        f.write(HANDLER_DESKTOP_FILE % {"script": script})
    with open(os.path.join(config, "mimeapps.list"), "w") as f:
        f.write(MIMEAPPS)
    return {"XDG_CONFIG_HOME": config, "XDG_DATA_HOME": data}, opened


def handed_out(opened):
    """The URIs the fake handler was given so far."""
    try:
        with open(opened) as f:
            return f.read().splitlines()
    except FileNotFoundError:
        return []


def next_report(session, what, action, step="", timeout=START_TIMEOUT):
    """Does `action` and returns the first `what` report the page makes after it."""
    seen = len(session.listener.reports(what))
    action()
    return wait_until(lambda: session.listener.reports(what)[seen:], timeout,
                      "the page to report %r %s" % (what, step))[0]


class ReaderSession(Session):
    """The viewer on the two-page manual with the fake link handler, the first page shown and
    holding the keyboard focus."""

    def __init__(self, window_manager=False):
        super().__init__(window_manager=window_manager, help_page=False)

    def __enter__(self):
        super().__enter__()
        try:
            write_manual(self)
            xdg_env, self.opened = private_desktop(self)
            self.start_viewer(extra_env=xdg_env)
            self.window = self.wait_for_window()
            self.listener.wait_for("shown")
            self.wait_for_focus(self.window)
            self.click(self.window, *EMPTY_SPOT)
            self.listener.wait_for("clicked")
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def follow(self, link):
        """Clicks a link of the page and returns the page the pane shows next."""
        return next_report(self, "shown", lambda: self.click(self.window, *link_spot(link)))


class LinksTest(unittest.TestCase):
    """New windows open in the pane; other schemes go to the desktop and the pane stays."""

    def test_new_windows_open_in_the_pane(self):
        with ReaderSession() as session:
            self.assertEqual(session.follow("blank")["page"], "two")
            self.assertEqual(session.follow("open")["page"], "one")
            eventually(lambda: self.assertEqual(session.windows_of_type("NORMAL"),
                                                [session.window]))
            self.assertEqual(handed_out(session.opened), [])

    def test_web_and_mail_links_go_to_the_desktop_and_the_pane_stays(self):
        with ReaderSession() as session:
            web_uri = WEB_URI % {"port": session.listener.port, "name": "one"}
            for link, uri in (("web", web_uri), ("mail", MAIL_URI % "one")):
                with self.subTest(link=link):
                    session.click(session.window, *link_spot(link))
                    wait_until(lambda: uri in handed_out(session.opened), START_TIMEOUT,
                               "the desktop's handler to get %s" % uri)
            # Each once, in the order clicked.
            self.assertEqual(handed_out(session.opened), [web_uri, MAIL_URI % "one"])
            # The first page is still there and still has the keyboard: it hears the next key.
            self.assertEqual(next_report(session, "key", lambda: session.key("x"))["page"], "one")
            self.assertEqual(len(session.listener.reports("shown")), 1)
            self.assertEqual(session.listener.reports("hidden"), [])
            self.assertEqual(session.listener.reports("outside"), [])


class HistoryKeysTest(unittest.TestCase):
    """Back and forward from the keyboard and the mouse; every other key stays the page's."""

    def test_alt_arrows_and_side_buttons_walk_the_history(self):
        with ReaderSession() as session:
            # History: one, two, one.
            self.assertEqual(session.follow("next")["page"], "two")
            self.assertEqual(session.follow("next")["page"], "one")
            steps = [
                (("key", "alt+Left"), "two"),
                (("key", "alt+Left"), "one"),
                (("key", "alt+Right"), "two"),
                (("click", "8"), "one"),
                (("click", "9"), "two"),
                (("key", "alt+KP_Left"), "one"),
                (("key", "alt+KP_Right"), "two"),
            ]
            # Each step starts where the one before left off, so the first failure ends the walk.
            for (kind, what), page in steps:
                if kind == "key":
                    action = lambda: session.key(what)
                else:
                    action = lambda: session.x("xdotool", "click", what, check=True)
                shown = next_report(session, "shown", action, "after " + what)
                self.assertEqual(shown["page"], page, "after " + what)
            self.assertEqual([k for k in session.listener.reports("key")
                              if k["key"].startswith("Arrow") and k["alt"] == "1"], [],
                             "the page saw a key that went back or forward")

    def test_other_keys_reach_the_page_escape_included(self):
        with ReaderSession() as session:
            near_misses = [("Left", "ArrowLeft"), ("shift+alt+Left", "ArrowLeft"),
                           ("ctrl+Left", "ArrowLeft"), ("alt+p", "p"), ("ctrl+shift+p", "P"),
                           ("Escape", "Escape")]
            for keys, key in near_misses:
                with self.subTest(keys=keys):
                    seen = len(session.listener.reports("key"))
                    session.key(keys)
                    # Modifier keys report themselves too; the key itself comes after them.
                    heard = wait_until(
                        lambda: [k for k in session.listener.reports("key")[seen:]
                                 if k["key"] == key], START_TIMEOUT, "the page to hear " + keys)
                    self.assertEqual(heard[0]["page"], "one")
            self.assertEqual(len(session.listener.reports("shown")), 1)
            self.assertEqual(session.windows("Print"), [])
            session.assert_viewer_running()


class ZoomPrintTest(unittest.TestCase):
    """The zoom keys and Ctrl with the wheel; Ctrl+P and the print dialog."""

    def test_zoom_keys_and_wheel_step_through_the_levels(self):
        def ctrl_wheel(button):
            return lambda: session.x("xdotool", "keydown", "ctrl", "click", button, "keyup",
                                     "ctrl", check=True)

        with ReaderSession() as session:
            steps = [
                ("ctrl+plus", 1.1), ("ctrl+equal", 1.2), ("ctrl+KP_Add", 1.33), ("ctrl+0", 1.0),
                ("ctrl+minus", 0.9), ("ctrl+KP_Subtract", 0.8), ("ctrl+0", 1.0),
                (ctrl_wheel("4"), 1.1), (ctrl_wheel("4"), 1.2), (ctrl_wheel("5"), 1.1),
                ("ctrl+0", 1.0),
            ]
            for number, (action, level) in enumerate(steps, 1):
                step = "at step %d, to %.2f" % (number, level)
                if isinstance(action, str):
                    keys, action = action, lambda: session.key(keys)
                width = int(next_report(session, "width", action, step)["w"])
                self.assertAlmostEqual(width, PAGE_WIDTH / level, delta=2, msg=step)

    def test_ctrl_p_prints_through_the_print_dialog(self):
        with ReaderSession(window_manager=True) as session:
            def print_dialog():
                session.assert_viewer_running()
                return session.windows("Print")

            # On a Cyrillic layout the same key reads Ctrl+З; it opens the dialog as well.
            for layout, keys in (("us", "ctrl+p"), ("ru,us", "ctrl+Cyrillic_ze")):
                session.x("setxkbmap", "-layout", layout, check=True)
                session.key(keys)
                dialog = wait_until(print_dialog, START_TIMEOUT, "the print dialog on " + keys)[0]
                self.assertNotEqual(dialog, session.window)
                session.wait_for_focus(dialog)
                session.key("Escape")
                wait_until(lambda: not session.windows("Print"), START_TIMEOUT,
                           "the print dialog to close")
                session.assert_viewer_running()
                # Right after the dialog has gone the window list may still be settling (a
                # window vanishing under xdotool's search fails the search): wait for it.
                eventually(lambda: self.assertEqual(session.windows_of_type("NORMAL"),
                                                    [session.window]))
                session.wait_for_focus(session.window)
            session.x("setxkbmap", "-layout", "us", check=True)

            # The dialog's choice is printed: the first printer is the file (output.pdf).
            session.key("ctrl+p")
            dialog = wait_until(print_dialog, START_TIMEOUT, "the print dialog to print")[0]
            session.wait_for_focus(dialog)
            session.key("Down", "Return")
            printed = os.path.join(session.cwd, "output.pdf")

            def pdf_written():
                if session.windows("Print") or not os.path.exists(printed):
                    return False
                with open(printed, "rb") as f:
                    return f.read(5) == b"%PDF-"
            wait_until(pdf_written, START_TIMEOUT, "the page printed to " + printed)

            # The page's own print button opens the same dialog, which does not hold the program
            # up when the session ends.
            session.click(session.window, *link_spot("print"))
            wait_until(print_dialog, START_TIMEOUT, "the print dialog from window.print()")
            session.viewer.send_signal(signal.SIGTERM)
            self.assertEqual(session.wait_for_exit(), 0)


class InstalledBundleTest(unittest.TestCase):
    """The bundle installed into a prefix starts through PREFIX/bin and shows its manual."""

    def test_installed_command_opens_the_manual(self):
        build = os.environ.get("MV_BUILD_DIR")
        if not build:
            self.skipTest("MV_BUILD_DIR does not name the build folder to install from")
        with Session(window_manager=False, help_page=False) as session:
            prefix = os.path.join(session.root, "pre fix ü")
            subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True,
                           stdout=subprocess.DEVNULL)
            session.executable = os.path.join(prefix, "bin", "manual-viewer")
            session.start_viewer()
            session.wait_for_window()
            # The installed program is the default build, whose pages reach no listener: the
            # start page shows on the accessibility bus.
            def shown():
                return [d["name"] for d in a11y.find(a11y.tree(session), role="document web")]
            wait_until(lambda: "User's Manual" in shown(), START_TIMEOUT,
                       "the installed start page on the accessibility bus")
            session.viewer.send_signal(signal.SIGTERM)
            self.assertEqual(session.wait_for_exit(), 0)


if __name__ == "__main__":
    unittest.main()
