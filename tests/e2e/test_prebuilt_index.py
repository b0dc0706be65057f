"""End-to-end tests of the prebuilt search index: the installed bundle holds the index its install
step wrote beside the Help folder, and the viewer's search uses an index written by
`--write-index` while the manual matches it, then reads the pages, saying so in one line on
standard error, once a page has changed."""

import os
import subprocess
import tempfile
import unittest

import accessibility as a11y
from harness import EXIT_TIMEOUT, Session, eventually
from test_search import PROBE, START_PAGE, SearchSession
from test_topics import shown, write_topic_page

NOT_USED = "is not used"


class PrebuiltIndexTest(unittest.TestCase):
    def write_index(self, session):
        """Writes the index of the session's manual where a bundle has it, beside Help/."""
        written = subprocess.run(
            [session.executable, "--write-index", os.path.join(session.app_dir, "Help.index")],
            capture_output=True, text=True, timeout=60, env={"PATH": os.environ["PATH"]})
        self.assertEqual(written.returncode, 0, written.stderr)

    def test_the_installed_bundle_holds_its_index_and_it_matches_the_manual(self):
        build = os.environ.get("MV_BUILD_DIR")
        if not build:
            self.skipTest("MV_BUILD_DIR does not name the build folder to install from")
        with tempfile.TemporaryDirectory(prefix="mv-prebuilt-") as root:
            prefix = os.path.join(root, "pre fix \u00fc")
            subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True,
                           stdout=subprocess.DEVNULL)
            bundle = os.path.join(prefix, "lib", "manual-viewer")
            self.assertTrue(os.path.isfile(os.path.join(bundle, "Help.index")))
            self.assertFalse(os.path.exists(os.path.join(bundle, "Help", "Help.index")))
            # The installed program finds it matching its manual: it says nothing about it.
            listed = subprocess.run([os.path.join(prefix, "bin", "manual-viewer"),
                                     "--list-topics"], capture_output=True, text=True,
                                    timeout=60, env={"PATH": os.environ["PATH"]})
            self.assertEqual(listed.returncode, 0, listed.stderr)
            self.assertNotIn(NOT_USED, listed.stderr)

    def test_the_search_uses_the_written_index_until_a_page_changes(self):
        with SearchSession() as session:
            session.write("Help.html", START_PAGE % {
                "title": "Start", "body": "Welcome.",
                "probe": PROBE % {"port": session.listener.port}})
            session.write("guide/animals.html", "<title>Animals</title><p>The quokka sleeps.</p>")
            self.write_index(session)
            # The page rewritten with a word of the same length, its time put back: the index
            # still matches the manual, so the search finds what the index holds.
            page = os.path.join(session.help_dir(), "guide", "animals.html")
            before = os.stat(page)
            session.write("guide/animals.html", "<title>Animals</title><p>The wombat sleeps.</p>")
            os.utime(page, ns=(before.st_atime_ns, before.st_mtime_ns))
            session.open()

            session.search_all("quokka")
            eventually(lambda: self.assertIn(
                "1 page found for", a11y.all_text(session.document("Search: quokka"))))
            self.assertNotIn(NOT_USED, session.viewer_output())

            # Now the page has another time: the next search reads the pages, and the viewer
            # says so once, on standard error only.
            os.utime(page, ns=(before.st_atime_ns, before.st_mtime_ns + 5 * 10**9))
            session.search_all("wombat")
            eventually(lambda: self.assertIn(
                "1 page found for", a11y.all_text(session.document("Search: wombat"))))
            said = [line for line in session.viewer_output().splitlines() if NOT_USED in line]
            self.assertEqual(len(said), 1, session.viewer_output())
            self.assertIn("Help.index", said[0])
            self.assertNotIn(NOT_USED, a11y.all_text(session.document("Search: wombat")))

            # A search after that says nothing more.
            session.search_all("sleeps")
            eventually(lambda: self.assertIn(
                "1 page found for", a11y.all_text(session.document("Search: sleeps"))))
            said = [line for line in session.viewer_output().splitlines() if NOT_USED in line]
            self.assertEqual(len(said), 1, session.viewer_output())
            session.assert_viewer_running()

    def test_a_bare_fragment_is_looked_up_in_the_written_index(self):
        with Session() as session:
            write_topic_page(session, "guide/animals.html", "quokka")
            write_topic_page(session, "other.html", "wombat")
            self.write_index(session)
            # The id renamed on its page (same length, same time): only the index still knows
            # the old one, so finding the page by it shows the index was looked in.
            page = os.path.join(session.app_dir, "Help", "guide", "animals.html")
            before = os.stat(page)
            write_topic_page(session, "guide/animals.html", "possum")
            os.utime(page, ns=(before.st_atime_ns, before.st_mtime_ns))
            session.start_viewer("#quokka")
            session.wait_for_window()
            # The page shown at the old id, which it no longer holds.
            session.listener.wait_for("topic", where=lambda q: q["page"] == "/guide/animals.html"
                                      and q["hash"] == "#quokka")
            # Handed over to the running viewer, the same.
            launch = session.start_viewer("#wombat")
            self.assertEqual(launch.wait(EXIT_TIMEOUT), 0)
            shown(session, "other.html", "#wombat")
            self.assertNotIn(NOT_USED, session.viewer_output())


if __name__ == "__main__":
    unittest.main()
