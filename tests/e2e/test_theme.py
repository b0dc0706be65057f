"""End-to-end tests of the viewer on a dark desktop: the window's own colours around the page and
the viewer's own pages (the results of a search, a page that is missing) follow a dark GTK theme,
and the desktop's colour-scheme preference (GNOME's key, the settings portal) counts as well as the
theme (see harness.py for the private desktop and fake_portal.py for the portal)."""

import http.server
import os
import subprocess
import threading
import unittest

import accessibility as a11y
from harness import (REPORT_SCRIPT, START_TIMEOUT, Session, _read_line, eventually,
                     wait_until)

PAGE_DARK = (20, 30, 40)
PAGE_LIGHT = (250, 250, 250)
# A page with a dark form of its own; it reports which one it shows, and when that changes.
PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Theme test</title>
<style>html, body { margin: 0; height: 100%%; }
body { box-sizing: border-box; padding: 2em; background: rgb(250, 250, 250); }
@media (prefers-color-scheme: dark) { body { background: rgb%(dark)s; color: white; } }</style>
<script>
""" + REPORT_SCRIPT + """var dark = matchMedia("(prefers-color-scheme: dark)");
window.addEventListener("load", function () { report("scheme", "dark=" + dark.matches); });
dark.addEventListener("change", function () { report("scheme", "dark=" + dark.matches); });
</script></head>
<body><p><a href="missing.html">A page that is missing</a></p><p>The wombat page.</p></body></html>
"""
PORTAL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fake_portal.py")


def window_origin(tree):
    """Where the window's frame stands on the accessibility bus: the screen's places on X11, the
    window's own (0, 0) on Wayland."""
    return a11y.find(tree, role="frame")[0]["extents"][:2]


def luma(pixel):
    r, g, b = pixel
    return (299 * r + 587 * g + 114 * b) // 1000


class ThemeSession(Session):
    def __init__(self):
        super().__init__(help_page=False, window_manager=False)

    def open(self, extra_env=None):
        os.makedirs(os.path.join(self.app_dir, "Help"), exist_ok=True)
        with open(os.path.join(self.app_dir, "Help", "Help.html"), "w", encoding="utf-8") as f:
            f.write(PAGE % {"port": self.listener.port, "dark": str(PAGE_DARK)})
        self.start_viewer(extra_env=extra_env)
        self.window = self.wait_for_window()
        self.listener.wait_for("scheme")
        self.wait_for_focus(self.window)

    def wait_for_scheme(self, dark, step=""):
        wait_until(lambda: self.listener.latest("scheme")["dark"] == str(dark).lower(),
                   START_TIMEOUT, "the page to show its %s form %s"
                   % ("dark" if dark else "light", step))

    def client_pixels(self):
        left, top, width, height = self.geometry(self.window)
        return self.screenshot(left, top, width, height)

    def document(self, name_start):
        def shown():
            return [d for d in a11y.find(a11y.tree(self), role="document web")
                    if d["showing"] and d["name"].startswith(name_start)]
        return wait_until(shown, START_TIMEOUT, "a page named %r" % name_start)[0]


