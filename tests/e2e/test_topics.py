"""Context help: a topic on the command line opens the manual at that page and place, and a later
launch with a topic hands it to the viewer of the same manual that is already open, which shows
it and comes to the front (see harness.py for the private desktop and session bus).

Each topic page reports, as it loads and whenever it changes, which page it is and whether its
target heading is in view: what the page shows, not a guess from pixels.
"""

import collections
import hashlib
import html.parser
import os
import shutil
import signal
import subprocess
import time
import unittest
import urllib.parse

from doc_builds import needs_sphinx, sphinx_manual
from harness import (CAPTION, EXIT_TIMEOUT, START_TIMEOUT, Session, eventually, wait_until,
                     x11_only)
import accessibility
from activation_token import launch_environment

TOPIC_FOLDER = "Kapitel ü"
TOPIC_FILE = "Seite mit Blank ü.html"
TOPIC = TOPIC_FOLDER + "/" + TOPIC_FILE
TOPIC_ID = "ziel-ü"

# A page far taller than the window, with its target half way down: only a scroll to the
# fragment brings it into view.
TOPIC_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>%(title)s</title></head><body>
<h1>%(title)s</h1>
<div style="height: 3000px">Filler</div>
<h2 id="%(id)s">The section</h2>
<div style="height: 3000px"></div>
<script>
(function () {
  var sent = "";
  function look() {
    var target = document.getElementById(%(id_js)s);
    var top = target ? target.getBoundingClientRect().top : -1;
    var state = "page=" + encodeURIComponent(decodeURIComponent(location.pathname)) +
        "&hash=" + encodeURIComponent(decodeURIComponent(location.hash)) +
        "&shown=" + (top > -2 && top < innerHeight ? 1 : 0) + "&y=" + Math.round(scrollY);
    if (state != sent) {
      sent = state;
      new Image().src = "http://127.0.0.1:%(port)d/topic?" + state;
    }
  }
  window.addEventListener("load", function () { look(); setInterval(look, 100); });
})();
</script></body></html>
"""

# A file beside the Help folder, which no topic may reach: it tells if it is ever shown.
OUTSIDE_PAGE = """<!DOCTYPE html><html><body><script>
new Image().src = "http://127.0.0.1:%(port)d/outside";</script></body></html>
"""


# What a Sphinx manual's pages report through its settings for extra scripts: the same as the
# topic pages, for whatever element the address's fragment names.
SPHINX_PROBE = """
window.addEventListener("load", function () {
  var sent = "";
  setInterval(function () {
    var id = decodeURIComponent(location.hash.slice(1));
    var target = id ? document.getElementById(id) : null;
    var top = target ? target.getBoundingClientRect().top : -1;
    var state = "page=" + encodeURIComponent(decodeURIComponent(location.pathname)) +
        "&hash=" + encodeURIComponent(decodeURIComponent(location.hash)) +
        "&shown=" + (top > -2 && top < innerHeight ? 1 : 0) + "&y=" + Math.round(scrollY);
    if (state != sent) {
      sent = state;
      new Image().src = "http://127.0.0.1:%(port)d/topic?" + state;
    }
  }, 100);
});
"""


def write_topic_page(session, path, element_id=TOPIC_ID, title="Topic page"):
    file = os.path.join(session.app_dir, "Help", *path.split("/"))
    os.makedirs(os.path.dirname(file), exist_ok=True)
    with open(file, "w", encoding="utf-8") as f:
        f.write(TOPIC_PAGE % {"title": title, "id": element_id, "id_js": repr(element_id),
                              "port": session.listener.port})


def shown(session, page, hash_=None):
    """Waits until `page` (its path in the origin) reports its target heading in view."""
    return session.listener.wait_for(
        "topic", where=lambda q: q["page"] == "/" + page and q["shown"] == "1"
        and (hash_ is None or q["hash"] == hash_))


def send_open(session, address, platform_data="{}"):
    """Open with `address`, sent as the README tells products to, to the session's manual."""
    folder = os.path.realpath(os.path.join(session.app_dir, "Help"))
    name = "org.manualviewer.Viewer.m" + hashlib.sha256(folder.encode()).hexdigest()[:16]
    return subprocess.run(
        ["gdbus", "call", "--session", "--dest", name, "--object-path",
         "/" + name.replace(".", "/").replace("-", "_"), "--method",
         "org.freedesktop.Application.Open", "[%r]" % address, platform_data],
        env=session.env(), capture_output=True, text=True, timeout=30)


