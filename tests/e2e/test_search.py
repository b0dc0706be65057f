"""End-to-end tests of the viewer's own search of every page of the manual: Ctrl+Shift+F and the
find bar's "Search all pages", the results as a page of the manual's origin, a result followed to
its page with the find bar on its first match, and Back through both. One manual is built at test
time by Debian's Sphinx, the other is hand-written HTML with no search of its own (see harness.py
for the private desktop and accessibility.py for what a screen reader finds)."""

import os
import re
import unittest

import accessibility as a11y
from doc_builds import needs_sphinx, sphinx_manual
from find_bar import FindBarReading
from harness import REPORT_SCRIPT, START_TIMEOUT, Session, eventually, wait_until

# Reports every page the pane shows, and where it is scrolled to once it has settled.
PROBE = """
(function () {
""" + REPORT_SCRIPT + """  window.addEventListener("load", function () {
    report("page", "path=" + encodeURIComponent(location.pathname));
  });
  window.addEventListener("scroll", function () { report("scrolled", "y=" + window.scrollY); });
})();
"""
START_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>%(title)s</title>
<script>%(probe)s</script></head>
<body><h1>Welcome</h1><p>%(body)s</p></body></html>
"""


class SearchSession(FindBarReading, Session):
    def __init__(self):
        super().__init__(help_page=False, window_manager=False)

    def help_dir(self):
        return os.path.join(self.app_dir, "Help")

    def write(self, path, text):
        full = os.path.join(self.help_dir(), path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)

    def write_page(self, path, body, title="Start"):
        """A page of the manual that reports itself to the listener."""
        self.write(path, START_PAGE % {"title": title, "body": body,
                                       "probe": PROBE % {"port": self.listener.port}})

    def open(self):
        self.start_viewer()
        self.window = self.wait_for_window()
        self.listener.wait_for("page", where=lambda q: q["path"] == "/Help.html")
        self.wait_for_focus(self.window)

    def pages_seen(self, path):
        return len([q for q in self.listener.reports("page") if q["path"] == path])

    def wait_for_page(self, path, seen_before, step=""):
        wait_until(lambda: self.pages_seen(path) > seen_before, START_TIMEOUT,
                   "the pane to show %s %s" % (path, step))

    def document(self, name_start, step=""):
        """The page the pane shows, as a screen reader finds it, once it is named so."""
        names = []
        def shown():
            documents = [d for d in a11y.find(a11y.tree(self), role="document web")
                         if d["showing"]]
            names[:] = [d["name"] for d in documents]
            documents = [d for d in documents if d["name"].startswith(name_start)]
            return documents[0] if documents else None
        try:
            return wait_until(shown, START_TIMEOUT, "a page named %r %s" % (name_start, step))
        except AssertionError as e:
            raise AssertionError("%s; the pane showed %r" % (e, names)) from None

    def wait_for_find_text(self, text, timeout=START_TIMEOUT):
        """Waits until the find bar's entry holds `text` (typing takes its time on a busy
        machine)."""
        entries = []
        def typed():
            entries[:] = [e.get("text") for e in a11y.find(a11y.tree(self), name="Find in page")]
            return text in entries
        try:
            wait_until(typed, timeout, "the find bar to hold %r" % text)
        except AssertionError as e:
            raise AssertionError("%s; it held %r" % (e, entries)) from None

    def type(self, text):
        self.x("xdotool", "type", "--delay", "20", text, check=True)

    def search_all(self, text):
        """Opens the find bar, types `text` into it and searches every page for it."""
        self.key("ctrl+f")
        self.type_into_find_bar(text)
        self.key("ctrl+shift+f")

    def type_into_find_bar(self, text, attempts=3):
        """Types `text` into the find bar's entry in place of what it holds. Letters that are not
        on the keyboard's layout xdotool types by remapping a spare key for each, and on a busy X
        server a few of them can get lost; then the text is typed again."""
        # GTK reads the keyboard's map when it gets to a key, possibly after xdotool has put
        # its spare key back: Persian is typed on a Persian layout, kept until the entry has it.
        persian = any("\u0600" <= letter <= "\u06ff" for letter in text)
        if persian:
            self.x("setxkbmap", "-layout", "ir", check=True)
        try:
            for attempt in range(attempts):
                self.key("ctrl+a")
                self.type(text)
                try:
                    self.wait_for_find_text(text, timeout=10)
                    return
                except AssertionError:
                    if attempt == attempts - 1:
                        raise
        finally:
            if persian:
                self.x("setxkbmap", "-layout", "us", check=True)

    def back_button(self):
        """The mouse's back button over the page."""
        self.x("xdotool", "mousemove", "--window", str(self.window), "300", "300", "click", "8",
               check=True)


