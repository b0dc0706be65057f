"""A manual in several languages: English at its root, German and Persian in folders of their own
(Help/de/, Help/fa/). The viewer opens the start page of the first of the reader's languages the
manual has (LANGUAGE, LC_ALL, LC_MESSAGES, LANG, as gettext reads them), and its topics, its
search and --list-topics work in that language's folder, falling back to the root for a page the
language lacks. A manual whose start page is index.html leads its not-found page back there (see
harness.py for the private desktop and session bus).

Each page reports its path as it loads: what the pane shows, not a guess from pixels.
"""

import os
import signal
import subprocess
import unittest

import accessibility as a11y
from doc_builds import build, needs_sphinx, sphinx_manual
from harness import (EXIT_TIMEOUT, REPORT_SCRIPT, START_TIMEOUT, Session, eventually, wait_until,
                     x11_only)
from test_search import SearchSession

PAGE = """<!DOCTYPE html>
<html lang="%(lang)s"><head><meta charset="utf-8"><title>%(title)s</title>
<script>
""" + REPORT_SCRIPT + """
function shown() {
  report("page", {path: decodeURIComponent(location.pathname), hash: location.hash || "-"});
}
window.addEventListener("load", shown);
window.addEventListener("hashchange", shown);
</script></head>
<body><h1>%(title)s</h1>%(body)s</body></html>
"""

# path within Help: (language, title, body)
MANUAL = {
    "Help.html": ("en", "Start", "<p>Welcome.</p>"),
    "install.html": ("en", "Installing", '<h2 id="requirements">Requirements</h2>'
                     '<p id="shared-place">The gearwheel turns.</p>'),
    "only-root.html": ("en", "Only at the root", '<p id="root-place">Nowhere else.</p>'),
    "de/index.html": ("de", "Startseite", '<p>Willkommen. <a href="../fa/Help.html">Persisch</a>'
                      "</p>"),
    "de/install.html": ("de", "Installieren", '<h2 id="requirements">Voraussetzungen</h2>'
                        '<p id="shared-place">Das gearwheel dreht sich.</p>'),
    "fa/Help.html": ("fa", "\u0622\u063a\u0627\u0632", "<p>\u062e\u0648\u0634 \u0622\u0645\u062f"
                     "\u06cc\u062f.</p>"),
    "fa/install.html": ("fa", "\u0646\u0635\u0628", '<h2 id="requirements">\u0646\u06cc\u0627\u0632'
                        '\u0647\u0627</h2><p id="shared-place">gearwheel</p>'),
}

# The reader's language, as a desktop session sets it: the harness's LC_ALL=C.UTF-8 goes.
GERMAN = {"LC_ALL": None, "LANG": "de_DE.UTF-8"}


def write_manual(session, pages=MANUAL):
    for path, (lang, title, body) in pages.items():
        file = os.path.join(session.app_dir, "Help", *path.split("/"))
        os.makedirs(os.path.dirname(file), exist_ok=True)
        with open(file, "w", encoding="utf-8") as f:
            f.write(PAGE % {"lang": lang, "title": title, "body": body,
                            "port": session.listener.port})


def shown(session, path, hash_="-", since=0):
    """Waits until the pane reports `path` (within Help) at `hash_` ("-" for none), in a report
    after the first `since`."""
    return wait_until(lambda: [q for q in session.listener.reports("page")[since:]
                               if q["path"] == "/" + path and q["hash"] == hash_],
                      START_TIMEOUT, "the pane to show %s%s" % (path, hash_))


def end_viewer(session, viewer):
    viewer.send_signal(signal.SIGTERM)
    viewer.wait(EXIT_TIMEOUT)


def list_topics(testcase, session, lang=None):
    """The lines `--list-topics` prints for a reader of `lang` (LANG, LC_ALL unset), or of the
    session's own locale; the program must end with 0."""
    env = session.env()
    if lang is not None:
        env.pop("LC_ALL")
        env["LANG"] = lang
    result = subprocess.run([session.executable, "--list-topics"], env=env,
                            capture_output=True, text=True, timeout=60)
    testcase.assertEqual(result.returncode, 0, result.stderr)
    return result.stdout.splitlines()