class DarkThemeTest(unittest.TestCase):
    def assert_no_light_frame(self, session):
        """The page's own dark colour reaches to within the pane's one-pixel bevel, and nothing
        around it is light."""
        def dark_to_the_edges():
            rows = session.client_pixels()
            height, width = len(rows), len(rows[0])
            ring = [rows[y][x] for y in range(height) for x in range(width)
                    if min(x, y, width - 1 - x, height - 1 - y) < 4]
            light = [(x, y, rows[y][x]) for y in range(height) for x in range(width)
                     if min(x, y, width - 1 - x, height - 1 - y) < 4 and luma(rows[y][x]) >= 128]
            self.assertFalse(light, "a light frame around the page: %r" % light[:5])
            for x, y in ((2, 2), (width - 3, height - 3), (width // 2, 1), (1, height // 2)):
                self.assertEqual(rows[y][x], PAGE_DARK, (x, y))
        eventually(dark_to_the_edges)

    def assert_mostly_dark(self, session, what):
        def dark():
            rows = session.client_pixels()
            pixels = [p for row in rows[::4] for p in row[::4]]
            dark = sum(1 for p in pixels if luma(p) < 80)
            self.assertGreater(dark, 0.9 * len(pixels), "%s is not dark" % what)
        eventually(dark)

    def test_a_dark_gtk_theme_leaves_no_light_frame_and_the_viewers_own_pages_are_dark(self):
        with ThemeSession() as session:
            session.open({"GTK_THEME": "Adwaita:dark"})
            session.wait_for_scheme(True)
            self.assert_no_light_frame(session)
            # The page that says a page is missing.
            session.key("Tab")
            session.key("Return")
            session.document("Not found")
            self.assert_mostly_dark(session, "the page for a missing page")
            # The results of a search of every page.
            session.key("ctrl+f")
            session.x("xdotool", "type", "--delay", "20", "wombat", check=True)
            wait_until(lambda: "wombat" in [e.get("text") for e in a11y.find(
                a11y.tree(session), name="Find in page")], START_TIMEOUT, "the bar to hold it")
            session.key("ctrl+shift+f")
            session.document("Search: wombat")
            self.assert_mostly_dark(session, "the results page")

    def test_the_desktops_colour_scheme_counts_as_well_as_the_theme(self):
        # GNOME's key, read through GSettings from a key file in the reader's home.
        with ThemeSession() as session:
            folder = os.path.join(session.home, ".config", "glib-2.0", "settings")
            os.makedirs(folder)
            with open(os.path.join(folder, "keyfile"), "w") as f:
                f.write("[org/gnome/desktop/interface]\ncolor-scheme='prefer-dark'\n")
            session.open({"GSETTINGS_BACKEND": "keyfile"})
            session.wait_for_scheme(True, "for GNOME's prefer-dark")
            self.assert_no_light_frame(session)
        # The settings portal, which answers first and tells of changes.
        with ThemeSession() as session:
            portal = subprocess.Popen([a11y.PYTHON, PORTAL, "1"], env=session.env(),
                                      stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
            try:
                _read_line(portal.stdout, START_TIMEOUT, "the portal to be ready")
                session.open()
                session.wait_for_scheme(True, "for the portal's dark")
                self.assert_no_light_frame(session)
                portal.stdin.write("0\n")
                portal.stdin.flush()
                session.wait_for_scheme(False, "after the portal's change to no preference")
                portal.stdin.write("1\n")
                portal.stdin.flush()
                session.wait_for_scheme(True, "after the portal's change back to dark")
                # The window's colours are read again as the theme changes.
                self.assert_no_light_frame(session)
            finally:
                portal.kill()
                portal.wait()


class PaneEdgesTest(unittest.TestCase):
    """What the viewer draws along the page's edges, on X11 and on Wayland: the find bar in its
    own colour to the window's bottom edge, and the progress bar of a page slow to show."""

    def test_the_find_bar_shows_its_own_background_to_the_windows_edge_in_either_theme(self):
        for theme in ("Adwaita:dark", "Adwaita"):
            with self.subTest(theme=theme), ThemeSession() as session:
                session.open({"GTK_THEME": theme})
                session.key("ctrl+f")
                def entry():
                    tree = a11y.tree(session)
                    entries = [e for e in a11y.find(tree, name="Find in page") if e["showing"]]
                    self.assertTrue(entries)
                    frame = window_origin(tree)
                    x, y, w, h = entries[0]["extents"]
                    return x - frame[0], y - frame[1], w, h
                x, y, w, h = eventually(entry)
                def no_frame_or_strip():
                    rows = session.client_pixels()
                    height, width = len(rows), len(rows[0])
                    # The bar's own colour, between its entry and its first button.
                    background = rows[y + h // 2][x + w + 3]
                    # Around the entry up to the pane's one-pixel bevel: the rows below it, the
                    # columns left of it.
                    around = [(px, py) for py in range(y + h, height - 1)
                              for px in range(1, width - 1)]
                    around += [(px, py) for py in range(y, y + h) for px in range(1, x)]
                    # Nothing there is lighter than the bar (the buttons' shadows are darker).
                    light = [(px, py, rows[py][px]) for px, py in around
                             if max(a - b for a, b in zip(rows[py][px], background)) > 3]
                    self.assertFalse(light[:5], "lighter than the find bar's colour %r around it"
                                     % (background,))
                    if theme.endswith(":dark"):
                        self.assertLess(luma(background), 100)
                eventually(no_frame_or_strip)

    def test_a_page_slow_to_show_has_a_progress_bar_until_it_has_loaded(self):
        # A picture that a server of the test's own holds back until told: the page's load
        # lasts until then.
        release = threading.Event()
        class Slow(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                release.wait(60)
                self.send_response(404)
                self.send_header("Content-Length", "0")
                self.end_headers()
            def log_message(self, *args):
                pass
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Slow)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        try:
            with ThemeSession() as session:
                # The page's link leads there.
                os.makedirs(os.path.join(session.app_dir, "Help"))
                with open(os.path.join(session.app_dir, "Help", "missing.html"), "w") as f:
                    f.write("<title>Slow</title><style>body{background:rgb%s}</style>"
                            "<p>A slow page.</p><img src=\"http://127.0.0.1:%d/picture.png\">"
                            % (str(PAGE_LIGHT), server.server_address[1]))
                session.open()
                def bars():
                    """The progress bars shown, their extents within the window."""
                    tree = a11y.tree(session)
                    frame = window_origin(tree)
                    shown = [b for b in a11y.find(tree, role="progress bar") if b["showing"]]
                    for b in shown:
                        b["extents"][:2] = [b["extents"][0] - frame[0], b["extents"][1] - frame[1]]
                    return shown
                # The quick page has none.
                self.assertEqual(bars(), [])
                self.assertTrue(a11y.press(session, "A page that is missing"))
                # The slow one: a thin bar, named, until its load ends.
                bar = wait_until(bars, START_TIMEOUT, "a progress bar on the slow page")[0]
                self.assertEqual(bar["name"], "Loading the page")
                x, y, width, height = bar["extents"]
                self.assertLessEqual(height, 6)
                # Drawn over the page's top, which shows the page's colour where the bar is not.
                def row():
                    return session.client_pixels()[y + height // 2][x + 4:x + width // 2]
                def drawn():
                    self.assertFalse([p for p in row() if p == PAGE_LIGHT])
                eventually(drawn)
                release.set()
                wait_until(lambda: not bars(), START_TIMEOUT, "the progress bar to go")
                def gone():
                    self.assertTrue(all(p == PAGE_LIGHT for p in row()))
                eventually(gone)
        finally:
            release.set()
            server.shutdown()
            server.server_close()


if __name__ == "__main__":
    unittest.main()
