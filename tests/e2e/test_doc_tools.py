"""End-to-end tests with manuals that today's documentation tools make, built at test time by
Debian's own MkDocs and Sphinx: the reader follows their folder links and finds a word of another
page through the manual's own search, with real clicks and keys (see harness.py for the private
desktop they run on).

Each manual gets a probe script of its own through the tool's settings for extra scripts; on
every page it reports the page, where the elements the test clicks lie, and the search's results.
"""

import os
import shutil
import unittest

from doc_builds import build, needs_sphinx, sphinx_manual
from harness import REPORT_SCRIPT, Session

BEVEL = 1  # the browser sits one pixel inside the manual pane's bevel
START_PAGE = '<!DOCTYPE html><meta http-equiv="refresh" content="0; url=%s">\n'

PROBE = """
(function () {
""" + REPORT_SCRIPT + """  function middle(element) {
    if (!element) return {x: -1, y: -1};
    var r = element.getBoundingClientRect();
    return {x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2)};
  }
  window.addEventListener("load", function () {
    var spot = middle(document.querySelector(%(target)s));
    report("page", {path: location.pathname, search: location.search, title: document.title,
                    x: spot.x, y: spot.y});
    var sent = "";
    setInterval(function () {
      var found = document.querySelectorAll(%(results)s);
      var hrefs = Array.prototype.map.call(found, function (a) { return a.href; }).join(" ");
      if (hrefs && hrefs != sent) { sent = hrefs; report("found", {hrefs: hrefs}); }
    }, 100);
  });
})();
"""


class DocToolsTest(unittest.TestCase):
    def start(self, session):
        session.start_viewer()
        window = session.wait_for_window()
        return window

    def click(self, session, window, page):
        session.click(window, BEVEL + int(page["x"]), BEVEL + int(page["y"]))

    @unittest.skipUnless(shutil.which("mkdocs"), "MkDocs is not installed")
    def test_mkdocs_site_folder_links_and_its_search(self):
        with Session(help_page=False) as session:
            source = os.path.join(session.root, "mkdocs source")
            docs = os.path.join(source, "docs")
            os.makedirs(os.path.join(docs, "guide"))
            with open(os.path.join(source, "mkdocs.yml"), "w") as f:
                f.write("site_name: Test Manual\nextra_javascript: [probe.js]\n")
            with open(os.path.join(docs, "index.md"), "w") as f:
                f.write("# Start\n\nThe wombat lives on this page.\n\n"
                        "[Setting up](guide/setup.md)\n")
            with open(os.path.join(docs, "guide", "setup.md"), "w") as f:
                f.write("# Setting up\n\nThe quokka lives on this one.\n")
            with open(os.path.join(docs, "probe.js"), "w") as f:
                f.write(PROBE % {"port": session.listener.port,
                                 "target": repr('[role="main"] a[href="guide/setup/"]'),
                                 "results": repr("#mkdocs-search-results a")})
            help_dir = os.path.join(session.app_dir, "Help")
            build(["mkdocs", "build", "--quiet", "--site-dir", help_dir], source)
            # The start page sends the reader to the site's own start, a folder.
            with open(os.path.join(help_dir, "Help.html"), "w") as f:
                f.write(START_PAGE % "./")

            window = self.start(session)
            start = session.listener.wait_for("page", where=lambda q: q["path"] == "/")
            self.assertEqual(start["title"], "Test Manual")
            self.assertNotEqual(start["x"], "-1", "the start page has no link to the guide")
            # The folder link shows the folder's index.html, not a listing.
            self.click(session, window, start)
            setup = session.listener.wait_for("page", where=lambda q: q["path"] == "/guide/setup/")
            self.assertIn("Setting up", setup["title"])
            # MkDocs' search (a worker reading the site's index) finds the start page's word.
            session.key("s")
            session.x("xdotool", "type", "--delay", "50", "wombat", check=True)
            found = session.listener.wait_for("found")
            # The start page and its sections, nothing else.
            self.assertEqual({href.split("#")[0] for href in found["hrefs"].split()},
                             {"manual-viewer://help/"})

    @needs_sphinx
    def test_sphinx_site_and_its_search(self):
        with Session(help_page=False) as session:
            help_dir = sphinx_manual(session, {
                "index": "Start\n=====\n\nThe start page.\n\n.. toctree::\n\n   guide/setup\n",
                "guide/setup": "Setting up\n==========\n\nThe quokka lives here.\n",
            }, probe=PROBE % {"port": session.listener.port, "target": repr('input[name="q"]'),
                              "results": repr("#search-results li a")})
            with open(os.path.join(help_dir, "Help.html"), "w") as f:
                f.write(START_PAGE % "index.html")

            window = self.start(session)
            start = session.listener.wait_for("page", where=lambda q: q["path"] == "/index.html")
            self.assertNotEqual(start["x"], "-1", "the start page has no search box")
            self.click(session, window, start)
            session.x("xdotool", "type", "--delay", "50", "quokka", check=True)
            session.key("Return")
            results = session.listener.wait_for("page", where=lambda q: q["path"] == "/search.html")
            self.assertIn("q=quokka", results["search"])
            found = session.listener.wait_for("found")
            self.assertIn("manual-viewer://help/guide/setup.html", found["hrefs"])


if __name__ == "__main__":
    unittest.main()
