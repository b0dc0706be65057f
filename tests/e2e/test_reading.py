"""End-to-end tests of reading without a mouse: the find bar, the reading keys while the window
holds the focus, Tab into the page, and what a screen reader finds on the accessibility bus
(see harness.py for the private desktop and accessibility.py for the bus)."""

import os
import time
import unittest

import accessibility as a11y
from find_bar import FindBarReading
from harness import REPORT_SCRIPT, START_TIMEOUT, Session, eventually, wait_until

# A tall page: a word four times (once with a capital), a Persian word twice in a right-to-left
# paragraph, a Russian one twice (once with a capital), two links at the top; it reports its size, scrolling, keys and focused links.
PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Reading test</title>
<style>body { margin: 8px; font-size: 16px; } .tall { height: 4000px; }</style>
<script>
""" + REPORT_SCRIPT + """function size() { return "w=" + window.innerWidth + "&h=" + window.innerHeight; }
window.addEventListener("load", function () { report("loaded", size()); });
window.addEventListener("resize", function () { report("resized", size()); });
window.addEventListener("scroll", function () { report("scrolled", "y=" + window.scrollY); });
document.addEventListener("keydown", function (e) { report("key", "key=" + e.key); });
document.addEventListener("focusin", function (e) { report("focused", "id=" + e.target.id); });
// Where the selection starts: which paragraph, how far into its text.
document.addEventListener("selectionchange", function () {
  var selection = window.getSelection();
  if (selection.rangeCount === 0) return;
  var range = selection.getRangeAt(0);
  var node = range.startContainer;
  var paragraph = node.nodeType === Node.ELEMENT_NODE ? node : node.parentElement;
  var p = Array.prototype.indexOf.call(document.querySelectorAll("p"), paragraph.closest("p"));
  report("selected", "p=" + p + "&o=" + range.startOffset + "&text=" +
         encodeURIComponent(selection.toString()));
});
</script></head>
<body>
<h1>Reading test</h1>
<p><a id="first" href="Zwei.html">First link</a> and <a id="second" href="Zwei.html">second link</a></p>
<p>An apple a day. Apple pie. Under the apple tree.</p>
<p dir="rtl" lang="fa">این کتاب خوب است. کتاب دوم.</p>
<p lang="ru">Файл и файл.</p>
<div class="tall"></div>
<p>The last apple.</p>
</body></html>
"""
SECOND_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Second</title></head><body>
<script>new Image().src = "http://127.0.0.1:%(port)d/second";</script><p>Second page</p>
</body></html>
"""
PAGE_HEIGHT = 692 - 2  # the browser's height inside the pane's bevel
CURRENT_MATCH = (255, 150, 50)  # the find bar's colour for the current match