class SearchTest(unittest.TestCase):
    @needs_sphinx
    def test_a_sphinx_manual_searched_a_result_followed_and_back(self):
        with SearchSession() as session:
            # The word far down its page, so the page has to scroll to show it.
            filler = "".join("Paragraph %d of the set-up.\n\n" % i for i in range(80))
            sphinx_manual(session, {
                "index": "Start\n=====\n\nThe start page.\n\n.. toctree::\n\n"
                         "   guide/setup\n   guide/other\n",
                "guide/setup": "Setting up\n==========\n\n" + filler +
                               "The Quokka lives here, and a quokka again.\n",
                "guide/other": "Other things\n============\n\nOne quokka only.\n",
            }, probe=PROBE % {"port": session.listener.port})
            session.write_page("Help.html", "No quokkas on the start page.")
            session.open()

            # Ctrl+Shift+F opens the bar; with a word typed, it searches every page.
            session.key("ctrl+shift+f")
            session.type("quokka")
            session.wait_for_find_text("quokka")
            session.key("ctrl+shift+f")

            # The results page's objects reach the accessibility bus in their own time.
            def results_listed():
                results = session.document("Search: quokka", "after Ctrl+Shift+F")
                text = a11y.all_text(results)
                self.assertIn("3 pages found for", text)
                links = [link["name"] for link in a11y.find(results, role="link")]
                # Where the word stands in a heading or the title first; then how often.
                self.assertEqual(len(links), 3, links)
                self.assertTrue(links[0].startswith("Setting up"), links)
                self.assertIn("guide/setup.html", text)
                return links
            links = eventually(results_listed)

            # Following a result: the page, scrolled to its first match, the bar open on it.
            seen = session.pages_seen("/guide/setup.html")
            self.assertTrue(a11y.press(session, links[0]))
            session.wait_for_page("/guide/setup.html", seen, "after following the result")
            session.wait_for_status("1 of 2", "on the page followed")
            wait_until(lambda: any(int(q["y"]) > 500 for q in session.listener.reports("scrolled")),
                       START_TIMEOUT, "the page to scroll to its first match")

            # Back to the results, then back to where the reader was.
            session.back_button()
            session.document("Search: quokka", "after going back")
            seen = session.pages_seen("/Help.html")
            session.back_button()
            session.wait_for_page("/Help.html", seen, "after going back twice")
            session.assert_viewer_running()

    def test_a_hand_written_manual_through_the_find_bar_with_its_text_escaped(self):
        with SearchSession() as session:
            session.write_page("Help.html", "Welcome.")
            session.write("fa/Ketab.html",
                          "<meta charset=utf-8><title>&lt;b&gt;Books&lt;/b&gt; &amp; more</title>"
                          "<p dir=rtl>\u0627\u06cc\u0646 \u0643\u062a\u0627\u0628 \u062e\u0648\u0628"
                          " \u0627\u0633\u062a.</p><script>var x = '\u06a9\u062a\u0627\u0628';"
                          "</script>")
            session.write("other.html", "<title>Other</title><p>Nothing here.</p>")
            # A page that cannot be read: skipped and counted.
            os.symlink(os.path.join(session.help_dir(), "gone.html"),
                       os.path.join(session.help_dir(), "broken link.html"))
            session.open()

            # The bar's own choice takes its text: a Persian word, which the page writes with
            # the Arabic kaf.
            session.key("ctrl+f")
            session.type_into_find_bar("\u06a9\u062a\u0627\u0628")
            session.wait_for_status("Not found", "on the start page")
            self.assertTrue(a11y.press(session, "Search all pages"))
            def results_listed():
                results = session.document("Search: \u06a9\u062a\u0627\u0628")
                text = a11y.all_text(results)
                self.assertIn("1 page found for", text)
                self.assertIn("1 page could not be read.", text)
                self.assertEqual([link["name"] for link in a11y.find(results, role="link")],
                                 ["<b>Books</b> & more"])
                self.assertIn("\u0627\u06cc\u0646 \u0643\u062a\u0627\u0628", text)
            eventually(results_listed)

            # A word on no page.
            session.key("ctrl+a")
            session.type("zzyzzx")
            session.wait_for_find_text("zzyzzx")
            session.key("ctrl+shift+f")
            eventually(lambda: self.assertIn(
                "No pages found for", a11y.all_text(session.document("Search: zzyzzx"))))

            # A page written while the viewer runs is read at the next search.
            session.write("new/later.html", "<title>Later</title><p>Now zzyzzx is here.</p>")
            self.assertTrue(a11y.press(session, "Search all pages"))
            def found_later():
                results = session.document("Search: zzyzzx")
                return "1 page found for" in a11y.all_text(results)
            wait_until(found_later, START_TIMEOUT, "the new page to be found")
            # Escape closes the bar, the next one ends the viewer: cleanly, search thread and all.
            session.key("Escape")
            self.assertTrue(session.stays_running(1.0), "Escape closing the bar ended the viewer")
            session.key("Escape")
            self.assertEqual(session.wait_for_exit(), 0, session.viewer_output())


