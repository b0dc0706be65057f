"""End-to-end tests of what leaves the pane: saving files through the save dialog (the name it
proposes, the Downloads folder, the question to replace), the reader's gestures that saves and
desktop launches need, and the context menu's entries (see harness.py for the private desktop and
accessibility.py for the bus).

The pages tell their state through their titles, read on the accessibility bus, and the fake
desktop program writes down each address it is given.
"""

import os
import shutil
import unittest

import accessibility as a11y
from harness import START_TIMEOUT, Session, eventually, png, wait_until
from test_origin import write
from test_reader import handed_out, private_desktop

BUILD_DIR = os.environ.get("MV_BUILD_DIR", "")
ARCHIVE = b"\x1f\x8b" + bytes(range(256)) * 64
NOTES = "notes of the manual \u00fc\n"
PICTURE = png(200, 60)
DOWNLOADS = "Geladen \u00fc"
ARCHIVE_URI = "manual-viewer://help/files/sample%20%C3%BC.tar.gz"

STYLE = """<style>a, button, img, p { position: fixed; left: 20px; width: 200px; height: 60px;
  margin: 0; background: #ddd; }</style>"""


class SavingSession(Session):
    """The viewer on a manual of the test's pages and files, with the fake desktop program for
    web and mail links and a Downloads folder that the desktop names but that does not exist yet.
    """

    def __init__(self, pages, env=None, catalogues=False):
        super().__init__(help_page=False)
        self._pages = pages
        self._env = env or {}
        self._catalogues = catalogues  # the build's, beside the executable as a bundle has them

    def __enter__(self):
        super().__enter__()
        try:
            help_dir = os.path.join(self.app_dir, "Help")
            for name, content in self._pages.items():
                write(os.path.join(help_dir, name), content)
            write(os.path.join(help_dir, "files", "sample \u00fc.tar.gz"), ARCHIVE, "wb")
            write(os.path.join(help_dir, "files", ".bashrc"), "echo from the manual\n")
            write(os.path.join(help_dir, "files", "notes.txt"), NOTES)
            write(os.path.join(help_dir, "files", "other.bin"), b"\0other", "wb")
            write(os.path.join(help_dir, "bild \u00fc.png"), PICTURE, "wb")
            self.downloads = os.path.join(self.home, DOWNLOADS)
            xdg_env, self.opened = private_desktop(self)
            write(os.path.join(xdg_env["XDG_CONFIG_HOME"], "user-dirs.dirs"),
                  'XDG_DOWNLOAD_DIR="$HOME/%s"\n' % DOWNLOADS)
            if self._catalogues:
                shutil.copytree(os.path.join(BUILD_DIR, "app", "locale"),
                                os.path.join(self.app_dir, "locale"))
            self.start_viewer(extra_env={**xdg_env, **self._env})
            self.window = self.wait_for_window()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def titles(self):
        return [d["name"] for d in a11y.find(a11y.tree(self), role="document web")]

    def wait_for_title(self, title, step="", prefix=False):
        """Waits for a page titled `title` (or, with `prefix`, a title starting with it) and
        returns its title."""
        seen = []

        def shown():
            seen[:] = self.titles()
            return [t for t in seen if t == title or (prefix and t.startswith(title))]
        try:
            wait_until(shown, START_TIMEOUT, "the page titled %r %s" % (title, step))
        except AssertionError as e:
            raise AssertionError("%s; shown: %r" % (e, seen)) from None
        return [t for t in seen if t == title or (prefix and t.startswith(title))][0]

    save_title = "Save File"  # in the language the viewer speaks

    def save_dialogs(self):
        return self.windows(self.save_title)

    def save_dialog(self):
        dialog = wait_until(self.save_dialogs, START_TIMEOUT, "the save dialog")[0]
        self.wait_for_focus(dialog)
        return dialog

    def click_for_save_dialog(self, spot, attempts=3):
        """Clicks `spot` in the window until the save dialog shows, and gives the dialog. On a busy
        machine a click can open nothing, as it would for a reader, who clicks again: one that
        comes while the window is still taking the focus back from the dialog before it, or whose
        gesture has gone stale before the page's own script click reaches the viewer."""
        for attempt in range(attempts):
            self.wait_for_focus(self.window)
            self.click(self.window, *spot)
            try:
                dialog = wait_until(self.save_dialogs, START_TIMEOUT / 3, "the save dialog")[0]
                break
            except AssertionError:
                if attempt == attempts - 1:
                    raise
        self.wait_for_focus(dialog)
        return dialog

    def wait_for_no_save_dialog(self):
        wait_until(lambda: not self.save_dialogs(), START_TIMEOUT, "the save dialog to go")

    def saved(self, name, content):
        path = os.path.join(self.downloads, name)

        def there():
            try:
                with open(path, "rb") as f:
                    return f.read() == content
            except OSError:
                return False
        wait_until(there, START_TIMEOUT, "%r to be saved in the Downloads folder" % name)

    def right_click(self, spot):
        self.x("xdotool", "mousemove", "--window", str(self.window), str(spot[0]), str(spot[1]),
               "click", "3", check=True)

    def menu_entries(self):
        return [n["name"] for n in a11y.nodes(a11y.tree(self))
                if n["role"] == "menu item" and n["showing"]]

    def choose(self, spot, entry):
        """Opens the context menu at `spot` with the mouse's right button, chooses `entry` in it
        and returns the entries it offered."""
        self.right_click(spot)
        entries = wait_until(self.menu_entries, START_TIMEOUT, "the context menu")
        if entry is not None:
            if entry not in entries:
                raise AssertionError("no %r in the context menu: %r" % (entry, entries))
            if not a11y.press(self, entry):
                raise AssertionError("%r could not be chosen" % entry)
        else:
            self.key("Escape")
        wait_until(lambda: not self.menu_entries(), START_TIMEOUT, "the context menu to go")
        return entries