class StartPageLanguageTest(unittest.TestCase):
    """The start page in the reader's language, on X11 and on Wayland."""

    def test_each_reader_starts_in_the_first_of_their_languages_the_manual_has(self):
        cases = [
            ({"LC_ALL": None, "LANG": "de_DE.UTF-8"}, "de/index.html"),
            ({"LC_ALL": None, "LANG": "de_AT"}, "de/index.html"),
            ({"LC_ALL": None, "LANG": "it_IT.UTF-8", "LANGUAGE": "it:fa"}, "fa/Help.html"),
            ({"LC_ALL": None, "LANG": "it_IT.UTF-8"}, "Help.html"),
            ({"LC_ALL": "fa_IR.UTF-8", "LANG": "de_DE.UTF-8"}, "fa/Help.html"),
        ]
        with Session(help_page=False) as session:
            write_manual(session)
            for env, page in cases:
                with self.subTest(env=env):
                    before = len(session.listener.reports("page"))
                    viewer = session.start_viewer(extra_env=env)
                    shown(session, page, since=before)
                    end_viewer(session, viewer)
                    # Only the one start page was shown.
                    self.assertEqual([q["path"] for q in session.listener.reports("page")[before:]],
                                     ["/" + page], session.viewer_output())

    def test_a_manual_of_language_folders_only_opens_english_else_the_first(self):
        with Session(help_page=False) as session:
            write_manual(session, {p: v for p, v in MANUAL.items() if "/" in p})
            viewer = session.start_viewer(extra_env={"LC_ALL": None, "LANG": "it_IT.UTF-8"})
            shown(session, "de/index.html")
            end_viewer(session, viewer)
            write_manual(session, {"en/index.html": ("en", "English", "<p>Hello.</p>")})
            session.start_viewer(extra_env={"LC_ALL": None, "LANG": "it_IT.UTF-8"})
            shown(session, "en/index.html")


class ManualLanguageTest(unittest.TestCase):
    """Topics, the search and --list-topics in the reader's language."""

    def test_topics_open_in_the_readers_language_and_fall_back_to_the_root(self):
        with Session(help_page=False) as session:
            write_manual(session)
            session.start_viewer("install.html#requirements", extra_env=GERMAN)
            session.wait_for_window()
            shown(session, "de/install.html", "#requirements")
            # Handed over to the German viewer: a bare id, and a page only the root has.
            for topic, page, hash_ in [("#shared-place", "de/install.html", "#shared-place"),
                                       ("only-root.html", "only-root.html", "-"),
                                       ("#root-place", "only-root.html", "#root-place")]:
                with self.subTest(topic=topic):
                    launch = session.start_viewer(topic, extra_env=GERMAN)
                    self.assertEqual(launch.wait(EXIT_TIMEOUT), 0, session.viewer_output())
                    shown(session, page, hash_)
            # A reader of another language has a viewer of their own, in their language.
            session.start_viewer("install.html", extra_env={"LC_ALL": "fa_IR.UTF-8"})
            shown(session, "fa/install.html")
            wait_until(lambda: len(session.windows()) == 2, START_TIMEOUT, "a second window")
            self.assertEqual([q for q in session.listener.reports("page")
                              if q["path"] == "/install.html"], [])

    def test_list_topics_lists_the_places_of_the_readers_language(self):
        with Session(help_page=False) as session:
            write_manual(session)
            self.assertEqual(sorted(list_topics(self, session, "de_DE.UTF-8")),
                             ["#requirements\tinstall.html\tVoraussetzungen",
                              "#shared-place\tinstall.html\tDas gearwheel dreht sich."])
            # A reader of the root's language gets the root's places, none of the folders'.
            self.assertEqual(sorted(list_topics(self, session)),
                             ["#requirements\tinstall.html\tRequirements",
                              "#root-place\tonly-root.html\tNowhere else.",
                              "#shared-place\tinstall.html\tThe gearwheel turns."])

    @x11_only("the search is typed into the find bar with xdotool")
    def test_the_search_finds_the_readers_language_only(self):
        # A German reader searches the German folder; a reader of the root's language (Italian,
        # which the manual lacks) the root, without the language folders.
        for env, start_page, titles in ((GERMAN, "de/index.html", ["Installieren"]),
                                        ({"LC_ALL": None, "LANG": "it_IT.UTF-8"}, "Help.html",
                                         ["Installing"])):
            with self.subTest(start_page=start_page), SearchSession() as session:
                write_manual(session)
                session.start_viewer(extra_env=env)
                session.window = session.wait_for_window()
                shown(session, start_page)
                session.wait_for_focus(session.window)
                session.search_all("gearwheel")
                eventually(lambda: self.assertEqual(result_titles(session, "gearwheel"), titles))


def result_titles(session, query):
    """The titles of the results the pane lists for `query`, as a screen reader finds them."""
    return [link["name"] for link in a11y.find(session.document("Search: " + query), role="link")]


