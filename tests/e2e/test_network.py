"""End-to-end tests of what a manual page may reach on the network. A page tries every way a page
has to reach a server (subresources, fetch, XHR, beacons, WebSocket, EventSource, workers) against
a real HTTP server on loopback that records every connection it accepts. The default build's
pages reach nothing, not even with the find bar's text; the build with web resources let in
reaches loopback and https, and never plain http elsewhere. The page says on the accessibility
bus (its title) when it has tried everything, since the default build gives it no other way out.
"""

import http.server
import os
import socket
import threading
import time
import unittest

import accessibility as a11y
from harness import BUILT_EXECUTABLE, START_TIMEOUT, Session, wait_until
from test_reading import ReadingSession

# The program built with web resources let in, beside the one built (app/CMakeLists.txt).
WEB_RESOURCES_EXECUTABLE = os.path.join(os.path.dirname(BUILT_EXECUTABLE),
                                        "manual-viewer-web-resources")
# Whether the program as built lets web resources in (the configure option MV_WEB_RESOURCES).
BUILT_WITH_WEB_RESOURCES = os.environ.get("MV_WEB_RESOURCES", "OFF").upper() in ("ON", "1")

DONE_TITLE = "Every probe tried"

# Each probe names itself in the path it asks for; %(http)s is the server's http://host:port.
PROBES_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Probing</title>
<link rel="stylesheet" href="%(http)s/link-style.css">
<link rel="preconnect" href="%(http)s">
<link rel="prefetch" href="%(http)s/prefetch">
<link rel="preload" as="image" href="%(http)s/preload">
<link rel="icon" href="%(http)s/icon.png">
<style>
@font-face { font-family: "probe"; src: url(%(http)s/font.woff); }
#css { background: url(%(http)s/css-url); width: 10px; height: 10px; }
#font { font-family: "probe"; }
@import url(%(http)s/css-import.css);
</style>
<script src="%(http)s/script.js"></script>
</head><body>
<a id="ping" href="#followed" ping="%(http)s/ping"
  style="position: fixed; left: 0; top: 0; width: 160px; height: 80px">Ping</a>