class ReadingSession(FindBarReading, Session):
    """The viewer on the test page, shown and with the window itself holding the focus."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, help_page=False, **kwargs)

    def __enter__(self):
        super().__enter__()
        try:
            help_dir = os.path.join(self.app_dir, "Help")
            os.makedirs(help_dir)
            for name, text in (("Help.html", PAGE), ("Zwei.html", SECOND_PAGE)):
                with open(os.path.join(help_dir, name), "w", encoding="utf-8") as f:
                    f.write(text % {"port": self.listener.port})
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def open(self, *args):
        self.start_viewer(*args)
        self.window = self.wait_for_window()
        self.listener.wait_for("loaded")
        self.wait_for_focus(self.window)
        return self

    def report_after(self, what, action, where=lambda query: True, step=""):
        """Does `action`, then waits for a `what` report made after it that satisfies `where`."""
        seen = len(self.listener.reports(what))
        action()
        return wait_until(lambda: [q for q in self.listener.reports(what)[seen:] if where(q)],
                          START_TIMEOUT, "the page to report %r %s" % (what, step))[-1]

    def highlighted_pixels(self):
        """How many pixels of the page's top show WebKit's find highlight (pure yellow, a colour
        the test page does not use)."""
        left, top, _, _ = self.geometry(self.window)
        rows = self.screenshot(left, top, 600, 250)
        return sum(1 for row in rows for pixel in row if pixel == (255, 255, 0))

    def type(self, text):
        """Types `text` into the find bar's entry, which holds the focus, and waits until the
        entry holds it. A letter the keyboard's layout lacks xdotool types by remapping a spare
        key for a moment, and GTK, which reads the keyboard's map when it gets to the key, may
        read it after that moment on a busy machine and get nothing. So Persian text is typed on
        a Persian layout, kept until the entry holds the text."""
        persian = any("\u0600" <= letter <= "\u06ff" for letter in text)
        if persian:
            self.x("setxkbmap", "-layout", "ir", check=True)
        held = []
        def typed():
            held[:] = [e.get("text") for e in a11y.find(a11y.tree(self), name="Find in page")]
            return text in held
        try:
            self.x("xdotool", "type", "--delay", "20", text, check=True)
            wait_until(typed, START_TIMEOUT, "the find bar to hold %r" % text)
        except AssertionError as e:
            raise AssertionError("%s; it held %r" % (e, held)) from None
        finally:
            if persian:
                self.x("setxkbmap", "-layout", "us", check=True)


class FindTest(unittest.TestCase):
    """Ctrl+F, find as you type, next and previous with wrapping, the case rule, not found, a
    Persian word; Escape closes the bar first and gives the focus back."""

    def test_find_steps_through_the_matches_and_escape_closes_the_bar_first(self):
        with ReadingSession(window_manager=False) as session:
            session.open()
            # The bar takes its height from the page rather than covering it.
            page = session.report_after("resized", lambda: session.key("ctrl+f"))
            self.assertLess(int(page["h"]), PAGE_HEIGHT)
            self.assertGreater(int(page["h"]), PAGE_HEIGHT - 100)
            session.type("apple")
            session.wait_for_status("1 of 4", "after typing")
            # The three matches at the top are highlighted (each some 40 × 18 pixels).
            wait_until(lambda: session.highlighted_pixels() > 3 * 200, START_TIMEOUT,
                       "the matches to be highlighted")
            for keys, expected in (("Return", "2 of 4"), ("F3", "3 of 4"), ("Return", "4 of 4"),
                                   ("Return", "1 of 4"), ("shift+Return", "4 of 4"),
                                   ("shift+F3", "3 of 4")):
                session.key(keys)
                session.wait_for_status(expected, "after " + keys)
            # A capital makes the search tell case apart.
            session.key("ctrl+a")
            session.type("Apple")
            session.wait_for_status("1 of 1", "for 'Apple'")
            session.key("ctrl+a")
            session.type("applesauce")
            session.wait_for_status("Not found", "for 'applesauce'")
            session.key("ctrl+a")
            session.type("کتاب")
            session.wait_for_status("1 of 2", "for a Persian word")
            session.key("Return")
            session.wait_for_status("2 of 2", "for the Persian word's next match")
            # Escape closes the bar and the page gets its height back; the window holds the
            # focus again, so the next Escape ends the viewer.
            page = session.report_after("resized", lambda: session.key("Escape"))
            self.assertEqual(int(page["h"]), PAGE_HEIGHT)
            wait_until(lambda: session.highlighted_pixels() == 0, START_TIMEOUT,
                       "the highlights to go")
            self.assertTrue(session.stays_running(1.0), "Escape closing the bar ended the viewer")
            session.key("Escape")
            self.assertEqual(session.wait_for_exit(), 0)

    def test_focus_goes_back_to_the_page_and_f3_repeats_the_last_search(self):
        with ReadingSession(window_manager=False) as session:
            session.open()
            session.report_after("focused", lambda: session.key("Tab"))
            session.key("ctrl+f")
            session.type("apple")
            session.wait_for_status("1 of 4")
            # With the bar open, Escape in the page is the page's and leaves the bar open.
            session.click(session.window, 400, 400)
            self.assertEqual(session.report_after("key", lambda: session.key("Escape"))["key"],
                             "Escape")
            eventually(lambda: self.assertEqual(session.find_bar_status(), "1 of 4"))
            session.key("ctrl+f")
            session.report_after("resized", lambda: session.key("Escape"),
                                 where=lambda q: int(q["h"]) == PAGE_HEIGHT)
            # Back in the page: its keys reach it, Escape included, and the viewer stays.
            self.assertEqual(session.report_after("key", lambda: session.key("x"))["key"], "x")
            session.key("Escape")
            self.assertTrue(session.stays_running(1.0))
            # F3 with the bar closed goes on from the selection to the next match of the last
            # search, one match a press and in order. The click above left the caret below the
            # first paragraph, so the next match is the last one, far down; then the search
            # wraps to the first two. Each press waits for the match it must select: presses
            # sent blind can all be handled within one frame, whose single scroll report then
            # shows only where the last one ended.
            steps = ((4, 9, "the last match"), (1, 3, "the first match"),
                     (1, 16, "the second match"))
            for paragraph, offset, step in steps:
                session.report_after(
                    "selected", lambda: session.key("F3"), step="for F3 to " + step,
                    where=lambda q, p=paragraph, o=offset: (q["p"], q["o"], q["text"].lower())
                    == (str(p), str(o), "apple"))
                if paragraph == 4:
                    wait_until(lambda: any(int(q["y"]) > 2000
                                           for q in session.listener.reports("scrolled")),
                               START_TIMEOUT, "F3 to scroll to the last match")
            self.assertIsNone(session.find_bar_status())


    def test_a_new_search_starts_at_the_top_of_what_is_shown(self):
        with ReadingSession(window_manager=False) as session:
            session.open()
            session.report_after("scrolled", lambda: session.key("End"),
                                 where=lambda q: int(q["y"]) > 3000)
            session.key("ctrl+f")
            session.type("apple")
            session.wait_for_status("4 of 4")
            session.key("Return")
            session.wait_for_status("1 of 4", "after wrapping to the start")


    def test_ctrl_f_on_a_cyrillic_layout_and_the_case_of_cyrillic_letters(self):
        with ReadingSession(window_manager=False) as session:
            session.open()
            # On a Russian layout the F key reads Ctrl+А; it opens the bar as well.
            session.x("setxkbmap", "-layout", "ru,us", check=True)
            session.report_after("resized", lambda: session.key("ctrl+Cyrillic_a"))
            session.type("файл")
            session.wait_for_status("1 of 2", "for 'файл'")
            # Opening the bar again selects its text, which the next typing replaces.
            session.key("Escape")
            session.key("ctrl+Cyrillic_a")
            session.type("Файл")
            session.wait_for_status("1 of 1", "for 'Файл'")
            # Reopened, the bar counts its text's matches at once and selects one at Enter.
            session.key("Escape")
            session.key("ctrl+Cyrillic_a")
            session.wait_for_status("1 match", "in the reopened bar")
            session.key("Return")
            session.wait_for_status("1 of 1", "after Enter in the reopened bar")

    def test_the_readers_shortcuts_work_in_the_find_bar(self):
        with ReadingSession(window_manager=False) as session:
            session.open()
            session.key("ctrl+f")
            session.type("apple")
            session.wait_for_status("1 of 4")
            # The zoom keys zoom the page (its width in CSS pixels follows), the focus staying in
            # the bar, which goes on finding.
            width = int(session.listener.latest("resized")["w"])
            for keys, wider in (("ctrl+plus", False), ("ctrl+0", None), ("ctrl+minus", True),
                                ("ctrl+0", None)):
                page = session.report_after(
                    "resized", lambda: session.key(keys), step="after " + keys,
                    where=lambda q: (int(q["w"]) > width) is wider if wider is not None
                    else int(q["w"]) == width)
                self.assertTrue(wider is None or int(page["w"]) != width)
            session.key("Return")
            session.wait_for_status("2 of 4", "after the zoom keys")
            # F6 hands the focus to the page, whose keys then reach it.
            session.key("F6")
            self.assertEqual(session.report_after("key", lambda: session.key("x"))["key"], "x")
            # Alt+Left and Alt+Right walk the history from the bar, which stays open.
            session.key("ctrl+f")
            session.key("Escape")
            session.report_after("focused", lambda: session.key("Tab"))
            session.report_after("second", lambda: session.key("Return"))
            session.key("ctrl+f")
            session.report_after("loaded", lambda: session.key("alt+Left"),
                                 step="after Alt+Left in the bar")
            session.report_after("second", lambda: session.key("alt+Right"),
                                 step="after Alt+Right in the bar")
            # Ctrl+P prints from the bar too.
            session.key("ctrl+f")
            session.key("ctrl+p")
            wait_until(lambda: session.windows("Print"), START_TIMEOUT,
                       "the print dialog after Ctrl+P in the bar")

    def test_the_current_match_has_its_own_strong_colour_on_light_and_dark_pages(self):
        for background, text in (("white", "black"), ("#121212", "#ddd")):
            with self.subTest(background=background), \
                    ReadingSession(window_manager=False) as session:
                path = os.path.join(session.app_dir, "Help", "Help.html")
                with open(path, encoding="utf-8") as f:
                    page = f.read()
                with open(path, "w", encoding="utf-8") as f:
                    f.write(page.replace("body { margin: 8px;", "body { margin: 8px; background: %s;"
                                         " color: %s;" % (background, text)))
                session.open()
                session.key("ctrl+f")
                session.type("apple")
                session.wait_for_status("1 of 4")
                first = eventually(lambda: self.assert_current_match_marked(session, 2))
                session.key("Return")
                session.wait_for_status("2 of 4")
                second = eventually(lambda: self.assert_current_match_marked(session, 2))
                self.assertGreater(second[0], first[1], "the mark did not move to the next match")
                # Typed on: the longer text's matches are marked, and readable, in their turn.
                session.x("xdotool", "type", "--delay", "20", " pie", check=True)
                session.wait_for_status("1 of 1", "after typing on")
                eventually(lambda: self.assert_current_match_marked(session, 0))

    def assert_current_match_marked(self, session, others):
        """Checks that one match at the page's top is drawn in the current match's orange, with
        dark text on it, and `others` in yellow; gives the orange box's left and right edges."""
        left, top, _, _ = session.geometry(session.window)
        rows = session.screenshot(left, top, 600, 250)
        orange = [(x, y) for y, row in enumerate(rows) for x, pixel in enumerate(row)
                  if max(abs(a - b) for a, b in zip(pixel, CURRENT_MATCH)) <= 8]
        self.assertGreater(len(orange), 200, "no current match drawn in its own colour")
        xs, ys = [x for x, _ in orange], [y for _, y in orange]
        box = [rows[y][x] for y in range(min(ys), max(ys) + 1)
               for x in range(min(xs), max(xs) + 1)]
        self.assertGreater(sum(1 for pixel in box if sum(pixel) < 200), 20,
                           "the current match's text is not dark on its colour")
        yellow = [(x, y) for y, row in enumerate(rows) for x, pixel in enumerate(row)
                  if pixel == (255, 255, 0)]
        self.assertGreaterEqual(len(yellow), others * 200, "the other matches are not yellow")
        # Each yellow match has dark text on it, whatever the page's own text colour: its box
        # is a run of columns holding yellow, apart from the others by a gap.
        columns = sorted({x for x, _ in yellow})
        runs = []
        for x in columns:
            if runs and x - runs[-1][1] <= 3:
                runs[-1][1] = x
            else:
                runs.append([x, x])
        runs = [run for run in runs if run[1] - run[0] > 10]
        self.assertEqual(len(runs), others, "yellow boxes at %r" % runs)
        for first, last in runs:
            ys = [y for x, y in yellow if first <= x <= last]
            text = [rows[y][x] for y in range(min(ys), max(ys) + 1) for x in range(first, last + 1)
                    if sum(rows[y][x]) < 200]
            self.assertGreater(len(text), 20, "a yellow match at x %d-%d shows no dark text"
                               % (first, last))
        # One match, at one place: no more orange than a word's box.
        self.assertLess(max(xs) - min(xs), 80)
        return min(xs), max(xs)


