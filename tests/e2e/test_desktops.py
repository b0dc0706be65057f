"""Context help on the Wayland compositors of the default desktops, GNOME's (mutter), KDE's
(kwin_wayland) and sway, each headless (desktops.py): a product's F1 key brings the viewer to the
front at the topic, the first time and when the viewer is already open, and a viewer of another
manual never meets either. Which window is active is read from the frames' states on the
accessibility bus, as a screen reader reads it; sway's own tree says the same.
"""

import unittest
import urllib.parse

from desktops import PRODUCT_TITLE, DesktopSession, unavailable
from harness import CAPTION, START_TIMEOUT, eventually, wait_until
from test_topics import send_open, shown, start_other_manual_viewer, write_topic_page

FIRST, SECOND, THIRD = "Kapitel ü/Erste Seite.html", "Zweite Seite.html", "dritte.html"
APP_ID = "org.manualviewer.Viewer"


def start_other_manual(session):
    """A viewer of a second manual beside the first, once its window is on the bus."""
    other = start_other_manual_viewer(session)
    wait_until(lambda: [f for f in session.frames() if f["pid"] == other.pid], START_TIMEOUT,
               "the other manual's window on the accessibility bus")
    return other


class _ContextHelp:
    DESKTOP = None

    def setUp(self):
        reason = unavailable(self.DESKTOP)
        if reason:
            self.skipTest(reason)

    def product_active(self, session):
        """Waits until the product's window is the active one, going to it as a reader would
        when the compositor gives it no focus by itself."""
        def active():
            return session.active_frames() == [(session.product.pid, PRODUCT_TITLE)]
        try:
            wait_until(active, 5, "the product's window to be active")
        except AssertionError:
            session.go_back_to(PRODUCT_TITLE)
            wait_until(active, START_TIMEOUT, "the product's window to be active")

    def assert_viewer_active(self, session, viewer):
        eventually(lambda: self.assertEqual(session.active_frames(), [(viewer, CAPTION)]))
        if self.DESKTOP == "sway":
            # The compositor's own view: the focused window, in front of the product's.
            focused = [v for v in session._views() if v.get("focused")]
            self.assertEqual([(v["pid"], v["app_id"]) for v in focused], [(viewer, APP_ID)])

    def test_f1_brings_the_viewer_to_the_front_at_each_topic(self):
        with DesktopSession(self.DESKTOP) as session:
            write_topic_page(session, FIRST, "erste", title="Erste")
            write_topic_page(session, SECOND, "zweite", title="Zweite")
            other = start_other_manual(session)
            session.start_product(FIRST + "#erste", SECOND + "#zweite")
            self.product_active(session)

            session.key("F1")
            viewer = session.product_launched()
            shown(session, FIRST, "#erste")
            self.assert_viewer_active(session, viewer)
            # The reader hears the product's name; the window keeps the application id.
            names = {f["application"] for f in session.frames() if f["pid"] == viewer}
            self.assertEqual(names, {"User's Manual"})

            self.product_active(session)
            session.key("F1")
            handing_over = session.product_launched()
            shown(session, SECOND, "#zweite")
            self.assert_viewer_active(session, viewer)
            # The same window showed it: the launch handed the topic over and ended.
            wait_until(lambda: not _running(handing_over), START_TIMEOUT,
                       "the second launch to end")
            self.assertEqual(sorted((f["pid"], f["name"]) for f in session.frames()
                                    if f["name"] == CAPTION),
                             sorted([(viewer, CAPTION), (other.pid, CAPTION)]))
            # The other manual's viewer was never asked: it is where it was, showing its page.
            self.assertIsNone(other.poll())
            self.assertEqual(len(session.listener.reports("other")), 1)

    def test_a_product_passes_its_token_over_the_bus(self):
        with DesktopSession(self.DESKTOP) as session:
            write_topic_page(session, FIRST, "erste", title="Erste")
            viewer = session.start_viewer()
            session.listener.wait_for("loaded")
            session.start_product()
            self.product_active(session)
            session.key("F2")
            token = session.product_token()
            # The README's gdbus call, with the token in Open's platform data.
            result = send_open(session, "manual-viewer://help/" + urllib.parse.quote(FIRST)
                               + "#erste", "{'activation-token': <%r>}" % token)
            self.assertEqual(result.returncode, 0, result.stderr)
            shown(session, FIRST, "#erste")
            self.assert_viewer_active(session, viewer.pid)

    def test_a_launch_without_a_token_leaves_the_focus_where_it_is(self):
        if self.DESKTOP == "sway":
            self.skipTest("sway 1.7 checks no token: the tests' sway focuses whatever asks")
        with DesktopSession(self.DESKTOP) as session:
            write_topic_page(session, FIRST, "erste", title="Erste")
            write_topic_page(session, THIRD, "dritte", title="Dritte")
            session.start_product(FIRST + "#erste")
            self.product_active(session)
            session.key("F1")
            viewer = session.product_launched()
            shown(session, FIRST, "#erste")
            self.assert_viewer_active(session, viewer)
            self.product_active(session)
            # A launch that no reader's key or click asked for, as from a script.
            launch = session.start_viewer(THIRD + "#dritte", extra_env={
                "DESKTOP_STARTUP_ID": None, "XDG_ACTIVATION_TOKEN": None})
            self.assertEqual(launch.wait(START_TIMEOUT), 0, session.viewer_output())
            shown(session, THIRD, "#dritte")
            # The topic is shown behind the product, which keeps the focus.
            with self.assertRaises(AssertionError):
                wait_until(lambda: session.active_frames() != [(session.product.pid,
                                                                 PRODUCT_TITLE)],
                           2, "the focus to move")


def _running(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


class SwayTest(_ContextHelp, unittest.TestCase):
    DESKTOP = "sway"


class MutterTest(_ContextHelp, unittest.TestCase):
    DESKTOP = "mutter"


class KWinTest(_ContextHelp, unittest.TestCase):
    DESKTOP = "kwin"


if __name__ == "__main__":
    unittest.main()