# Only the reader's gesture saves or launches, and once. The page tries to save a file by
# itself for a while after it loads; the reader's click on "greedy" starts ten saves, five script
# clicks on a download link and a page of its own going to the file again 300 ms later; a click
# on "flood" opens twenty mail windows, goes to a mail link and clicks a web link 100 ms later.
GESTURE_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Gestures</title>%(style)s
<script>
var tries = 0;
function saveUnbidden() {
  location.href = "files/other.bin?try=" + tries;
  if (++tries < 20) setTimeout(saveUnbidden, 150);
  else document.title = "Gestures: tried alone";
}
window.addEventListener("load", function () { setTimeout(saveUnbidden, 100); });
function greedy(event) {
  event.preventDefault();
  for (var i = 0; i < 10; i++) location.href = "files/sample%%20%%C3%%BC.tar.gz?i=" + i;
  for (var j = 0; j < 5; j++) document.getElementById("download").click();
  setTimeout(function () { location.href = "files/other.bin"; }, 300);
}
function flood() {
  for (var i = 0; i < 20; i++) window.open("mailto:nobody" + i + "@example.invalid");
  location.href = "mailto:nobody@example.invalid?body=" + "x".repeat(5000);
  setTimeout(function () { document.getElementById("web").click(); }, 100);
}
</script></head><body>
<a id="greedy" href="files/sample%%20%%C3%%BC.tar.gz" onclick="greedy(event)"
   style="top: 20px">greedy</a>
<button id="flood" onclick="flood()" style="top: 100px">flood</button>
<a id="web" href="https://example.invalid/after" style="top: 180px">web</a>
<a id="download" download href="files/other.bin" style="top: 260px">download</a>
</body></html>
""" % {"style": STYLE}
GREEDY_SPOT, FLOOD_SPOT = (120, 50), (120, 130)


class GestureTest(unittest.TestCase):
    def test_a_page_gets_one_save_dialog_or_launch_per_click_and_none_unbidden(self):
        with SavingSession({"Help.html": GESTURE_PAGE}) as session:
            session.wait_for_title("Gestures: tried alone")
            self.assertTrue(session.stays_running(1))
            self.assertEqual(session.save_dialogs(), [], "a save dialog the reader never asked for")

            session.click(session.window, *GREEDY_SPOT)
            session.save_dialog()
            # Whatever else the click's page asks for, one dialog, and no second one later.
            self.assertTrue(session.stays_running(2))
            self.assertEqual(len(session.save_dialogs()), 1)
            session.key("Escape")
            session.wait_for_no_save_dialog()
            self.assertTrue(session.stays_running(2))
            self.assertEqual(session.save_dialogs(), [])

            session.click(session.window, *FLOOD_SPOT)
            wait_until(lambda: handed_out(session.opened), START_TIMEOUT, "the first launch")
            self.assertTrue(session.stays_running(2))
            self.assertEqual(handed_out(session.opened), ["mailto:nobody0@example.invalid"])
            # The next click is the reader's too.
            session.click(session.window, *FLOOD_SPOT)
            wait_until(lambda: len(handed_out(session.opened)) >= 2, START_TIMEOUT,
                       "the second click's launch")
            self.assertTrue(session.stays_running(2))
            self.assertEqual(len(handed_out(session.opened)), 2)
            self.assertEqual(os.listdir(session.downloads), [])


# A save needs a gesture on the page at once. A click on "blank" saves a blob four seconds later,
# by a script's click that no gesture covers any more; "notes" is a download link of the manual;
# "now" saves a blob from its click handler at once; "web"
# goes to the web; "window" opens a file the pane cannot show in a new window, which the viewer
# loads in the pane itself.
AT_ONCE_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>At once</title>%(style)s
<script>
function saveBlob(name) {
  var a = document.createElement("a");
  a.href = URL.createObjectURL(new Blob(["made by the page"]));
  a.download = name;
  document.body.append(a);
  a.click();
}
window.addEventListener("load", function () {
  document.getElementById("blank").onclick = function () {
    setTimeout(function () { saveBlob("late.txt"); document.title = "At once: late"; }, 4000);
  };
});
</script></head><body>
<p id="blank" style="top: 20px">blank</p>
<a id="notes" download href="files/notes.txt" style="top: 100px">save notes</a>
<button id="now" onclick="saveBlob('now.txt')" style="top: 180px">save now</button>
<a id="web" href="https://example.invalid/activated" style="top: 260px">web page</a>
<a id="window" target="_blank" href="files/other.bin" style="top: 340px">new window</a>
</body></html>
""" % {"style": STYLE}
BLANK_SPOT, NOTES_SPOT, NOW_SPOT, WINDOW_SPOT = (120, 50), (120, 130), (120, 210), (120, 370)