class FindBarOnResultsTest(unittest.TestCase):
    """On the results page the find bar speaks of the results and moves through them; the
    reader's shortcuts work while the focus is in the bar, as it is after following a result."""

    def test_the_bar_steps_through_the_results_and_alt_left_goes_back_to_them(self):
        with SearchSession() as session:
            session.write_page("Help.html", "Welcome.")
            for n in range(1, 5):
                session.write_page("page%d.html" % n, "A wombat, and one more wombat.",
                                   title="Page %d" % n)
            session.open()
            session.search_all("wombat")
            results = eventually(lambda: self.assertIn(
                "4 pages found for", a11y.all_text(session.document("Search: wombat"))))
            # The count of the results, not of the query's words on the results page.
            session.wait_for_status("4 pages", "on the results page")
            for keys, expected in (("Return", "1 of 4 pages"), ("Return", "2 of 4 pages"),
                                   ("shift+Return", "1 of 4 pages"),
                                   ("shift+Return", "4 of 4 pages"), ("Return", "1 of 4 pages")):
                session.key(keys)
                session.wait_for_status(expected, "after " + keys)
            # Closing the bar leaves the page's focus on the chosen result: Enter follows it.
            session.key("Escape")
            def focused_result():
                links = [link["name"] for link in a11y.find(session.document("Search: wombat"),
                                                             role="link") if link["focused"]]
                self.assertEqual(len(links), 1, links)
                return links[0]
            chosen = eventually(focused_result)
            path = "/page%s.html" % chosen.split()[-1]
            seen = session.pages_seen(path)
            session.key("Return")
            session.wait_for_page(path, seen, "after Enter on the chosen result")
            # The bar has opened on that page, holding the focus; Alt+Left goes back to the
            # results from there, and Alt+Right forward again.
            session.wait_for_status("1 of 2", "on the page followed")
            self.assertTrue([e for e in a11y.find(a11y.tree(session), name="Find in page")
                             if e["focused"]], "the find bar's entry has not got the focus")
            session.key("alt+Left")
            session.document("Search: wombat", "after Alt+Left in the find bar")
            session.wait_for_status("4 pages", "back on the results page")
            seen = session.pages_seen(path)
            session.key("alt+Right")
            session.wait_for_page(path, seen, "after Alt+Right in the find bar")
            session.assert_viewer_running()

