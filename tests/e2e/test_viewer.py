"""End-to-end tests of the built viewer on a private display server (see harness.py).

The suite runs once on X11 and once on Wayland (MV_DISPLAY_SERVER); the few checks that need what
only X11 shows other clients say so."""

import os
import re
import signal
import unittest

import accessibility
from harness import (CAPTION, DISPLAY_SERVER, SCREEN_HEIGHT, SCREEN_WIDTH, START_TIMEOUT, Session,
                     eventually, wait_until,
                     x11_only)

CLIENT_WIDTH, CLIENT_HEIGHT = 944, 692
# The manual pane's one-pixel bevel keeps the browser inside it on every side.
BEVEL = 1
CREDITS_LINES = ["System Analizing and Programming by", "Dr. Tarvendel"]


def assert_frame_centred(test, session, window):
    """The window's outer frame (client area plus the window manager's frame) is centred; a frame
    larger than the screen is moved onto its top left corner. On Wayland the compositor places
    windows, not the program: there the outer frame only has to lie on the screen."""
    if session.wayland:
        assert_frame_on_screen(test, session, window)
        return
    left, top, width, height = session.geometry(window)
    frame_left, frame_right, frame_top, frame_bottom = session.frame_extents(window)
    outer_width = width + frame_left + frame_right
    outer_height = height + frame_top + frame_bottom
    expected = (max(0, (SCREEN_WIDTH - outer_width) // 2) + frame_left,
                max(0, (SCREEN_HEIGHT - outer_height) // 2) + frame_top)
    test.assertLessEqual(abs(left - expected[0]), 1, ((left, top), expected))
    test.assertLessEqual(abs(top - expected[1]), 1, ((left, top), expected))


def assert_frame_on_screen(test, session, window, screen=(SCREEN_WIDTH, SCREEN_HEIGHT)):
    left, top, width, height = session.geometry(window)
    frame_left, frame_right, frame_top, frame_bottom = session.frame_extents(window)
    outer = (left - frame_left, top - frame_top, left + width + frame_right,
             top + height + frame_bottom)
    test.assertTrue(outer[0] >= 0 and outer[1] >= 0 and outer[2] <= screen[0]
                    and outer[3] <= screen[1], (outer, screen))


class StartupTest(unittest.TestCase):
    """What a reader sees when the viewer opens, with and without a window manager."""

    def check_window_and_page(self, session):
        window = session.wait_for_window()
        page = session.listener.wait_for("loaded")
        # The window manager frames and places the window in its own time.
        def placed():
            self.assertEqual(session.geometry(window)[2:], (CLIENT_WIDTH, CLIENT_HEIGHT))
            assert_frame_centred(self, session, window)
        eventually(placed)
        # The browser fills the pane, one pixel inside its bevel.
        self.assertEqual((int(page["w"]), int(page["h"])),
                         (CLIENT_WIDTH - 2 * BEVEL, CLIENT_HEIGHT - 2 * BEVEL))
        session.wait_for_page_drawn(window)
        # The application id, which desktops match to the desktop entry of that name, and (X11
        # shows it) the badge icon at every size it is drawn in.
        app_id = session.app_id(window)
        if session.wayland:
            self.assertEqual(app_id, "org.manualviewer.Viewer")
        else:
            self.assertEqual(app_id, ["org.manualviewer.Viewer", "org.manualviewer.Viewer"])
        # A screen reader announces the program by the product's name, not by that id.
        eventually(lambda: self.assertEqual((accessibility.tree(session) or {}).get("name"),
                                            "User's Manual"))
        if not session.wayland:
            icons = session.x("xprop", "-id", str(window), "_NET_WM_ICON")
            self.assertEqual(sorted(set(re.findall(r"Icon \((\d+) x \1\)", icons)), key=int),
                             ["16", "24", "32", "48"])
        return window

    def test_opens_centred_with_the_page_loaded(self):
        # A Wayland compositor is always its own window manager.
        for window_manager in (True,) if DISPLAY_SERVER == "wayland" else (False, True):
            with self.subTest(window_manager=window_manager), \
                    Session(window_manager=window_manager) as session:
                session.start_viewer()
                window = self.check_window_and_page(session)
                if window_manager and not session.wayland:
                    eventually(lambda: self.assertNotEqual(
                        session.frame_extents(window), (0, 0, 0, 0),
                        "the window manager should frame the window"))
                session.wait_for_focus(window)
                session.key("Escape")
                self.assertEqual(session.wait_for_exit(), 0)
                session.wait_for_no_leftovers()

    def test_larger_text_scales_the_window(self):
        # 1.5 × 96 = 144 pixels per inch, the resolution GTK reports for the screen: the stored
        # sizes grow with the text, to about 1416 × 1038, past the screen; so the window opens
        # shrunk to fit it (there is no frame: no window manager on X11, and on Wayland none
        # that the program is told of).
        with Session(window_manager=False) as session:
            session.start_viewer(extra_env={"GDK_DPI_SCALE": "1.5"})
            window = session.wait_for_window()
            page = session.listener.wait_for("loaded")
            def scaled():
                width, height = session.geometry(window)[2:]
                self.assertEqual((width, height), (SCREEN_WIDTH, SCREEN_HEIGHT))
                # WebKit zooms the page by the same factor: the page counts fewer, larger pixels.
                self.assertAlmostEqual(int(page["w"]) * 1.5, width - 2 * BEVEL, delta=2)
                self.assertAlmostEqual(int(page["h"]) * 1.5, height - 2 * BEVEL, delta=2)
                if not session.wayland:
                    assert_frame_centred(self, session, window)
            eventually(scaled)

    def test_a_screen_smaller_than_the_window_gets_it_shrunk_to_fit(self):
        screen = (800, 600)
        with Session(screen=screen) as session:
            session.start_viewer()
            window = session.wait_for_window()
            page = session.listener.wait_for("loaded")
            def fitted():
                left, top, width, height = session.geometry(window)
                if session.wayland:
                    # The compositor tells a program nothing of the frame it draws around its
                    # window (sway's title bar and borders here), so the client area takes the
                    # whole screen, and where it goes is the compositor's choice.
                    self.assertEqual((width, height), screen)
                else:
                    # Larger than the screen both ways, the outer frame fills it.
                    frame_left, frame_right, frame_top, frame_bottom = \
                        session.frame_extents(window)
                    self.assertEqual((left - frame_left, top - frame_top,
                                      width + frame_left + frame_right,
                                      height + frame_top + frame_bottom), (0, 0) + screen)
                # The page follows the window's size.
                self.assertEqual((int(page["w"]), int(page["h"])),
                                 (width - 2 * BEVEL, height - 2 * BEVEL))
            eventually(fitted)
            session.wait_for_page_drawn(window)
            session.wait_for_focus(window)
            session.key("Escape")
            self.assertEqual(session.wait_for_exit(), 0)

    def test_at_twice_the_scale_the_window_fits_a_full_hd_screen(self):
        # 1920 × 1080 device pixels are 960 × 540 of GDK's: the 944 × 692 window is too tall and
        # opens 540 high. The scale is GDK_SCALE on X11, the output's own on Wayland.
        with Session(window_manager=False, screen=(1920, 1080), scale=2) as session:
            session.start_viewer(extra_env={} if session.wayland else {"GDK_SCALE": "2"})
            window = session.wait_for_window()
            page = session.listener.wait_for("loaded")
            self.assertEqual((int(page["w"]), int(page["h"])),
                             (CLIENT_WIDTH - 2 * BEVEL, 540 - 2 * BEVEL))
            left, top, width, height = session.geometry(window)
            if session.wayland:  # sway counts GDK's pixels
                self.assertEqual((width, height), (CLIENT_WIDTH, 540))
            else:  # X11 counts device pixels; the window is centred across
                self.assertEqual((left, top, width, height),
                                 ((1920 - 2 * CLIENT_WIDTH) // 2, 0, 2 * CLIENT_WIDTH, 1080))

    @unittest.skipUnless(DISPLAY_SERVER == "wayland", "one of the Wayland cases")
    def test_below_a_title_bar_that_gtk_draws_the_window_fits_a_low_screen(self):
        # Weston, as GNOME, leaves the title bar to the program: GTK draws it above the client
        # area (37 pixels in its default theme), and 692 + 37 is more than 720.
        with Session(display_server="weston", screen=(1280, 720)) as session:
            session.start_viewer()
            page = session.listener.wait_for("loaded")
            self.assertEqual(int(page["w"]), CLIENT_WIDTH - 2 * BEVEL)
            client_height = int(page["h"]) + 2 * BEVEL
            self.assertLess(client_height, CLIENT_HEIGHT, page)
            self.assertTrue(30 <= 720 - client_height <= 60, "room left for the title bar: %d"
                            % (720 - client_height))
            # The compositor's end is the session's end here too.
            session.end_display()
            self.assertEqual(session.wait_for_exit(), 0, session.viewer_output())

    def test_finds_its_manual_under_a_path_longer_than_260_characters(self):
        deep = ("Mänual dir ü", "Документация " * 8, "Руководство " * 8,
                "長い名前のフォルダ ü " * 8)
        with Session(window_manager=False, app_folder=deep) as session:
            self.assertGreater(len(session.app_dir), 260)
            session.start_viewer()
            session.wait_for_window()
            session.listener.wait_for("loaded")
            session.viewer.send_signal(signal.SIGTERM)
            self.assertEqual(session.wait_for_exit(), 0)

    def test_a_second_start_opens_a_second_window(self):
        with Session() as session:
            first = session.start_viewer()
            session.listener.wait_for("loaded")
            second = session.start_viewer()
            wait_until(lambda: len(session.listener.reports("loaded")) == 2, 30,
                       "the second viewer's page")
            windows = wait_until(lambda: session.windows_of_type("NORMAL")
                                 if len(session.windows_of_type("NORMAL")) == 2 else None, 30,
                                 "two windows")
            # Each ends on its own: Escape in the focused one leaves the other running.
            session.wait_for_focus(windows[-1])
            session.key("Escape")
            ended = wait_until(lambda: [v for v in (first, second) if v.poll() is not None], 15,
                               "one viewer to end")
            self.assertEqual([v.returncode for v in ended], [0])
            running = first if ended[0] is second else second
            self.assertIsNone(running.poll())
            running.send_signal(signal.SIGTERM)
            self.assertEqual(running.wait(15), 0)

    @x11_only("xdotool resizes the window")
    def test_resizing_smaller_keeps_the_browser_filling_the_window(self):
        with Session() as session:
            session.start_viewer()
            window = session.wait_for_window()
            session.listener.wait_for("loaded")
            for width, height in ((500, 300), (1100, 800)):
                session.x("xdotool", "windowsize", str(window), str(width), str(height),
                          check=True)
                page = session.listener.wait_for(
                    "resized", where=lambda q: (q["w"], q["h"]) == (str(width - 2 * BEVEL),
                                                                    str(height - 2 * BEVEL)))
                self.assertTrue(page)
                self.assertEqual(session.geometry(window)[2:], (width, height))

    def test_keeps_no_browsing_data(self):
        with Session(window_manager=False) as session:
            session.start_viewer()
            session.listener.wait_for("loaded")
            session.viewer.send_signal(signal.SIGTERM)
            self.assertEqual(session.wait_for_exit(), 0)
            session.wait_for_no_leftovers()
            # The sandbox notes where its accessibility bus is (and leaves sockets beside it) under
            # ~/.cache/webkitgtk; what must never appear is website data: caches, cookies, local
            # storage, databases, history.
            stored = []
            for folder, _, files in os.walk(session.home):
                for name in files:
                    path = os.path.join(folder, name)
                    if os.path.isfile(path) and not os.path.islink(path):
                        stored.append(os.path.relpath(path, session.home))
            sandbox_notes = re.compile(
                r"\.cache/(webkitgtk/at-spi-bus|\.flatpak/webkit-[\d-]+/bwrapinfo\.json)$")
            data = [p for p in stored if not sandbox_notes.match(p) and (
                "webkit" in p.lower() or p.startswith(os.path.join(".local", "share")))]
            self.assertEqual(data, [])


class InputTest(unittest.TestCase):
    """Keys, clicks and links: Escape, the browser's focus, following links, closing the frame."""

    def test_escape_ends_the_viewer_whatever_the_modifiers(self):
        for keys in ("Escape", "shift+Escape"):
            with self.subTest(keys=keys), Session() as session:
                session.start_viewer()
                window = session.wait_for_window()
                session.wait_for_focus(window)
                session.key(keys)
                self.assertEqual(session.wait_for_exit(), 0)
                self.assertEqual(session.listener.reports("key"), [],
                                 "Escape went to the page rather than to the window")

    @x11_only("the page is clicked through XTEST")
    def test_links_lead_to_pages_and_pictures_beside_the_manual(self):
        with Session(window_manager=False) as session:
            session.start_viewer()
            window = session.wait_for_window()
            session.listener.wait_for("loaded")
            session.click(window, 40, 40)  # the first page's link sits in its top left corner
            session.listener.wait_for("second")
            self.assertEqual(session.listener.wait_for("picture"), {"w": "24", "h": "16"})
            session.viewer.send_signal(signal.SIGTERM)
            self.assertEqual(session.wait_for_exit(), 0)

    @x11_only("the page is clicked through XTEST")
    def test_escape_inside_the_page_leaves_it_open_and_the_frame_closes_it(self):
        with Session() as session:
            session.start_viewer()
            window = session.wait_for_window()
            session.listener.wait_for("loaded")
            session.wait_for_focus(window)
            session.click(window, CLIENT_WIDTH // 2, CLIENT_HEIGHT // 2)
            session.listener.wait_for("clicked")
            session.key("Escape")
            # The page saw the key; give the viewer time to (wrongly) act on it too.
            session.listener.wait_for("key", where=lambda q: q["key"] == "Escape")
            self.assertTrue(session.stays_running(1.5), "Escape in the page ended the viewer")
            eventually(lambda: self.assertEqual(session.windows_of_type("NORMAL"), [window]))
            # Alt+F4 makes the window manager ask the window to close (WM_DELETE_WINDOW).
            session.key("alt+F4")
            self.assertEqual(session.wait_for_exit(), 0)
            session.wait_for_no_leftovers()


class AboutTest(unittest.TestCase):
    """The "/about" switch: the credits box comes first, then the window."""

    def test_credits_box_comes_before_the_window(self):
        for dismiss in ("Return", "Escape", "alt+F4"):
            with self.subTest(dismiss=dismiss), Session() as session:
                session.start_viewer("/about")
                box = session.wait_for_window("_NET_WM_WINDOW_TYPE_DIALOG")
                self.assertEqual(session.windows_of_type("NORMAL"), [],
                                 "the main window is up before the credits box is dismissed")
                session.wait_for_focus(box)
                eventually(lambda: assert_frame_centred(self, session, box))
                if not session.wayland:  # xclip reads the clipboard of X11 only
                    # The box copies its caption and text on Ctrl+C, as the system box does.
                    session.key("ctrl+c")
                    text = wait_until(session.clipboard, 10, "the box's text on the clipboard")
                    lines = [line.strip() for line in text.splitlines()]
                    self.assertIn(CAPTION, lines)
                    for line in CREDITS_LINES:
                        self.assertIn(line, lines)
                    self.assertLess(lines.index(CREDITS_LINES[0]),
                                    lines.index(CREDITS_LINES[1]))

                session.key(dismiss)
                window = session.wait_for_window()
                wait_until(lambda: not session.windows_of_type("DIALOG"), 10,
                           "the credits box to go")
                session.listener.wait_for("loaded")
                session.wait_for_focus(window)
                session.key("Escape")
                self.assertEqual(session.wait_for_exit(), 0)

    def test_double_quotes_in_the_programs_path_keep_the_switch(self):
        for folder in ('a"b', 'a"b c'):
            with self.subTest(folder=folder), Session(app_folder=(folder,)) as session:
                session.start_viewer("/about")
                box = session.wait_for_window("_NET_WM_WINDOW_TYPE_DIALOG")
                session.wait_for_focus(box)
                session.key("Return")
                window = session.wait_for_window()
                session.listener.wait_for("loaded")
                session.wait_for_focus(window)
                session.key("Escape")
                self.assertEqual(session.wait_for_exit(), 0)

    def test_other_switches_show_no_box(self):
        with Session(window_manager=False) as session:
            session.start_viewer("/About")
            session.wait_for_window()
            # Not the switch, so a topic: an absolute path, which the window refuses on a page of
            # its own, saying so on standard error once the box would long have been up.
            wait_until(lambda: "is not shown" in session.viewer_output(), START_TIMEOUT,
                       "the topic's refusal")
            self.assertEqual(session.windows_of_type("DIALOG"), [])
            session.viewer.send_signal(signal.SIGTERM)
            self.assertEqual(session.wait_for_exit(), 0)


class RobustnessTest(unittest.TestCase):
    """A missing manual, signals and the loss of the display."""

    def test_missing_help_folder_leaves_the_window_open(self):
        with Session(help_page=False) as session:
            session.start_viewer()
            window = session.wait_for_window()
            self.assertTrue(session.stays_running(3), "the viewer ended without its manual")
            eventually(lambda: self.assertEqual(session.windows_of_type("NORMAL"), [window]))
            session.wait_for_focus(window)
            session.key("Escape")
            self.assertEqual(session.wait_for_exit(), 0)

    def test_state_pictures_that_are_not_files_neither_hang_nor_stop_it(self):
        # A FIFO exists but is no bitmap: it is reported at start-up, never opened; a directory of
        # that name is no file at all.
        for kind in ("fifo", "directory"):
            with self.subTest(kind=kind), Session() as session:
                path = os.path.join(session.cwd, "res.close.bmp")
                if kind == "fifo":
                    os.mkfifo(path)
                else:
                    os.mkdir(path)
                session.start_viewer()
                if kind == "fifo":
                    box = session.wait_for_window("_NET_WM_WINDOW_TYPE_DIALOG")
                    session.wait_for_focus(box)
                    if not session.wayland:  # xclip reads the clipboard of X11 only
                        session.key("ctrl+c")
                        text = wait_until(session.clipboard, 10, "the box's text on the clipboard")
                        self.assertIn("res.close.bmp", text)
                        self.assertIn("not a regular file", text)
                    session.key("Return")
                window = session.wait_for_window()
                session.listener.wait_for("loaded")
                self.assertEqual(session.windows_of_type("DIALOG"), [])
                session.wait_for_focus(window)
                session.key("Escape")
                self.assertEqual(session.wait_for_exit(), 0)

    def test_termination_signals_end_it_cleanly(self):
        for signal_number in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT):
            with self.subTest(signal=signal_number.name), \
                    Session(window_manager=False) as session:
                session.start_viewer()
                session.wait_for_window()
                session.listener.wait_for("loaded")
                session.viewer.send_signal(signal_number)
                self.assertEqual(session.wait_for_exit(), 0)
                session.wait_for_no_leftovers()

    def test_signal_while_the_credits_box_waits(self):
        with Session(window_manager=False) as session:
            session.start_viewer("/about")
            session.wait_for_window("_NET_WM_WINDOW_TYPE_DIALOG")
            session.viewer.send_signal(signal.SIGTERM)
            self.assertEqual(session.wait_for_exit(), 0)

    @x11_only("another X client destroys the window; Wayland lets no client touch another's")
    def test_another_client_destroying_the_window_ends_it_as_a_close_does(self):
        # xdotool windowclose is XDestroyWindow from another client; with a window manager the
        # window sits in its frame.
        for window_manager in (False, True):
            with self.subTest(window_manager=window_manager), \
                    Session(window_manager=window_manager) as session:
                session.start_viewer()
                window = session.wait_for_window()
                session.listener.wait_for("loaded")
                session.x("xdotool", "windowclose", str(window), check=True)
                self.assertEqual(session.wait_for_exit(), 0, session.viewer_output())
                session.wait_for_no_leftovers()

    def test_losing_the_display_ends_it_cleanly(self):
        for args in ((), ("/about",)):
            with self.subTest(args=args), Session(window_manager=False) as session:
                session.start_viewer(*args)
                if args:
                    session.wait_for_window("_NET_WM_WINDOW_TYPE_DIALOG")
                else:
                    session.wait_for_window()
                    session.listener.wait_for("loaded")
                session.end_display()
                # A crash would show as a negative code (the signal), GDK's own exit as 1.
                self.assertEqual(session.wait_for_exit(), 0, session.viewer_output())
                self.assertEqual(session.viewer_output().count(
                    "manual-viewer: the connection to the display was lost; ending"), 1,
                    session.viewer_output())
                session.wait_for_no_leftovers()
                self.assertFalse([n for n in os.listdir(session.cwd) if n.startswith("core")])


if __name__ == "__main__":
    unittest.main()