class KeyboardReadingTest(unittest.TestCase):
    """The reading keys scroll the page at start-up without taking the focus; Tab goes into it."""

    def test_reading_keys_scroll_the_page_and_escape_still_ends_the_viewer(self):
        with ReadingSession(window_manager=False) as session:
            session.open()
            def y_after(keys, where):
                """Presses keys, waits for a scroll that `where` accepts, and returns where the
                page comes to rest: the page may scroll smoothly, in many steps."""
                session.report_after("scrolled", lambda: session.key(keys), where=where,
                                     step="after " + keys)
                return settled_y()
            def settled_y():
                last = []
                def at_rest():
                    count = len(session.listener.reports("scrolled"))
                    last.append((count, time.monotonic()))
                    same = [t for c, t in last if c == count]
                    return time.monotonic() - same[0] > 0.5
                wait_until(at_rest, START_TIMEOUT, "the page to stop scrolling")
                return int(session.listener.latest("scrolled")["y"])
            line = y_after("Down", lambda q: int(q["y"]) > 0)
            self.assertLess(line, PAGE_HEIGHT // 2)
            page = y_after("Page_Down", lambda q: int(q["y"]) > line + PAGE_HEIGHT // 2)
            space = y_after("space", lambda q: int(q["y"]) > page + PAGE_HEIGHT // 2)
            self.assertLess(y_after("shift+space", lambda q: int(q["y"]) < space), space)
            self.assertLess(space - page, PAGE_HEIGHT)
            end = y_after("End", lambda q: int(q["y"]) > 3000)
            self.assertLess(y_after("Page_Up", lambda q: int(q["y"]) < end), end - PAGE_HEIGHT // 2)
            y_after("Up", lambda q: int(q["y"]) < end - PAGE_HEIGHT // 2)
            self.assertEqual(y_after("Home", lambda q: int(q["y"]) == 0), 0)
            # None of them reached the page as a key or moved the focus into it.
            self.assertEqual(session.listener.reports("key"), [])
            self.assertEqual(session.listener.reports("focused"), [])
            session.key("Escape")
            self.assertEqual(session.wait_for_exit(), 0)

    def test_tab_reaches_the_links_and_enter_follows_one(self):
        with ReadingSession(window_manager=False) as session:
            session.open()
            focused = lambda keys: session.report_after("focused", lambda: session.key(keys),
                                                        step="after " + keys)["id"]
            self.assertEqual(focused("Tab"), "first")
            self.assertEqual(focused("Tab"), "second")
            self.assertEqual(focused("shift+Tab"), "first")
            session.key("Return")
            session.listener.wait_for("second")

    def test_shift_tab_reaches_the_last_link(self):
        with ReadingSession(window_manager=False) as session:
            session.open()
            self.assertEqual(session.report_after("focused", lambda: session.key("shift+Tab"))["id"],
                             "second")

    def test_f6_puts_the_focus_into_the_page(self):
        with ReadingSession(window_manager=False) as session:
            session.open()
            session.key("F6")
            self.assertEqual(session.report_after("key", lambda: session.key("x"))["key"], "x")
            session.key("Escape")
            self.assertTrue(session.stays_running(1.0), "Escape in the page ended the viewer")


class AccessibilityTest(unittest.TestCase):
    """What a screen reader finds through AT-SPI."""

    def test_window_is_a_frame_with_the_page_document_inside(self):
        with ReadingSession(window_manager=False) as session:
            session.open()
            def page_tree():
                tree = a11y.tree(session)
                return tree if a11y.find(tree, role="document web") else None
            wait_until(page_tree, START_TIMEOUT, "the page on the accessibility bus")

            # The browser fills in the page's objects in its own time: each look is a new one.
            def page_described():
                frames = a11y.find(a11y.tree(session), role="frame", name="User's Manual")
                self.assertEqual(len(frames), 1)
                documents = a11y.find(frames[0], role="document web")
                self.assertEqual([d["name"] for d in documents], ["Reading test"])
                document = documents[0]
                self.assertEqual([h["text"] for h in a11y.find(document, role="heading")],
                                 ["Reading test"])
                self.assertEqual([link["name"] for link in a11y.find(document, role="link")],
                                 ["First link", "second link"])
                text = a11y.all_text(document)
                self.assertIn("Under the apple tree.", text)
                self.assertIn("کتاب دوم", text)
            eventually(page_described)

            # The find bar's entry and its count.
            session.key("ctrl+f")
            session.type("apple")
            session.wait_for_status("1 of 4")
            def entry_described():
                entries = a11y.find(a11y.tree(session), name="Find in page")
                self.assertEqual([e.get("text") for e in entries], ["apple"])
                self.assertTrue(entries[0]["focused"])
            eventually(entry_described)
            # Its close button, pressed as a screen reader would: the bar goes, the window holds
            # the focus again and Escape ends the viewer.
            self.assertTrue(a11y.press(session, "Close"))
            wait_until(lambda: session.find_bar_status() is None, START_TIMEOUT,
                       "the find bar to close")
            session.key("Escape")
            self.assertEqual(session.wait_for_exit(), 0)

    def test_credits_box_is_a_dialog_whose_ok_button_can_be_pressed(self):
        with ReadingSession() as session:
            session.start_viewer("/about")
            def dialog():
                found = a11y.find(a11y.tree(session), role="dialog")
                return found[0] if found else None
            wait_until(dialog, START_TIMEOUT, "the credits box on the accessibility bus")

            def box_described():
                box = dialog()
                self.assertIsNotNone(box)
                self.assertEqual(box["name"], "User's Manual")
                self.assertIn("Dr. Tarvendel", a11y.all_text(box))
                self.assertEqual([b["name"] for b in a11y.find(box, role="push button")], ["OK"])
            eventually(box_described)
            self.assertTrue(a11y.press(session, "OK"))
            session.wait_for_window()
            session.listener.wait_for("loaded")