def results_links(document):
    """The results' links on a results page, in order, without the links to other results."""
    return [link for link in a11y.find(document, role="link")
            if not re.match(r"^(Next|Previous) (\d+ )?results?$", link["name"])]


class ResultsPageTest(unittest.TestCase):
    """The results page itself: a page of results at a time, each in its own direction, text that
    cannot reorder itself, pages of links below prose, every path of the manual reachable, and a
    window that a page asking for results pages never holds up."""

    def test_a_page_of_results_at_a_time_each_in_its_own_direction(self):
        with SearchSession() as session:
            session.write_page("Help.html", "Welcome.")
            # Far more pages with the word than one page of results shows, enough of them to be
            # read for a while; the word in their text only, so the ones below rank first.
            filler = "<p>%s</p>" % " ".join("text%d" % i for i in range(3000))
            for i in range(230):
                session.write("many/page%03d.html" % i,
                              "<title>Page %d</title><p>One kiwi.</p>%s" % (i, filler))
            persian = "\u0631\u0627\u0647\u0646\u0645\u0627\u06cc kiwi"
            session.write("fa/rahnama.html",
                          "<meta charset=utf-8><title>%s</title><p dir=rtl>%s</p>"
                          % (persian, " ".join(["\u0627\u06cc\u0646 kiwi \u062e\u0648\u0628"] * 60)))
            session.write("report.html", "<meta charset=utf-8><title>Report \u202egnp.exe kiwi"
                          "</title><p>A kiwi here.</p>")
            session.open()

            session.search_all("kiwi")

            def first_page():
                results = session.document("Search: kiwi", "after Ctrl+Shift+F")
                text = a11y.all_text(results)
                self.assertIn("232 pages found for", text)
                self.assertIn("Results 1 to 100 are shown.", text)
                links = results_links(results)
                self.assertEqual(len(links), 100, [link["name"] for link in links[:5]])
                return results, links
            results, links = eventually(first_page)
            # The search has ended: the bar's note of the pages read has gone with it.
            notes = [label["text"] for label in a11y.find(a11y.tree(session), role="label",
                                                          text="^Reading pages")
                     if label["showing"]]
            self.assertEqual(notes, [])

            # The override in the title shows as its code point and turns nothing around.
            names = [link["name"] for link in links]
            self.assertIn("Report U+202Egnp.exe kiwi", names)
            self.assertIn(persian, names)

            # The Persian result stands at the right, as far in as the others stand at the left.
            page = results["extents"]
            def box(name):
                return next(link["extents"] for link in links if link["name"] == name)
            rtl, ltr = box(persian), box("Report U+202Egnp.exe kiwi")
            left_gap = ltr[0] - page[0]
            right_gap = page[0] + page[2] - (rtl[0] + rtl[2])
            self.assertGreater(left_gap, 20, (page, ltr))
            self.assertLess(abs(left_gap - right_gap), 12, (page, ltr, rtl))
            # Its excerpt lines end at that same right edge.
            excerpt = next(p for p in a11y.find(results, role="paragraph")
                           if "\u062e\u0648\u0628" in p.get("text", ""))
            self.assertLess(abs(excerpt["extents"][0] + excerpt["extents"][2] - rtl[0] - rtl[2]),
                            12, (excerpt["extents"], rtl))

            # The next results, numbered on from the first page's.
            self.assertTrue(a11y.press(session, "Next 100 results"))
            def second_page():
                results = session.document("Search: kiwi", "after Next")
                text = a11y.all_text(results)
                self.assertIn("Results 101 to 200 are shown.", text)
                self.assertEqual(len(results_links(results)), 100)
                self.assertTrue(a11y.find(results, role="link", name="Previous 100 results"))
                self.assertTrue(a11y.find(results, role="link", name="Next 32 results"))
            eventually(second_page)
            # Back to the first results. WebKit restores that page scrolled to where its "Next"
            # link was and may not call it showing, so its text tells which page is shown.
            session.back_button()
            def first_again():
                texts = [a11y.all_text(d) for d in a11y.find(a11y.tree(session),
                                                             role="document web")
                         if d["name"].startswith("Search: kiwi")]
                self.assertTrue(any("Results 1 to 100 are shown." in t for t in texts), texts)
                self.assertFalse(any("Results 101 to 200" in t for t in texts))
            eventually(first_again)
            session.assert_viewer_running()

    def test_every_path_of_the_manual_opens_and_pages_of_links_rank_last(self):
        with SearchSession() as session:
            session.write_page("Help.html", "<a href=\"_viewer/search.html\">The folder</a>")
            # A folder with the name the viewer's own pages once took.
            session.write_page("_viewer/search.html", "How to find the quokka you want.",
                               title="Finding a quokka")
            # An index: the word everywhere, in links.
            session.write("genindex.html", "<title>Index</title><h1>Index</h1><ul>%s</ul>"
                          % "".join("<li><a href=\"x%d.html\">quokka_%d()</a>" % (i, i)
                                    for i in range(40)))
            session.write("quokkas.html", "<title>Animals</title><p>The quokka is a small "
                          "animal; a quokka lives on islands.</p>")
            session.open()

            # A link to the folder opens it.
            seen = session.pages_seen("/_viewer/search.html")
            self.assertTrue(a11y.press(session, "The folder"))
            session.wait_for_page("/_viewer/search.html", seen, "after following its link")
            session.back_button()
            session.document("Start", "after going back")

            session.search_all("quokka")
            def listed():
                results = session.document("Search: quokka")
                self.assertIn("3 pages found for", a11y.all_text(results))
                names = [link["name"] for link in results_links(results)]
                self.assertEqual(names, ["Finding a quokka", "Animals", "Index"])
                self.assertIn("_viewer/search.html", a11y.all_text(results))
            eventually(listed)

            # The result opens, with the bar on its first match; Back returns to the results.
            seen = session.pages_seen("/_viewer/search.html")
            self.assertTrue(a11y.press(session, "Finding a quokka"))
            session.wait_for_page("/_viewer/search.html", seen, "after following the result")
            session.wait_for_status("1 of 1", "on the page followed")
            session.back_button()
            session.document("Search: quokka", "after going back")
            session.assert_viewer_running()

    def test_a_page_asking_for_results_pages_leaves_the_window_free(self):
        with SearchSession() as session:
            # Frames of results pages for long queries, each different: each of them had the
            # window search on its main thread, and split its query in quadratic time.
            flood = """
            <script>
            window.addEventListener("load", function () {
              var words = [];
              for (var i = 0; i < 100000; i++) words.push("w" + i);
              var query = encodeURIComponent(words.join(" "));
              for (var j = 0; j < 20; j++) {
                var frame = document.createElement("iframe");
                frame.src = "manual-viewer://viewer/search?q=" + j + "%%20" + query;
                document.body.appendChild(frame);
              }
              new Image().src = "http://127.0.0.1:%(port)d/asked?n=1";
            });
            </script>"""
            session.write("Help.html", START_PAGE % {
                "title": "Start", "body": "A zebra.",
                "probe": PROBE % {"port": session.listener.port}} + flood % {
                    "port": session.listener.port})
            for i in range(300):
                session.write("p%d.html" % i, "<p>%s</p>" % ("word%d " % i) * 200)
            session.open()
            session.listener.wait_for("asked")

            # The window answers the reader meanwhile: the find bar, and a search of its own.
            session.key("ctrl+f")
            session.type_into_find_bar("zebra")
            session.wait_for_status("1 of 1", "on the start page while it asks")
            session.key("ctrl+shift+f")
            eventually(lambda: self.assertIn(
                "1 page found for", a11y.all_text(session.document("Search: zebra"))))
            session.key("Escape")
            self.assertTrue(session.stays_running(0.5), "Escape closing the bar ended the viewer")
            session.key("Escape")
            self.assertEqual(session.wait_for_exit(), 0, session.viewer_output())


if __name__ == "__main__":
    unittest.main()
