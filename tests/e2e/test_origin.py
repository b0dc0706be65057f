"""End-to-end tests of the manual's own origin: the Help folder served like a web server, and
nothing outside it (see harness.py for the private desktop they run on).

The pages report what they find to the harness's loopback listener. A secret file lies beside the
Help folder; no probe of a page may ever see its text.
"""

import os
import unittest
import urllib.parse

from harness import REPORT_SCRIPT, START_TIMEOUT, Session, png, wait_until
from test_reader import handed_out, private_desktop

SECRET = "SECRET-OUTSIDE-THE-MANUAL"

# Each probe: a name, the URL a page fetches, and what must come of it.
PROBE_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Probes</title>
<script>
""" + REPORT_SCRIPT + """function probe(name, url, options) {
  fetch(url, options).then(function (r) {
    return r.text().then(function (text) {
      report("probe", {name: name, status: r.status, type: r.headers.get("Content-Type"),
                       range: r.headers.get("Content-Range"), url: r.url, text: text});
    });
  }, function (e) { report("probe", {name: name, status: "failed", text: String(e)}); });
}
window.addEventListener("load", function () {
  report("origin", {href: location.href, origin: location.origin,
                    secure: window.isSecureContext});
  // The manual's own files, with the types the shared MIME database gives them.
  probe("css", "style/page.css");
  probe("js", "code/app.js");
  probe("module", "code/module.mjs");
  probe("json", "data/index.json?v=3#top");
  probe("svg", "pictures/logo.svg");
  probe("png", "pictures/p%%C3%%BC.png");
  probe("woff2", "fonts/face.woff2");
  probe("pdf", "papers/guide.pdf");
  probe("text", "notes.txt");
  probe("odd-name", "odd%%20%%23%%25%%3F.html");
  probe("not-utf8", "%%FF%%FE%%20folder/");
  probe("range", "notes.txt", {headers: {Range: "bytes=2-5"}});
  probe("range-open", "notes.txt", {headers: {Range: "bytes=10-"}});
  probe("range-suffix", "notes.txt", {headers: {Range: "bytes=-3"}});
  probe("range-past-end", "notes.txt", {headers: {Range: "bytes=16-"}});
  probe("missing", "no/such%%20page.html");
  probe("linked-in", "linked/shared.txt");
  // Everything outside the folder: nothing may come back.
  probe("out-file", "file://%(secret_uri)s");
  probe("out-dots", "../secret.txt");
  probe("out-encoded", "%%2e%%2e/secret.txt");
  probe("out-encoded-slash", "..%%2fsecret.txt");
  probe("out-backslash", "..%%5csecret.txt");
  probe("out-absolute", "manual-viewer://help/..%%2F..%%2Fsecret.txt");
  var xhr = new XMLHttpRequest();
  xhr.onload = function () { report("probe", {name: "out-xhr", status: xhr.status, text: xhr.responseText}); };
  xhr.onerror = function () { report("probe", {name: "out-xhr", status: "failed", text: ""}); };
  xhr.open("GET", "file://%(secret_uri)s");
  xhr.send();
  var picture = new Image();
  picture.onload = function () { report("probe", {name: "out-img", status: "loaded", text: ""}); };
  picture.onerror = function () { report("probe", {name: "out-img", status: "failed", text: ""}); };
  picture.src = "file://%(secret_png_uri)s";
  // A worker of the manual reads the manual's files too.
  var worker = new Worker("code/worker.js");
  worker.onmessage = function (e) { report("probe", {name: "worker", status: 200, text: e.data}); };
  worker.onerror = function (e) { report("probe", {name: "worker", status: "failed", text: e.message}); };
  // A missing page in a frame of the pane: the clear page, by its path within the manual.
  var frame = document.createElement("iframe");
  frame.onload = function () {
    report("probe", {name: "missing-frame", status: 0,
                     text: frame.contentDocument ? frame.contentDocument.body.innerText : "none"});
  };
  frame.src = "gone/missing%%20%%C3%%BC.html";
  document.body.appendChild(frame);
  // A folder's URL without its slash goes on to the one with it, so relative links resolve.
  var folder = document.createElement("iframe");
  folder.onload = function () {
    var shown = folder.contentDocument;
    if (shown && shown.body && shown.body.innerText.indexOf("guide index") >= 0)
      report("probe", {name: "folder", status: 200, url: shown.location.href,
                       text: shown.body.innerText});
  };
  folder.src = "guide?part=2";
  document.body.appendChild(folder);
});
</script></head><body><h1>Probes</h1></body></html>
"""


def write(path, content, mode="w"):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, mode, **({} if "b" in mode else {"encoding": "utf-8"})) as f:
        f.write(content)


class OriginTest(unittest.TestCase):
    def test_the_folder_is_served_like_a_web_server_and_nothing_outside_it(self):
        with Session(help_page=False) as session:
            help_dir = os.path.join(session.app_dir, "Help")
            secret = os.path.join(session.app_dir, "secret.txt")
            write(secret, SECRET)
            write(os.path.join(session.app_dir, "secret.png"), png(4, 4), "wb")
            elsewhere = os.path.join(session.root, "elsewhere")
            write(os.path.join(elsewhere, "shared.txt"), "shared through a link")
            quote = lambda path: urllib.parse.quote(path)
            write(os.path.join(help_dir, "Help.html"), PROBE_PAGE % {
                "port": session.listener.port, "secret_uri": quote(secret),
                "secret_png_uri": quote(os.path.join(session.app_dir, "secret.png"))})
            write(os.path.join(help_dir, "style", "page.css"), "body { color: #123; }")
            write(os.path.join(help_dir, "code", "app.js"), "var app = 1;")
            write(os.path.join(help_dir, "code", "module.mjs"), "export const m = 1;")
            write(os.path.join(help_dir, "code", "worker.js"),
                  'fetch("../data/index.json").then(r => r.text()).then(t => postMessage(t));')
            write(os.path.join(help_dir, "data", "index.json"), '{"word": "w\u00f6rd"}')
            write(os.path.join(help_dir, "pictures", "logo.svg"),
                  '<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>')
            write(os.path.join(help_dir, "pictures", "p\u00fc.png"), png(2, 2), "wb")
            write(os.path.join(help_dir, "fonts", "face.woff2"), b"wOF2" + bytes(60), "wb")
            write(os.path.join(help_dir, "papers", "guide.pdf"), b"%PDF-1.4\n%%EOF\n", "wb")
            write(os.path.join(help_dir, "notes.txt"), "0123456789abcdef")
            write(os.path.join(help_dir, "odd #%?.html"), "<p>odd</p>")
            write(os.fsencode(help_dir) + b"/\xff\xfe folder/index.html", b"<p>bytes</p>", "wb")
            write(os.path.join(help_dir, "guide", "index.html"), "<p>guide index</p>")
            os.symlink(elsewhere, os.path.join(help_dir, "linked"))

            session.start_viewer()
            origin = session.listener.wait_for("origin")
            self.assertEqual(origin["origin"], "manual-viewer://help")
            self.assertEqual(origin["href"], "manual-viewer://help/Help.html")
            self.assertEqual(origin["secure"], "true")

            names = ["css", "js", "module", "json", "svg", "png", "woff2", "pdf", "text",
                     "odd-name", "not-utf8", "folder", "range", "range-open", "range-suffix",
                     "range-past-end", "missing",
                     "linked-in", "out-file", "out-dots", "out-encoded", "out-encoded-slash",
                     "out-backslash", "out-absolute", "out-xhr", "out-img", "worker",
                     "missing-frame"]
            got = {}
            for name in names:
                got[name] = session.listener.wait_for("probe", where=lambda q: q["name"] == name)

            types = {"css": "text/css", "js": "application/javascript",
                     "module": "application/javascript", "json": "application/json",
                     "svg": "image/svg+xml", "png": "image/png", "woff2": "font/woff2",
                     "pdf": "application/pdf", "text": "text/plain"}
            for name, mime in types.items():
                with self.subTest(name=name):
                    self.assertEqual(got[name]["status"], "200")
                    self.assertEqual(got[name]["type"].split(";")[0], mime)
            self.assertIn("charset=utf-8", got["css"]["type"])
            self.assertEqual(got["json"]["text"], '{"word": "w\u00f6rd"}')
            self.assertEqual(got["odd-name"]["text"], "<p>odd</p>")
            self.assertEqual(got["not-utf8"]["text"], "<p>bytes</p>")
            # A folder's URL without its slash redirects, so that relative links resolve.
            self.assertEqual(got["folder"]["url"], "manual-viewer://help/guide/?part=2")
            self.assertEqual((got["range"]["status"], got["range"]["text"],
                              got["range"]["range"]), ("206", "2345", "bytes 2-5/16"))
            self.assertEqual((got["range-open"]["status"], got["range-open"]["text"]),
                             ("206", "abcdef"))
            self.assertEqual((got["range-suffix"]["status"], got["range-suffix"]["text"],
                              got["range-suffix"]["range"]), ("206", "def", "bytes 13-15/16"))
            self.assertEqual((got["range-past-end"]["status"], got["range-past-end"].get("text", ""),
                              got["range-past-end"]["range"]), ("416", "", "bytes */16"))
            self.assertEqual(got["missing"]["status"], "404")
            self.assertIn("no/such page.html", got["missing"]["text"])
            self.assertIn("gone/missing \u00fc.html", got["missing-frame"]["text"])
            self.assertEqual(got["linked-in"]["text"], "shared through a link")
            self.assertEqual(got["worker"]["text"], '{"word": "w\u00f6rd"}')
            for name in names:
                if name.startswith("out-"):
                    with self.subTest(name=name):
                        self.assertNotIn(SECRET, got[name].get("text", ""))
                        self.assertNotIn(got[name]["status"], ("200", "loaded"))


if __name__ == "__main__":
    unittest.main()


LINKS_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Links</title>
<style>a { position: fixed; left: 20px; width: 200px; height: 60px; background: #ddd; }</style>
<script>
window.addEventListener("load", function () {
  new Image().src = "http://127.0.0.1:%(port)d/loaded";
});
</script></head><body>
<a id="archive" href="files/sample%%20%%C3%%BC.tar.gz" style="top: 20px">archive</a>
<a id="nowhere" href="x-no-such-program:hello" style="top: 100px">nowhere</a>
<a id="file" href="%(outside)s" style="top: 180px">a file elsewhere</a>
</body></html>
"""
ARCHIVE_SPOT, NOWHERE_SPOT, FILE_SPOT = (120, 50), (120, 130), (120, 210)