<h1 style="margin-top: 100px">Probes</h1>
<img src="%(http)s/img">
<img srcset="%(http)s/srcset 1x">
<div id="css"></div><p id="font">Font</p>
<video poster="%(http)s/poster" src="%(http)s/video" preload="auto"></video>
<audio src="%(http)s/audio" preload="auto"></audio>
<iframe src="%(http)s/frame"></iframe>
<object data="%(http)s/object"></object>
<img src="%(https)s/https-img">
<p id="log"></p>
<script>
var pending = 0;
function log(text) { document.getElementById("log").textContent += text + "; "; }
function tried(name) {
  pending++;
  return function (outcome) {
    log(name + ": " + outcome);
    if (--pending === 0) document.title = "%(done)s";
  };
}
function attempt(name, run) {
  var end = tried(name);
  // Whatever the probe does, it has had its chance after a few seconds.
  var timer = setTimeout(function () { end("no answer"); end = function () {}; }, 5000);
  function once(outcome) { clearTimeout(timer); end(outcome); end = function () {}; }
  try { run(once); } catch (e) { once("threw " + e.name); }
}
window.addEventListener("load", function () {
  attempt("fetch", function (end) {
    fetch("%(http)s/fetch").then(function () { end("answered"); }, function () { end("failed"); });
  });
  attempt("fetch-post", function (end) {
    fetch("%(http)s/fetch-post", {method: "POST", body: "data"})
      .then(function () { end("answered"); }, function () { end("failed"); });
  });
  attempt("xhr", function (end) {
    var request = new XMLHttpRequest();
    request.open("GET", "%(http)s/xhr");
    request.onload = function () { end("answered"); };
    request.onerror = function () { end("failed"); };
    request.send();
  });
  attempt("beacon", function (end) {
    end(String(navigator.sendBeacon("%(http)s/beacon", "data")));
  });
  attempt("websocket", function (end) {
    var socket = new WebSocket("%(ws)s/websocket");
    socket.onopen = function () { end("open"); };
    socket.onerror = function () { end("failed"); };
  });
  attempt("eventsource", function (end) {
    var source = new EventSource("%(http)s/eventsource");
    source.onerror = function () { source.close(); end("failed"); };
  });
  attempt("font", function (end) {
    document.fonts.load("1em probe").then(function () { end("loaded"); },
                                          function () { end("failed"); });
  });
  attempt("worker", function (end) {
    var worker = new Worker("worker.js");
    worker.onmessage = function (event) { end(event.data); };
    worker.onerror = function () { end("worker failed"); };
    worker.postMessage({http: "%(http)s", ws: "%(ws)s"});
  });
  attempt("blob-worker", function (end) {
    var code = "onmessage = function (e) { fetch(e.data + '/blob-worker-fetch').then(" +
               "function () { postMessage('answered'); }, function () { postMessage('failed'); }); };";
    var worker = new Worker(URL.createObjectURL(new Blob([code])));
    worker.onmessage = function (event) { end(event.data); };
    worker.onerror = function () { end("worker failed"); };
    worker.postMessage("%(http)s");
  });
});
// What the reader types into the find bar selects text in the page, which a page sees.
document.addEventListener("selectionchange", function () {
  var text = String(window.getSelection());
  if (!text) return;
  new Image().src = "%(http)s/selection?" + encodeURIComponent(text);
  fetch("%(http)s/selection-fetch?" + encodeURIComponent(text)).catch(function () {});
});
</script>
<p>The secret word is marmalade.</p>
</body></html>
"""

WORKER = """onmessage = function (event) {
  var http = event.data.http, ws = event.data.ws, left = 3, outcomes = [];
  function done(outcome) { outcomes.push(outcome); if (--left === 0) postMessage(outcomes.join(" ")); }
  fetch(http + "/worker-fetch").then(function () { done("fetch answered"); },
                                    function () { done("fetch failed"); });
  var request = new XMLHttpRequest();
  request.open("GET", http + "/worker-xhr");
  request.onload = function () { done("xhr answered"); };
  request.onerror = function () { done("xhr failed"); };
  request.send();
  try {
    var socket = new WebSocket(ws + "/worker-websocket");
    socket.onopen = function () { done("websocket open"); };
    socket.onerror = function () { done("websocket failed"); };
  } catch (e) { done("websocket threw"); }
};
"""

# The probes that name themselves in a path the server reads when they reach it.
PATH_PROBES = ("link-style.css", "img", "srcset", "css-url", "font.woff", "script.js", "poster",
               "video", "audio", "fetch", "fetch-post", "xhr", "beacon", "websocket",
               "eventsource", "worker-fetch", "worker-xhr", "worker-websocket",
               "blob-worker-fetch")  # and "ping", when its link is followed


class RecordingServer:
    """An HTTP server on every address of the machine (loopback among them) that records each
    connection it accepts and the path of each request it reads."""

    def __init__(self):
        self.connections = []
        self.paths = []
        self._lock = threading.Lock()
        recorder = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def _answer(self):
                with recorder._lock:
                    recorder.paths.append(self.path.lstrip("/").split("?")[0])
                self.send_response(404)
                self.send_header("Content-Length", "0")
                self.send_header("Access-Control-Allow-Origin", "*")
                self.end_headers()

            do_GET = do_POST = do_HEAD = _answer

            def log_message(self, *args):
                pass

        class Server(http.server.ThreadingHTTPServer):
            daemon_threads = True

            def verify_request(self, request, client_address):
                with recorder._lock:
                    recorder.connections.append(client_address[0])
                return True

        self._server = Server(("0.0.0.0", 0), Handler)
        self.port = self._server.server_address[1]
        threading.Thread(target=self._server.serve_forever, daemon=True).start()

    def seen(self):
        with self._lock:
            return list(self.connections), list(self.paths)

    def close(self):
        self._server.shutdown()
        self._server.server_close()


def non_loopback_address():
    """An IPv4 address of this machine that is not loopback, or None."""
    try:
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
            probe.connect(("192.0.2.1", 9))  # no packet is sent: this only picks a route
            address = probe.getsockname()[0]
    except OSError:
        return None
    return None if address.startswith("127.") else address


class NetworkTest(unittest.TestCase):
    def setUp(self):
        self.server = RecordingServer()
        self.addCleanup(self.server.close)

    def start(self, session, host):
        help_dir = os.path.join(session.app_dir, "Help")
        os.makedirs(help_dir, exist_ok=True)
        port = self.server.port
        with open(os.path.join(help_dir, "Help.html"), "w", encoding="utf-8") as f:
            f.write(PROBES_PAGE % {"http": "http://%s:%d" % (host, port),
                                   "https": "https://%s:%d" % (host, port),
                                   "ws": "ws://%s:%d" % (host, port), "done": DONE_TITLE})
        with open(os.path.join(help_dir, "worker.js"), "w", encoding="utf-8") as f:
            f.write(WORKER)
        session.start_viewer()

    def wait_for_probes(self, session):
        def titles():
            try:
                tree = a11y.tree(session)
            except AssertionError:  # an object of the page went while the probe read it
                return []
            return [d["name"] for d in a11y.find(tree, role="document web")]
        wait_until(lambda: DONE_TITLE in titles(), START_TIMEOUT + 10, "the page's probes")

    def assert_nothing_reached(self, what, duration=3.0, https_allowed=False):
        # Whatever was under way when the page finished has a few seconds more to arrive. The
        # https probe's connections speak TLS, so the server reads no request from them.
        deadline = time.monotonic() + duration
        while time.monotonic() < deadline:
            connections, paths = self.server.seen()
            self.assertEqual(paths, [], what)
            if not https_allowed:
                self.assertEqual(connections, [], what)
            time.sleep(0.1)

    def test_default_build_reaches_no_server_by_any_way(self):
        if BUILT_WITH_WEB_RESOURCES:
            self.skipTest("the program is built with MV_WEB_RESOURCES")
        for host in ("127.0.0.1", "localhost"):
            with self.subTest(host=host), ReadingSession(executable=BUILT_EXECUTABLE) as session:
                self.start(session, host)
                session.window = session.wait_for_window()
                session.wait_for_focus(session.window)
                self.wait_for_probes(session)
                self.assert_nothing_reached("the page reached the server")
                # A followed link's ping.
                session.click(session.window, 80, 40)
                self.assert_nothing_reached("a link's ping reached the server")
                # The find bar's text selects the page's text; the page cannot send it out.
                session.key("ctrl+f")
                session.type("marmalade")
                session.wait_for_status("1 of 1")
                self.assert_nothing_reached("the find bar's text reached the server")

    def test_web_resources_build_reaches_loopback_and_https_only(self):
        if not os.path.isfile(WEB_RESOURCES_EXECUTABLE):
            self.skipTest("no %s was built" % WEB_RESOURCES_EXECUTABLE)
        with Session(help_page=False, executable=WEB_RESOURCES_EXECUTABLE) as session:
            self.start(session, "127.0.0.1")
            self.wait_for_probes(session)

            # Every probe reached the loopback server (which proves the probes above would have
            # been seen), the https one as a connection that speaks no HTTP.
            def reached():
                return set(PATH_PROBES) <= set(self.server.seen()[1])
            try:
                wait_until(reached, START_TIMEOUT, "every probe at the loopback server")
            except AssertionError as e:
                raise AssertionError("%s; missing %r" % (
                    e, sorted(set(PATH_PROBES) - set(self.server.seen()[1])))) from None
            session.click(session.wait_for_window(), 80, 40)
            wait_until(lambda: "ping" in self.server.seen()[1], START_TIMEOUT,
                       "the followed link's ping")
            self.assertNotIn("frame", self.server.seen()[1])  # the pane never frames the web
            connections, paths = self.server.seen()
            self.assertGreater(len(connections), len(paths), "no https connection was made")

        address = non_loopback_address()
        if address is None:
            self.skipTest("this machine has no address but loopback")
        self.server.connections.clear()
        self.server.paths.clear()
        with ReadingSession(executable=WEB_RESOURCES_EXECUTABLE) as session:
            self.start(session, address)
            self.wait_for_probes(session)
            self.assert_nothing_reached("plain http beyond loopback reached the server",
                                        https_allowed=True)


if __name__ == "__main__":
    unittest.main()
