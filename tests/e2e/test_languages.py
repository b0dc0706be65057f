"""End-to-end tests of the viewer in the reader's language: under German and Persian locales the
find bar, a search results page and the origin's not-found page speak that language, read through
the accessibility bus as a screen reader does; under Persian they are laid out right to left. The
window keeps its caption, and a language without a catalogue gives English without a word. The
catalogues are the build's (app/locale), copied beside the executable as a bundle carries them."""

import os
import shutil
import subprocess
import unittest

import accessibility as a11y
from find_bar import FindBarReading
from harness import CAPTION, START_TIMEOUT, Session, eventually, wait_until

BUILD_DIR = os.environ.get("MV_BUILD_DIR", "")

START_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Start</title></head>
<body><h1>Welcome</h1><p>A quokka here and a quokka there.</p>
<p><a href="missing%20page.html">Lost link</a></p></body></html>
"""

# Per language: the environment, what the viewer says, and whether it reads right to left.
LANGUAGES = {
    "de": {
        "env": {"LANG": "de_DE.UTF-8"},
        "entry": "Auf der Seite suchen", "close": "Schließen", "all_pages": "Alle Seiten durchsuchen",
        "buttons": ["Vorheriger", "Nächster"],
        # Either match: typing letter by letter may move the search on to the second.
        "status": "^[12] von 2$", "results_title": "Suche: quokka", "results": "1 Seite für",
        "not_found": "Nicht gefunden",
        "other_text": "Eingabe: alle Seiten nach diesem Text durchsuchen",
        "not_found_text": "Dieses Handbuch hat keine Seite und keine Datei „missing page.html“.",
        "rtl": False,
    },
    "fa": {
        "env": {"LANG": "fa_IR.UTF-8"},
        "entry": "جست\u200cوجو در صفحه", "close": "بستن",
        "all_pages": "جست\u200cوجو در همهٔ صفحه\u200cها", "buttons": ["قبلی", "بعدی"],
        "status": "^[۱۲] از ۲$", "results_title": "جست\u200cوجو: quokka",
        "results": "۱ صفحه برای", "not_found": "پیدا نشد",
        "other_text": "Enter: جست\u200cوجوی این متن در همهٔ صفحه\u200cها",
        "not_found_text": "این راهنما صفحه یا پرونده\u200cای به نام «missing page.html» ندارد.",
        "rtl": True,
    },
}


class LanguageSession(FindBarReading, Session):
    def __init__(self, language):
        super().__init__(help_page=False, window_manager=False)
        self.language = language
        self.find_entry_name = language["entry"]
        self.status_pattern = language["status"]

    def open(self, extra_env):
        shutil.copytree(os.path.join(BUILD_DIR, "app", "locale"),
                        os.path.join(self.app_dir, "locale"))
        os.makedirs(os.path.join(self.app_dir, "Help"))
        with open(os.path.join(self.app_dir, "Help", "Help.html"), "w", encoding="utf-8") as f:
            f.write(START_PAGE)
        # The harness's C.UTF-8 gives way to the language's locale.
        self.start_viewer(extra_env={"LC_ALL": None, "LANGUAGE": None, **extra_env})
        self.window = self.wait_for_window()  # captioned "User's Manual", whatever the language
        self.wait_for_focus(self.window)

    def document(self, name, step=""):
        def shown():
            documents = [d for d in a11y.find(a11y.geometry(self), role="document web")
                         if d["showing"] and d["name"] == name]
            return documents[0] if documents else None
        return wait_until(shown, START_TIMEOUT, "a page named %r %s" % (name, step))


def right_of_middle(node, box):
    """Whether an object's first character stands right of the middle of `box`."""
    return node["first_x"] > box[0] + box[2] / 2


