"""End-to-end tests of how the viewer's search reads the manual: pages made to keep the parser
busy never hold up the viewer's end, pages and folders reached through symbolic links are searched
once each, and a page swapped between a file and a FIFO never freezes the window. What the pages
do is read through the accessibility bus (their titles), not through the network."""

import os
import threading
import time
import unittest

import accessibility as a11y
from harness import START_TIMEOUT, eventually, wait_until
from test_search import SearchSession

START = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Start \u2014 Tool 1.0 documentation</title></head>
<body><h1>Welcome</h1><p>The start page.</p>%s</body></html>
"""


def slow_page(attributes):
    """A tag with many attributes: libxml2 checks each against all before it."""
    return "<p " + " ".join("a%d" % i for i in range(attributes)) + ">wombat</p>"


class ReadingSession(SearchSession):
    def open(self):
        self.start_viewer()
        self.window = self.wait_for_window()
        self.document("Start", "at start-up")
        self.wait_for_focus(self.window)

    def reading_note(self):
        labels = [label for label in a11y.find(a11y.tree(self), role="label",
                                               text=r"^Reading pages")
                  if label["showing"]]
        return labels[0]["text"] if labels else None


class SearchReadingTest(unittest.TestCase):
    def test_escape_ends_the_viewer_while_pages_that_keep_the_parser_busy_are_read(self):
        with ReadingSession() as session:
            session.write("Help.html", START % "")
            # Each would keep libxml2 busy for minutes; together they keep every reader busy.
            page = slow_page(300000)
            for i in range(40):
                session.write("slow/p%02d.html" % i, page)
            session.open()
            session.search_all("wombat")
            wait_until(session.reading_note, START_TIMEOUT, "the bar to say pages are read")
            # Escape closes the bar, the next one ends the viewer: at once, though the pages
            # being read are far from read.
            session.key("Escape")
            self.assertTrue(session.stays_running(0.5), "Escape closing the bar ended the viewer")
            session.key("Escape")
            self.assertEqual(session.wait_for_exit(timeout=5.0), 0, session.viewer_output())

    def test_pages_through_links_once_each_and_hostile_pages_read_as_they_show(self):
        with ReadingSession() as session:
            session.write("Help.html", START % "")
            # Debian's documentation packages link folders and pages into the manual.
            shared = os.path.join(session.root, "shared docs")
            os.makedirs(os.path.join(shared, "library"))
            with open(os.path.join(shared, "library", "bisect.html"), "w") as f:
                f.write("<meta charset=utf-8><title>bisect \u2014 Tool 1.0 documentation</title>"
                        "<div role=navigation>Previous topic quokka-menu</div>"
                        "<div role=main><h1>bisect<a class=headerlink href=#b>\u00b6</a></h1>"
                        "<p>The quokka bisects.</p></div>")
            with open(os.path.join(shared, "guide.html"), "w") as f:
                f.write("<meta charset=utf-8>"
                        "<title>Using <vector> \u2014 Tool 1.0 documentation</title>"
                        "<p>A quokka guide.</p>")
            os.symlink(shared, os.path.join(session.help_dir(), "python"))
            os.makedirs(os.path.join(session.help_dir(), "more"))
            os.symlink(os.path.join(shared, "guide.html"),
                       os.path.join(session.help_dir(), "more", "b guide.html"))
            os.symlink(os.path.join(shared, "guide.html"),
                       os.path.join(session.help_dir(), "more", "a guide.html"))
            os.symlink(session.help_dir(), os.path.join(session.help_dir(), "more", "loop"))
            # Headings never closed, each a heading as in a browser.
            session.write("headings.html", "<title>Headings \u2014 Tool 1.0 documentation</title>"
                          + "<h1>quokka " * 50000)
            # Deep nesting, then end tags that close nothing: given up and counted.
            session.write("strays.html", "<div>" * 100000 + "</p>" * 175000 + "quokka")
            session.open()
            session.search_all("quokka")

            def results_listed():
                results = session.document("Search: quokka")
                text = a11y.all_text(results)
                self.assertIn("3 pages found for", text)
                self.assertIn("1 page could not be read.", text)
                links = [link["name"] for link in a11y.find(results, role="link")]
                # The part every title shares is left out; the title's markup is as written.
                self.assertCountEqual(links, ["Headings", "bisect", "Using <vector>"])
                self.assertIn("more/a guide.html", text)
                self.assertNotIn("b guide.html", text)
                self.assertNotIn("loop", text)
                self.assertIn("python/library/bisect.html", text)
                self.assertNotIn("quokka-menu", text)
                self.assertNotIn("\u00b6", text)
                return results
            eventually(results_listed)
            # The page through the linked folder opens from its result.
            self.assertTrue(a11y.press(session, "bisect"))
            session.document("bisect \u2014 Tool", "after following the result")
            session.key("Escape")
            session.assert_viewer_running()

    def test_a_page_swapped_between_a_file_and_a_fifo_never_freezes_the_window(self):
        with ReadingSession() as session:
            # The start page fetches the swapped page again and again, and says in its title
            # how many answers came back.
            script = """<script>
            var answers = 0;
            function next() {
              if (answers >= 200) { document.title = "Fetched " + answers; return; }
              fetch("swap.html?n=" + answers).then(function (r) { return r.text(); })
                .catch(function () {}).then(function () { answers++; next(); });
            }
            window.addEventListener("load", next);
            </script>"""
            session.write("Help.html", START % script)
            session.write("swap.html", "<title>Swap</title><p>quokka</p>")
            help_dir = session.help_dir()
            page = os.path.join(help_dir, "swap.html")
            regular, fifo = os.path.join(help_dir, ".r.tmp"), os.path.join(help_dir, ".f.tmp")
            stop = threading.Event()

            def swap():
                while not stop.is_set():
                    try:
                        os.mkfifo(fifo)
                        os.rename(fifo, page)
                        time.sleep(0.001)
                        with open(regular, "w") as f:
                            f.write("<p>quokka</p>")
                        os.rename(regular, page)
                    except OSError:
                        pass
                    time.sleep(0.001)
            swapper = threading.Thread(target=swap)
            swapper.start()
            try:
                session.start_viewer()
                session.window = session.wait_for_window()
                session.document("Fetched 200", "after the fetches")
                session.wait_for_focus(session.window)
                # The search's readers meet the swapped page too.
                session.search_all("quokka")
                eventually(lambda: self.assertIn(
                    "found for", a11y.all_text(session.document("Search: quokka"))))
            finally:
                stop.set()
                swapper.join()
            session.assert_viewer_running()


if __name__ == "__main__":
    unittest.main()