class GestureAtOnceTest(unittest.TestCase):
    def one_dialog(self, session):
        """One save dialog opens, and no second; it is cancelled."""
        session.save_dialog()
        self.assertTrue(session.stays_running(1))
        self.assertEqual(len(session.save_dialogs()), 1)
        session.key("Escape")
        session.wait_for_no_save_dialog()

    def test_a_save_needs_the_gesture_at_once_and_takes_an_assistive_activation(self):
        with SavingSession({"Help.html": AT_ONCE_PAGE}) as session:
            session.wait_for_title("At once")
            with self.subTest(how="a timer four seconds after a click"):
                session.wait_for_focus(session.window)
                session.click(session.window, *BLANK_SPOT)
                session.wait_for_title("At once: late")
                self.assertTrue(session.stays_running(1))
                self.assertEqual(session.save_dialogs(), [])
            with self.subTest(how="a click on the link"):
                session.click_for_save_dialog(NOTES_SPOT)
                self.one_dialog(session)
            with self.subTest(how="Return on the link the click focused"):
                session.wait_for_focus(session.window)
                session.key("Return")
                self.one_dialog(session)
            with self.subTest(how="a button whose handler saves at once"):
                session.click_for_save_dialog(NOW_SPOT)
                self.one_dialog(session)
            with self.subTest(how="a link to a new window the viewer opens in the pane"):
                session.click_for_save_dialog(WINDOW_SPOT)
                self.one_dialog(session)
            with self.subTest(how="the link's action on the accessibility bus"):
                self.assertTrue(a11y.press(session, "save notes"))
                self.one_dialog(session)
            with self.subTest(how="a web link's action on the accessibility bus"):
                self.assertTrue(a11y.press(session, "web page"))
                wait_until(lambda: handed_out(session.opened), START_TIMEOUT, "the launch")
                self.assertTrue(session.stays_running(1))
                self.assertEqual(handed_out(session.opened), ["https://example.invalid/activated"])
            self.assertFalse(os.path.exists(os.path.join(session.downloads, "late.txt")))


# Links whose names must not be proposed as they are: a dotfile, a download attribute longer
# than the file system allows, one with folders, dots and a right-to-left override, a bare one,
# and one a script clicks; and a named one in a frame.
LONG_NAME = "a" * 303 + ".txt"
NAMES_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Names</title>%(style)s</head><body>
<a id="dot" download href="files/.bashrc" style="top: 20px">dotfile</a>
<a id="long" download="%(long)s" href="files/notes.txt" style="top: 100px">long</a>
<a id="odd" download="../../.config/..Bericht &#xFC;&#x202E;txt.exe" href="files/notes.txt"
   style="top: 180px">odd</a>
<a id="bare" download href="files/sample%%20%%C3%%BC.tar.gz" style="top: 260px">bare</a>
<a id="by-script" download href="files/other.bin" style="top: 700px">by script</a>
<button onclick="document.getElementById('by-script').click()" style="top: 340px">script</button>
<iframe src="framed.html" style="position: fixed; left: 20px; top: 420px; width: 240px;
  height: 80px; border: 0"></iframe>