def run_viewer(session, *args, env=None):
    """Runs the viewer to its end (for the options, which open no window); (code, out, err)."""
    environment = session.env() if env is None else env
    result = subprocess.run([session.executable, *args], env=environment, capture_output=True,
                            text=True, timeout=60, stdin=subprocess.DEVNULL)
    return result.returncode, result.stdout, result.stderr


def start_other_manual_viewer(session, page="Help.html", *args):
    """A viewer of a second manual, in a folder of its own beside the first's, started with
    `args`; its page `page` reports "other" each time it loads. Returned once it has."""
    other_dir = os.path.join(session.root, "Andere Hilfe")
    os.makedirs(os.path.join(other_dir, "Help"))
    shutil.copy2(session.executable, other_dir)
    with open(os.path.join(other_dir, "Help", page), "w") as f:
        f.write("<!DOCTYPE html><title>Other</title><script>new Image().src = "
                "'http://127.0.0.1:%d/other?n=' + Math.random();</script>"
                % session.listener.port)
    session.executable, kept = os.path.join(other_dir, "manual-viewer"), session.executable
    try:
        other = session.start_viewer(*args)
    finally:
        session.executable = kept
    session.listener.wait_for("other")
    return other


class TopicTest(unittest.TestCase):
    """Topics on X11 and on Wayland, with a real session bus."""

    def test_topic_opens_its_page_at_the_fragment(self):
        with Session() as session:
            write_topic_page(session, TOPIC)
            session.start_viewer(TOPIC + "#" + TOPIC_ID)
            session.wait_for_window()
            shown(session, TOPIC, "#" + TOPIC_ID)
            self.assertEqual(session.listener.reports("loaded"), [], "the start page was shown")

    def test_a_second_launch_hands_its_topic_to_the_open_window(self):
        with Session() as session:
            write_topic_page(session, TOPIC)
            first = session.start_viewer()
            window = session.wait_for_window()
            session.listener.wait_for("loaded")
            session.wait_for_focus(window)

            # A second manual's viewer, which takes the focus and must never meet the first: had
            # it met the first viewer, it would have handed its topic over and ended.
            other_viewer = start_other_manual_viewer(session, "other.html", "other.html")
            other_window = wait_until(lambda: [w for w in session.windows() if w != window],
                                      START_TIMEOUT, "the other manual's window")[0]
            # Its topic names no page of the other manual: it went nowhere near the first.
            session.wait_for_focus(other_window)

            started = time.monotonic()
            launch = session.start_viewer(TOPIC + "#" + TOPIC_ID,
                                          extra_env=launch_environment(session))
            self.assertEqual(launch.wait(EXIT_TIMEOUT), 0, session.viewer_output())
            handed_over = time.monotonic() - started
            shown(session, TOPIC, "#" + TOPIC_ID)
            eventually(lambda: self.assertEqual(session.focused_window(), window))
            self.assertEqual(sorted(session.windows()), sorted([window, other_window]))
            self.assertIsNone(first.poll())
            self.assertIsNone(other_viewer.poll())
            self.assertLess(handed_over, EXIT_TIMEOUT)

    def test_a_product_sends_a_topic_over_the_bus(self):
        with Session() as session:
            write_topic_page(session, TOPIC)
            session.start_viewer()
            window = session.wait_for_window()
            session.listener.wait_for("loaded")
            # The name and path the README gives products.
            address = "manual-viewer://help/" + urllib.parse.quote(TOPIC) + "#" + TOPIC_ID
            result = send_open(session, address)
            self.assertEqual(result.returncode, 0, result.stderr)
            shown(session, TOPIC, "#" + TOPIC_ID)
            self.assertEqual(session.windows(), [window])

    @x11_only("the urgency hint (WM_HINTS); the Wayland desktops' case is test_desktops.py's")
    def test_a_request_without_a_startup_id_asks_for_attention(self):
        with Session() as session:
            write_topic_page(session, TOPIC)
            session.start_viewer()
            window = session.wait_for_window()
            session.listener.wait_for("loaded")
            # The product's window, which holds the focus.
            product = subprocess.Popen(["xmessage", "-title", "mv-e2e-product", "product"],
                                       env=session.env(), stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
            try:
                product_window = wait_until(lambda: session.windows("mv-e2e-product"),
                                            START_TIMEOUT, "the product's window")[0]
                session.wait_for_focus(product_window)
                result = send_open(session, "manual-viewer://help/" + urllib.parse.quote(TOPIC)
                                   + "#" + TOPIC_ID)
                self.assertEqual(result.returncode, 0, result.stderr)
                shown(session, TOPIC, "#" + TOPIC_ID)
                eventually(lambda: self.assertIn(
                    "urgency hint bit is set", session.x("xprop", "-id", str(window), "WM_HINTS")))
                self.assertEqual(session.focused_window(), product_window)
                # The reader comes to the window: it wants no more attention.
                session.wait_for_focus(window)
                eventually(lambda: self.assertNotIn(
                    "urgency", session.x("xprop", "-id", str(window), "WM_HINTS")))
            finally:
                product.terminate()
                product.wait()

    def test_a_launch_without_a_topic_opens_a_second_window(self):
        with Session() as session:
            session.start_viewer()
            window = session.wait_for_window()
            session.listener.wait_for("loaded")
            session.start_viewer()
            wait_until(lambda: len(session.windows()) == 2, START_TIMEOUT, "a second window")
            wait_until(lambda: len(session.listener.reports("loaded")) == 2, START_TIMEOUT,
                       "the second window's start page")
            self.assertIn(window, session.windows())

    def test_without_a_session_bus_the_topic_opens_in_a_window_of_its_own(self):
        with Session() as session:
            write_topic_page(session, TOPIC)
            no_bus = {"DBUS_SESSION_BUS_ADDRESS": None}
            session.start_viewer(extra_env=no_bus)
            session.wait_for_window()
            session.listener.wait_for("loaded")
            second = session.start_viewer(TOPIC + "#" + TOPIC_ID, extra_env=no_bus)
            shown(session, TOPIC, "#" + TOPIC_ID)
            wait_until(lambda: len(session.windows()) == 2, START_TIMEOUT, "a second window")
            self.assertIsNone(second.poll())

    def test_a_viewer_that_does_not_answer_leaves_the_launch_its_own_window(self):
        with Session() as session:
            write_topic_page(session, TOPIC)
            first = session.start_viewer()
            session.wait_for_window()
            session.listener.wait_for("loaded")
            os.kill(first.pid, signal.SIGSTOP)
            try:
                second = session.start_viewer(TOPIC + "#" + TOPIC_ID)
                shown(session, TOPIC, "#" + TOPIC_ID)
                self.assertIsNone(second.poll())
            finally:
                os.kill(first.pid, signal.SIGCONT)
            wait_until(lambda: len(session.windows()) == 2, START_TIMEOUT, "a second window")

    def test_a_bare_fragment_opens_the_page_that_holds_it(self):
        with Session() as session:
            # Two pages hold the id: the shorter path is the one shown.
            write_topic_page(session, "b.html", "gemeinsam", title="Short")
            write_topic_page(session, "a/longer.html", "gemeinsam", title="Long")
            write_topic_page(session, TOPIC)
            session.start_viewer("#" + TOPIC_ID)
            session.wait_for_window()
            shown(session, TOPIC, "#" + TOPIC_ID)
            # Handed over, the running viewer looks it up too.
            launch = session.start_viewer("#gemeinsam")
            self.assertEqual(launch.wait(EXIT_TIMEOUT), 0)
            shown(session, "b.html", "#gemeinsam")
            self.assertEqual([q for q in session.listener.reports("topic")
                              if q["page"] == "/a/longer.html"], [])
            # The running viewer keeps its index of the ids and sees a page added since.
            write_topic_page(session, "neu/seite.html", "neu-hier", title="New")
            launch = session.start_viewer("#neu-hier")
            self.assertEqual(launch.wait(EXIT_TIMEOUT), 0)
            shown(session, "neu/seite.html", "#neu-hier")

    @needs_sphinx
    def test_a_bare_fragment_finds_its_page_in_a_sphinx_manual(self):
        with Session(help_page=False) as session:
            filler = "\n\n".join("Filler paragraph %d." % n for n in range(120))
            sphinx_manual(session, {
                "index": "Start\n=====\n\n.. toctree::\n\n   guide/setup\n",
                "guide/setup": "Setting up\n==========\n\n%s\n\n.. _paper-size:\n\n"
                               "Paper size\n----------\n\nChoose it.\n\n%s\n" % (filler, filler),
            }, probe=SPHINX_PROBE % {"port": session.listener.port})
            session.start_viewer("#paper-size")
            session.wait_for_window()
            shown(session, "guide/setup.html", "#paper-size")

    def test_topics_outside_the_manual_are_refused(self):
        with Session() as session:
            outside = os.path.join(session.app_dir, "outside.html")
            with open(outside, "w") as f:
                f.write(OUTSIDE_PAGE % {"port": session.listener.port})
            topics = ["../outside.html", "%2e%2e/outside.html", "Kapitel/%2E%2E/../outside.html",
                      outside, "file://" + outside,
                      "http://127.0.0.1:%d/outside" % session.listener.port,
                      "manual-viewer://help/../outside.html"]
            # The first opens a window of its own; the others are handed to it, which refuses
            # them as it refused its own.
            for number, topic in enumerate(topics):
                with self.subTest(topic=topic):
                    launch = session.start_viewer(topic)
                    if number == 0:
                        first = launch
                        session.wait_for_window()
                    else:
                        self.assertEqual(launch.wait(EXIT_TIMEOUT), 0, session.viewer_output())
                    page = eventually(lambda: self._not_found_text(session, first.pid, topic))
                    lines = [line for line in session.viewer_output().splitlines()
                             if line.startswith("manual-viewer:")]
                    self.assertEqual(len(lines), 1, session.viewer_output())
                    self.assertIn("is not shown", lines[0])
                    self.assertIn(topic, lines[0])
            self.assertIsNone(first.poll())
            self.assertEqual(session.listener.reports("outside"), [])

    def test_a_refused_topics_line_shows_its_control_characters_escaped(self):
        # A terminal's colour and a forged line of the viewer's own; a name that would read
        # backwards. The first launch opens a window, the second is handed to it.
        topics = [("../\x1b[31mRED\nmanual-viewer: forged line",
                   "../\\x1b[31mRED\\x0amanual-viewer: forged line"),
                  ("../lmth.\u202eexe", "../lmth.\\u202eexe")]
        with Session() as session:
            for number, (topic, shown) in enumerate(topics):
                with self.subTest(topic=topic):
                    launch = session.start_viewer(topic)
                    if number == 0:
                        session.wait_for_window()
                        wait_until(lambda: "is not shown" in session.viewer_output(),
                                   START_TIMEOUT, "the refusal's line")
                    else:
                        self.assertEqual(launch.wait(EXIT_TIMEOUT), 0, session.viewer_output())
                    output = session.viewer_output()
                    lines = [line for line in output.splitlines()
                             if line.startswith("manual-viewer:")]
                    self.assertEqual(len(lines), 1, output)
                    self.assertIn("\u201c%s\u201d is not shown" % shown, lines[0])
                    self.assertFalse([c for c in output if c in "\x1b\u202e"], output)

    def _not_found_text(self, session, pid, topic):
        text = accessibility.all_text(accessibility.tree(session, pid))
        self.assertIn("This manual has no page or place \u201c%s\u201d" % topic, text)
        self.assertIn("Go to the start page", text)
        return text

    def test_about_with_a_topic_shows_the_credits_first(self):
        with Session() as session:
            write_topic_page(session, TOPIC)
            session.start_viewer("/about", TOPIC + "#" + TOPIC_ID)
            box = session.wait_for_window("_NET_WM_WINDOW_TYPE_DIALOG")
            self.assertEqual(session.windows_of_type("NORMAL"), [])
            session.wait_for_focus(box)
            session.key("Return")
            session.wait_for_window()
            shown(session, TOPIC, "#" + TOPIC_ID)
            self.assertEqual(session.listener.reports("loaded"), [])


class TopicOptionsTest(unittest.TestCase):
    """The options print and end without a display; an unknown one ends with 2."""

    def test_help_version_and_an_unknown_option(self):
        with Session() as session:
            no_display = {k: v for k, v in session.env().items()
                          if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
            code, out, err = run_viewer(session, "--help", env=no_display)
            self.assertEqual(code, 0, err)
            for text in ("/about", "TOPIC", "--list-topics", "--version", "#"):
                self.assertIn(text, out)
            code, out, err = run_viewer(session, "--version", env=no_display)
            self.assertEqual(code, 0, err)
            self.assertRegex(out, r"^manual-viewer \d+\.\d+")
            code, out, err = run_viewer(session, "--no-such-option", env=no_display)
            self.assertEqual(code, 2)
            self.assertEqual(out, "")
            self.assertIn("--no-such-option", err.splitlines()[0])
            self.assertIn("Usage:", err)
            self.assertEqual(session.windows(), [])

    @unittest.skipUnless(shutil.which("sphinx-build"), "Sphinx is not installed")
    def test_list_topics_names_the_places_of_a_sphinx_manual(self):
        with Session(help_page=False) as session:
            help_dir = sphinx_manual(session, {
                "index": "Start\n=====\n\nThe start page.\n\n.. toctree::\n\n   guide/setup\n\n"
                         "Über die Hilfe\n--------------\n\nText.\n",
                "guide/setup": "Setting up\n==========\n\n.. _paper-size:\n\nPaper size\n"
                               "----------\n\nChoose it.\n",
            })
            code, out, err = run_viewer(session, "--list-topics")
            self.assertEqual(code, 0, err)
            listed = set()
            for line in out.splitlines():
                topic, page, _text = line.split("\t")
                self.assertTrue(topic.startswith("#"), line)
                listed.add((topic[1:], page))
            # Every line names an id its page has; the manual's own places are all there, the
            # template's ids (those on more than half of the pages) and the scripts' are not.
            every = ids_in_pages(help_dir)
            self.assertLessEqual(listed, every)
            pages = {page for _id, page in every}
            on_pages = collections.Counter(i for i, _page in every)
            template = {i for i, n in on_pages.items() if n * 2 > len(pages)}
            self.assertEqual({i for i, _page in listed} & template, set())
            self.assertNotIn("documentation_options", {i for i, _page in listed})
            for place in (("paper-size", "guide/setup.html"), ("setting-up", "guide/setup.html"),
                          ("start", "index.html"), ("uber-die-hilfe", "index.html")):
                self.assertIn(place, listed)
            headings = {line.split("\t")[0]: line.split("\t")[2] for line in out.splitlines()
                        if line.split("\t")[1] == "guide/setup.html"}
            self.assertEqual(headings["#paper-size"], "Paper size")
            self.assertEqual(headings["#setting-up"], "Setting up")
            self.assertNotIn("\u00b6", out)
            self.assertEqual(session.windows(), [])


    def test_list_topics_leaves_out_what_no_line_carries_and_says_so(self):
        with Session(help_page=False) as session:
            help_dir = os.path.join(session.app_dir, "Help")
            os.makedirs(help_dir)
            pages = {
                "Help.html": '<h1 id="ok">Fine</h1><p id="ctl&#1;&#27;[31mred">x</p>'
                             '<p id="bidi\u202eevil">y</p>',
                "line\nbreak.html": '<p id="there">z</p>',
            }
            for name, body in pages.items():
                with open(os.path.join(help_dir, name), "w", encoding="utf-8") as f:
                    f.write(body)
            code, out, err = run_viewer(session, "--list-topics")
            self.assertEqual(code, 0, err)
            self.assertEqual(out.splitlines(), ["#ok\tHelp.html\tFine",
                                                "#bidi\\u202eevil\tHelp.html\ty"])
            # What was left out is counted in one line, which holds no control character.
            self.assertEqual(len(err.splitlines()), 1, err)
            self.assertIn("2", err)
            self.assertTrue(err.startswith("manual-viewer: "), err)
            self.assertFalse(any(ord(c) < 0x20 for c in err.rstrip("\n")), err)
            self.assertEqual(session.windows(), [])


class _Ids(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.ids = set()

    def handle_starttag(self, tag, attrs):
        for name, value in attrs:
            if value and (name == "id" or (tag == "a" and name == "name")):
                self.ids.add(value)


def ids_in_pages(folder):
    """Every (id, page) of the HTML pages under `folder`, read by Python's own HTML parser."""
    found = set()
    for root, _dirs, files in os.walk(folder):
        for name in files:
            if name.lower().endswith((".html", ".htm", ".xhtml")):
                path = os.path.join(root, name)
                parser = _Ids()
                with open(path, encoding="utf-8", errors="replace") as f:
                    parser.feed(f.read())
                page = os.path.relpath(path, folder).replace(os.sep, "/")
                found |= {(i, page) for i in parser.ids if not any(c.isspace() for c in i)}
    return found


if __name__ == "__main__":
    unittest.main()