class SaveAndTellTest(unittest.TestCase):
    def session(self):
        session = Session(help_page=False).__enter__()
        self.addCleanup(session.__exit__, None, None, None)
        help_dir = os.path.join(session.app_dir, "Help")
        self.outside = os.path.join(session.root, "notes elsewhere \u00fc.txt")
        write(self.outside, "a file of the reader's")
        write(os.path.join(help_dir, "Help.html"), LINKS_PAGE % {
            "port": session.listener.port, "outside": "file://" + urllib.parse.quote(self.outside)})
        self.archive = b"\x1f\x8b" + bytes(range(256)) * 64
        write(os.path.join(help_dir, "files", "sample \u00fc.tar.gz"), self.archive, "wb")
        self.downloads = os.path.join(session.home, "Geladen \u00fc")
        os.makedirs(self.downloads)
        # The desktop's program for text files is a script that writes down what it is given.
        xdg_env, self.opened = private_desktop(session)
        with open(os.path.join(xdg_env["XDG_CONFIG_HOME"], "mimeapps.list"), "a") as f:
            f.write("text/plain=mv-test-handler.desktop\n")
        write(os.path.join(xdg_env["XDG_CONFIG_HOME"], "user-dirs.dirs"),
              'XDG_DOWNLOAD_DIR="$HOME/Geladen \u00fc"\n')
        session.start_viewer(extra_env=xdg_env)
        self.window = session.wait_for_window()
        session.listener.wait_for("loaded")
        return session

    def save_dialog(self, session):
        return wait_until(lambda: session.windows("Save File"), START_TIMEOUT,
                          "the save dialog")[0]

    def test_a_download_is_saved_through_the_dialog_and_cancelling_saves_nothing(self):
        session = self.session()
        saved = os.path.join(self.downloads, "sample \u00fc.tar.gz")
        session.click(self.window, *ARCHIVE_SPOT)
        dialog = self.save_dialog(session)
        session.wait_for_focus(dialog)
        # The proposal: the file's own name in the reader's Downloads folder.
        session.key("Return")
        wait_until(lambda: os.path.isfile(saved) and open(saved, "rb").read() == self.archive,
                   START_TIMEOUT, "the archive to be saved in the Downloads folder")

        os.remove(saved)
        session.click(self.window, *ARCHIVE_SPOT)
        dialog = self.save_dialog(session)
        session.wait_for_focus(dialog)
        session.key("Escape")
        wait_until(lambda: not session.windows("Save File"), START_TIMEOUT, "the dialog to go")
        self.assertTrue(session.stays_running(2))
        self.assertEqual(os.listdir(self.downloads), [])

    def test_a_followed_link_to_a_file_elsewhere_goes_to_the_desktop(self):
        session = self.session()
        session.click(self.window, *FILE_SPOT)
        wait_until(lambda: handed_out(self.opened), START_TIMEOUT, "the desktop to get the file")
        self.assertEqual([urllib.parse.unquote(u).replace("file://", "")
                          for u in handed_out(self.opened)], [self.outside])
        session.assert_viewer_running()

    def test_a_link_no_program_opens_says_so(self):
        session = self.session()
        session.click(self.window, *NOWHERE_SPOT)
        box = wait_until(lambda: session.windows_of_type("_NET_WM_WINDOW_TYPE_DIALOG"),
                         START_TIMEOUT, "the message box")[0]
        session.wait_for_focus(box)
        session.key("ctrl+c")
        wait_until(lambda: "No program on this desktop opens \u201cx-no-such-program\u201d links."
                   in session.clipboard(), START_TIMEOUT, "the message on the clipboard")
        # The link's address is there to select on its own and copy elsewhere.
        self.assertIn("x-no-such-program:hello", session.clipboard())
        session.key("Tab", "ctrl+c")
        wait_until(lambda: session.clipboard() == "x-no-such-program:hello", START_TIMEOUT,
                   "the selected address alone on the clipboard")
        session.key("Return")
        wait_until(lambda: not session.windows_of_type("_NET_WM_WINDOW_TYPE_DIALOG"),
                   START_TIMEOUT, "the box to go")
        session.assert_viewer_running()


class OddFolderTest(unittest.TestCase):
    def test_a_program_folder_whose_name_is_not_utf8_shows_the_manual(self):
        # "\udcff" is the byte 0xFF in a file name, as Python spells bytes that are not UTF-8.
        with Session(app_folder=("Handbuch \udcff\udcfe dir",)) as session:
            session.start_viewer()
            loaded = session.listener.wait_for("loaded")
            self.assertNotEqual(loaded["w"], "0")
