"""End-to-end tests with manuals that today's documentation tools make, built at test time by
Debian's own MkDocs and Sphinx: the reader follows their folder links and finds a word of another
page through the manual's own search, with real clicks and keys (see harness.py for the private
desktop they run on).

Each manual gets a probe script of its own through the tool's settings for extra scripts; on
every page it reports the page, where the elements the test clicks lie, and the search's results.
"""

import os
import shutil
import subprocess
import unittest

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


def build(command, cwd):
    result = subprocess.run(command, cwd=cwd, capture_output=True, text=True, timeout=120)
    if result.returncode != 0:
        raise AssertionError("%s failed:\n%s%s" % (command[0], result.stdout, result.stderr))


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

    @unittest.skipUnless(shutil.which("sphinx-build"), "Sphinx is not installed")
    def test_sphinx_site_and_its_search(self):
        with Session(help_page=False) as session:
            source = os.path.join(session.root, "sphinx source")
            os.makedirs(os.path.join(source, "_static"))
            with open(os.path.join(source, "conf.py"), "w") as f:
                f.write("project = 'Test Manual'\nhtml_static_path = ['_static']\n"
                        "html_js_files = ['probe.js']\n")
            with open(os.path.join(source, "index.rst"), "w") as f:
                f.write("Start\n=====\n\nThe start page.\n\n.. toctree::\n\n   guide/setup\n")
            os.makedirs(os.path.join(source, "guide"))
            with open(os.path.join(source, "guide", "setup.rst"), "w") as f:
                f.write("Setting up\n==========\n\nThe quokka lives here.\n")
            with open(os.path.join(source, "_static", "probe.js"), "w") as f:
                f.write(PROBE % {"port": session.listener.port,
                                 "target": repr('input[name="q"]'),
                                 "results": repr("#search-results li a")})
            help_dir = os.path.join(session.app_dir, "Help")
            build(["sphinx-build", "-q", "-b", "html", source, help_dir], source)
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