# A Sphinx manual in English and German, as its translation build writes it: the English at the
# root, the German (from the catalogues below, in Sphinx's default folder for them) in de/.
SPHINX_PAGES = {
    "index": "Start\n=====\n\nWelcome.\n\n.. toctree::\n\n   install\n",
    "install": "Installing\n==========\n\nBefore you install, the gearwheel must turn.\n\n"
               ".. _requirements:\n\nRequirements\n------------\n\nThe gearwheel needs oil.\n",
}
SPHINX_GERMAN = {
    "index": {"Start": "Anfang", "Welcome.": "Willkommen."},
    "install": {"Installing": "Installieren",
                "Before you install, the gearwheel must turn.":
                    "Vor dem Installieren muss sich das gearwheel drehen.",
                "Requirements": "Voraussetzungen",
                "The gearwheel needs oil.": "Das gearwheel braucht \u00d6l."},
}
SPHINX_PROBE = REPORT_SCRIPT + """
window.addEventListener("load", function () {
  report("page", {path: decodeURIComponent(location.pathname), hash: location.hash || "-"});
});
"""


def build_sphinx_manual(session):
    pages = dict(SPHINX_PAGES)
    for domain, messages in SPHINX_GERMAN.items():
        catalogue = 'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n\n'
        for english, german in messages.items():
            catalogue += 'msgid "%s"\nmsgstr "%s"\n\n' % (english, german)
        pages["locales/de/LC_MESSAGES/%s.po" % domain] = catalogue
    help_dir = sphinx_manual(session, pages, SPHINX_PROBE % {"port": session.listener.port})
    source = os.path.join(session.root, "sphinx source")
    build(["sphinx-build", "-q", "-b", "html", "-D", "language=de", source,
           os.path.join(help_dir, "de")], source)


@needs_sphinx
@x11_only("the search is typed into the find bar with xdotool")
class SphinxLanguagesTest(unittest.TestCase):
    """A Sphinx manual built at test time in English and German."""

    def test_the_german_reader_reads_the_german_manual(self):
        with SearchSession() as session:
            build_sphinx_manual(session)
            listed = "\n".join(list_topics(self, session, "de_DE.UTF-8"))
            self.assertIn("#requirements\tinstall.html\tVoraussetzungen", listed)
            self.assertNotIn("Requirements", listed)

            # An Italian reader gets the English root, a German one the German start page.
            before = len(session.listener.reports("page"))
            english = session.start_viewer(extra_env={"LC_ALL": None, "LANG": "it_IT.UTF-8"})
            shown(session, "index.html", since=before)
            end_viewer(session, english)
            session.start_viewer("install.html#requirements", extra_env=GERMAN)
            session.window = session.wait_for_window()
            shown(session, "de/install.html", "#requirements")
            # The search reads the German pages only.
            session.wait_for_focus(session.window)
            session.search_all("gearwheel")

            def results_listed():
                titles = result_titles(session, "gearwheel")
                self.assertTrue([title for title in titles if "Installieren" in title], titles)
                self.assertEqual([title for title in titles if "Installing" in title], [])
            eventually(results_listed)


class StartPageLinkTest(unittest.TestCase):
    """A manual whose start page is index.html: the not-found page leads there, and a bare id
    held by several pages prefers it."""

    def test_the_not_found_page_and_a_bare_id_use_the_manuals_start_page(self):
        pages = {
            "index.html": ("en", "Start", '<p id="both">Start page.</p>'),
            "a.html": ("en", "A", '<p id="both">A shorter path.</p>'),
        }
        with Session(help_page=False) as session:
            write_manual(session, pages)
            viewer = session.start_viewer("#both")
            window = session.wait_for_window()
            shown(session, "index.html", "#both")
            # The not-found page's link, reached by the keyboard (Tab to it, Enter).
            launch = session.start_viewer("missing.html")
            self.assertEqual(launch.wait(EXIT_TIMEOUT), 0, session.viewer_output())
            eventually(lambda: self.assertIn(
                "Go to the start page", a11y.all_text(a11y.tree(session, viewer.pid))))
            session.wait_for_focus(window)
            before = len(session.listener.reports("page"))
            session.key("Tab")
            session.key("Return")
            wait_until(lambda: [q for q in session.listener.reports("page")[before:]
                                if q["path"] == "/index.html"], START_TIMEOUT,
                       "the start page after the not-found page's link")
            self.assertEqual([q for q in session.listener.reports("page")
                              if q["path"] != "/index.html"], [])


if __name__ == "__main__":
    unittest.main()