</body></html>
""" % {"style": STYLE, "long": LONG_NAME}
FRAMED_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8">%(style)s</head><body>
<a download="framed notes.txt" href="files/notes.txt" style="left: 0; top: 0">framed</a>
</body></html>
""" % {"style": STYLE}
DOT_SPOT, LONG_SPOT, ODD_SPOT, BARE_SPOT, SCRIPT_SPOT, FRAMED_SPOT = [
    (120, y) for y in (50, 130, 210, 290, 370, 450)]


class SaveNameTest(unittest.TestCase):
    def test_the_dialog_proposes_a_plain_name_in_the_downloads_folder_it_makes(self):
        with SavingSession({"Help.html": NAMES_PAGE, "framed.html": FRAMED_PAGE}) as session:
            session.wait_for_title("Names")
            self.assertFalse(os.path.exists(session.downloads))
            for spot, name, content in [
                    (DOT_SPOT, "bashrc", b"echo from the manual\n"),
                    (LONG_SPOT, "a" * 251 + ".txt", NOTES.encode()),
                    (ODD_SPOT, "Bericht \u00fctxt.exe", NOTES.encode()),
                    (BARE_SPOT, "sample \u00fc.tar.gz", ARCHIVE),
                    (SCRIPT_SPOT, "other.bin", b"\0other"),
                    (FRAMED_SPOT, "framed notes.txt", NOTES.encode())]:
                with self.subTest(name=name[:40]):
                    session.click_for_save_dialog(spot)
                    # The proposal, as it is.
                    session.key("Return")
                    session.saved(name, content)
                    session.wait_for_no_save_dialog()
            self.assertFalse(os.path.exists(os.path.join(session.home, ".bashrc")))
            self.assertEqual(len(os.listdir(session.downloads)), 6)

    @unittest.skipUnless(BUILD_DIR, "MV_BUILD_DIR names no build folder")
    def test_the_dialog_is_no_wider_than_the_window_in_german_and_persian(self):
        # The viewer in the language, and so GTK's dialog (its texts are the system's), whose
        # longer column headings made it wider than the window.
        for language, title in (("de_DE.UTF-8", "Datei speichern"),
                                ("fa_IR.UTF-8", "\u0630\u062e\u06cc\u0631\u0647\u0654 "
                                                "\u067e\u0631\u0648\u0646\u062f\u0647")):
            with self.subTest(language=language), SavingSession(
                    {"Help.html": NAMES_PAGE},
                    {"LC_ALL": None, "LANGUAGE": None, "LANG": language},
                    catalogues=True) as session:
                session.save_title = title
                session.wait_for_title("Names")
                dialog = session.click_for_save_dialog(BARE_SPOT)
                window_x, _, window_width, _ = session.geometry(session.window)
                self.assertLess(window_width, session.screen[0], "no room to be wider")
                def fits():
                    x, _, width, _ = session.geometry(dialog)
                    self.assertLessEqual(width, window_width, "the dialog is wider than the window")
                    # Over the window, not off to its side.
                    self.assertLess(abs(x + width // 2 - window_x - window_width // 2), 12)
                    return width
                width = eventually(fits)
                # And stays so once it has settled.
                self.assertTrue(session.stays_running(0.5))
                self.assertEqual(session.geometry(dialog)[2], width)
                session.key("Escape")
                session.wait_for_no_save_dialog()

    def test_replacing_a_file_is_asked_with_cancel_as_the_default(self):
        with SavingSession({"Help.html": NAMES_PAGE}) as session:
            session.wait_for_title("Names")
            os.makedirs(session.downloads)
            mine = os.path.join(session.downloads, "sample \u00fc.tar.gz")
            write(mine, b"the reader's own", "wb")

            session.click(session.window, *BARE_SPOT)
            session.save_dialog()
            session.key("Return")
            question = wait_until(lambda: session.windows("Replace File"), START_TIMEOUT,
                                  "the question to replace")[0]
            session.wait_for_focus(question)
            session.key("Return")
            # Kept, and back in the save dialog for another name.
            wait_until(lambda: not session.windows("Replace File"), START_TIMEOUT,
                       "the question to go")
            session.save_dialog()
            session.key("Escape")
            session.wait_for_no_save_dialog()
            self.assertTrue(session.stays_running(1))
            with open(mine, "rb") as f:
                self.assertEqual(f.read(), b"the reader's own")

            session.click(session.window, *BARE_SPOT)
            session.save_dialog()
            session.key("Return")
            question = wait_until(lambda: session.windows("Replace File"), START_TIMEOUT,
                                  "the question to replace")[0]
            session.wait_for_focus(question)
            session.key("alt+r")
            session.saved("sample \u00fc.tar.gz", ARCHIVE)


# The context menu's pages: links to a file, to a page and to the web, a picture, and words the
# page selects; the second page counts its loads in its title.
MENU_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Menu page</title>%(style)s</head><body>
<a id="archive" href="files/sample%%20%%C3%%BC.tar.gz" style="top: 20px">archive</a>
<img src="bild%%20%%C3%%BC.png" alt="" style="top: 100px">
<p id="words" style="top: 180px">Quokkas copy well</p>
<a id="second" href="second.html" style="top: 260px">second</a>
<a id="web" href="https://example.invalid/menu" style="top: 340px">web</a>
</body></html>
""" % {"style": STYLE}
SECOND_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Second page</title></head><body>
<script>
var loads = Number(sessionStorage.getItem("loads") || 0) + 1;
sessionStorage.setItem("loads", loads);
document.title = "Second page " + loads;
</script><p>The second page.</p></body></html>
"""
MENU_ARCHIVE, MENU_IMAGE, MENU_WORDS, MENU_SECOND, MENU_WEB = [
    (120, y) for y in (50, 130, 210, 290, 370)]
MENU_EMPTY = (600, 500)
NEW_WINDOWS = ("Open Link in New Window", "Open Image in New Window", "Open Frame in New Window",
               "Inspect Element")


class ContextMenuTest(unittest.TestCase):
    def session(self):
        session = SavingSession({"Help.html": MENU_PAGE, "second.html": SECOND_PAGE}).__enter__()
        self.addCleanup(session.__exit__, None, None, None)
        session.wait_for_title("Menu page")
        return session

    def assert_no_new_windows(self, entries):
        self.assertFalse(set(entries) & set(NEW_WINDOWS), entries)

    def test_link_picture_and_text_entries(self):
        session = self.session()
        entries = session.choose(MENU_ARCHIVE, "Copy Link Location")
        self.assertEqual(entries, ["Open Link", "Download Linked File", "Copy Link Location"])
        wait_until(lambda: session.clipboard() == ARCHIVE_URI, START_TIMEOUT,
                   "the link's address on the clipboard")

        session.choose(MENU_ARCHIVE, "Download Linked File")
        session.save_dialog()
        session.key("Return")
        session.saved("sample \u00fc.tar.gz", ARCHIVE)
        session.wait_for_no_save_dialog()

        entries = session.choose(MENU_IMAGE, "Copy Image Address")
        self.assertEqual(entries, ["Save Image As", "Copy Image", "Copy Image Address"])
        wait_until(lambda: session.clipboard() == "manual-viewer://help/bild%20%C3%BC.png",
                   START_TIMEOUT, "the picture's address on the clipboard")
        session.choose(MENU_IMAGE, "Copy Image")
        wait_until(lambda: "image/png" in session.x(
            "xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"), START_TIMEOUT,
            "the picture on the clipboard")
        session.choose(MENU_IMAGE, "Save Image As")
        session.save_dialog()
        session.key("Return")
        session.saved("bild \u00fc.png", PICTURE)
        session.wait_for_no_save_dialog()

        # A word the reader selects by a double click.
        session.x("xdotool", "mousemove", "--window", str(session.window), "40", "190",
                  "click", "--repeat", "2", "1", check=True)
        entries = session.choose((40, 190), "Copy")
        self.assert_no_new_windows(entries)
        wait_until(lambda: session.clipboard().strip() == "Quokkas", START_TIMEOUT,
                   "the selected words on the clipboard")

        # A web link opens on the desktop, and offers no download the pane could not make.
        entries = session.choose(MENU_WEB, "Open Link")
        self.assertEqual(entries, ["Open Link", "Copy Link Location"])
        wait_until(lambda: handed_out(session.opened) == ["https://example.invalid/menu"],
                   START_TIMEOUT, "the desktop to get the web link")
        self.assertEqual(session.titles(), ["Menu page"])

    def test_open_back_forward_and_reload(self):
        session = self.session()
        session.choose(MENU_SECOND, "Open Link")
        session.wait_for_title("Second page 1", "after Open Link")
        self.assert_no_new_windows(session.choose(MENU_EMPTY, "Back"))
        session.wait_for_title("Menu page", "after Back")
        entries = session.choose(MENU_EMPTY, "Forward")
        self.assert_no_new_windows(entries)
        self.assertIn("Reload", entries)
        # From the page cache or loaded again.
        loads = int(session.wait_for_title("Second page ", "after Forward", prefix=True).split()[-1])
        session.choose(MENU_EMPTY, "Reload")
        session.wait_for_title("Second page %d" % (loads + 1), "after Reload")


if __name__ == "__main__":
    unittest.main()