@unittest.skipUnless(BUILD_DIR, "MV_BUILD_DIR names no build folder")
class LanguageTest(unittest.TestCase):
    def check_language(self, code):
        language = LANGUAGES[code]
        with LanguageSession(language) as session:
            session.open(language["env"])
            frames = a11y.find(a11y.tree(session), role="frame")
            self.assertEqual([f["name"] for f in frames], [CAPTION])

            # The find bar: its entry, buttons and count in the language, laid out in its
            # direction (the entry at the start, Close at the end).
            session.key("ctrl+f")
            session.key(*"quokka")
            wait_until(session.find_bar_status, START_TIMEOUT,
                       "the find bar to say %r" % language["status"])
            bar = a11y.geometry(session)
            entry = a11y.find(bar, name=language["entry"])
            close = a11y.find(bar, role="push button", name=language["close"])
            self.assertTrue(entry and close, "no entry %r or Close button %r in the find bar"
                            % (language["entry"], language["close"]))
            for name in language["buttons"] + [language["all_pages"]]:
                self.assertTrue(a11y.find(bar, role="push button", name=name), name)
            entry_x, close_x = entry[0]["extents"][0], close[0]["extents"][0]
            if language["rtl"]:
                self.assertGreater(entry_x, close_x, "the entry is not at the bar's right")
            else:
                self.assertLess(entry_x, close_x, "the entry is not at the bar's left")

            # The results page: its title, its count, and its direction.
            self.assertTrue(a11y.press(session, language["all_pages"]))
            def results_shown():
                results = session.document(language["results_title"], "after searching")
                self.assertIn(language["results"], a11y.all_text(results))
                heading = [h for h in a11y.find(results, role="heading") if "first_x" in h]
                self.assertTrue(heading, "the results page has no heading")
                self.assertEqual(right_of_middle(heading[0], results["extents"]),
                                 language["rtl"], "the results page's heading is on the wrong side")
            eventually(results_shown)
            # Another text typed over the query: the bar says Enter searches every page for it.
            session.key("ctrl+f")
            session.key("z")
            def other_text_noted():
                tree = a11y.tree(session)
                self.assertTrue(a11y.find(tree, role="label", text="^%s$" % language["other_text"]),
                                "the bar does not say %r" % language["other_text"])
                # With the bar's last buttons still inside the window.
                frame = a11y.find(tree, role="frame")[0]["extents"]
                for name in (language["all_pages"], language["close"]):
                    x, _, width, _ = a11y.find(tree, role="push button", name=name)[0]["extents"]
                    self.assertTrue(frame[0] <= x and x + width <= frame[0] + frame[2], name)
            eventually(other_text_noted)

            # The origin's not-found page for a link to a page the manual lacks.
            session.key("Escape")
            session.key("alt+Left")
            session.document("Start", "after going back")
            self.assertTrue(a11y.press(session, "Lost link"))
            def not_found_shown():
                page = session.document(language["not_found"], "after following the lost link")
                self.assertIn(language["not_found_text"], a11y.all_text(page))
                heading = [h for h in a11y.find(page, role="heading") if "first_x" in h]
                self.assertTrue(heading, "the not-found page has no heading")
                self.assertEqual(right_of_middle(heading[0], page["extents"]), language["rtl"],
                                 "the not-found page's heading is on the wrong side")
            eventually(not_found_shown)
            session.assert_viewer_running()

    def test_german(self):
        self.check_language("de")

    def test_persian_right_to_left(self):
        self.check_language("fa")

    def test_an_installed_bundle_finds_its_catalogues_in_share_locale(self):
        with LanguageSession(LANGUAGES["fa"]) as session:
            prefix = os.path.join(session.root, "pre fix ü")
            subprocess.run(["cmake", "--install", BUILD_DIR, "--prefix", prefix], check=True,
                           stdout=subprocess.DEVNULL)
            self.assertFalse(os.path.exists(os.path.join(prefix, "lib", "manual-viewer", "locale")))
            session.executable = os.path.join(prefix, "bin", "manual-viewer")
            session.start_viewer(extra_env={"LC_ALL": None, "LANG": "fa_IR.UTF-8"})
            session.wait_for_focus(session.wait_for_window())
            session.key("ctrl+f")
            eventually(lambda: self.assertTrue(
                a11y.find(a11y.tree(session), name=LANGUAGES["fa"]["entry"]), "no Persian entry"))

    def test_a_language_without_a_catalogue_is_english_without_a_word(self):
        with LanguageSession(LANGUAGES["de"]) as session:
            session.find_entry_name = "Find in page"
            session.open({"LANG": "xx_YY.UTF-8", "LANGUAGE": "tlh"})
            session.key("ctrl+f")
            def english():
                bar = a11y.tree(session)
                self.assertTrue(a11y.find(bar, name="Find in page"), "no English entry")
                self.assertTrue(a11y.find(bar, role="push button", name="Search all pages"))
            eventually(english)
            session.key("Escape")
            session.key("Escape")
            self.assertEqual(session.wait_for_exit(), 0, session.viewer_output())
            # Neither the viewer nor its browser's helpers say a word about the locale.
            self.assertNotIn("locale", session.viewer_output().lower())


if __name__ == "__main__":
    unittest.main()
