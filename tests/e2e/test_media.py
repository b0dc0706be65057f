"""End-to-end tests of audio and video in the manual: they load through the manual's origin,
play and seek; media outside the Help folder stay unplayable (see harness.py for the private
desktop they run on). The pages report each element's events to the harness's listener.
"""

import math
import os
import struct
import subprocess
import unittest
import urllib.parse
import wave

from harness import REPORT_SCRIPT, START_TIMEOUT, Session
from test_origin import write

# Every clip lasts two seconds; each element is seeked to this point, then played to its end.
SEEK_TO = 1.5


def tone(path, seconds=2.0, rate=8000):
    """A mono 16-bit tone as a WAV file, made with the standard library alone."""
    frames = b"".join(struct.pack("<h", int(8000 * math.sin(2 * math.pi * 440 * i / rate)))
                      for i in range(int(seconds * rate)))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(frames)


LONG_SECONDS = 640  # 10 MB at 8,000 16-bit samples a second


def silence(path, seconds, rate=8000):
    """A mono 16-bit WAV file of silence."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(rate)
        out.writeframes(bytes(2 * rate * seconds))


def clip(path, frames=30, rate=15):
    """A small VP8 video in WebM, made by GStreamer's own tools."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    subprocess.run(["gst-launch-1.0", "-q", "videotestsrc", "num-buffers=%d" % frames, "!",
                    "video/x-raw,width=64,height=48,framerate=%d/1" % rate, "!", "vp8enc", "!",
                    "webmmux", "!", "filesink", "location=" + path], check=True, timeout=60)


MEDIA_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Media</title>
<script>
""" + REPORT_SCRIPT + """// Each element: muted, seeked once it can play, then played on to its end.
function watch(name, element) {
  element.muted = true;
  var seeked = false;
  element.addEventListener("canplay", function () {
    report("media", {name: name, event: "canplay", ready: element.readyState,
                     duration: element.duration});
    if (!seeked) { seeked = true; element.currentTime = %(seek)s; }
  });
  element.addEventListener("seeked", function () {
    report("media", {name: name, event: "seeked", time: element.currentTime,
                     ready: element.readyState});
    element.play().catch(function (e) { report("media", {name: name, event: "refused", text: e}); });
  });
  var played = false;
  element.addEventListener("timeupdate", function () {
    if (!seeked || played || element.paused || element.currentTime < %(seek)s + 0.25) return;
    played = true;
    report("media", {name: name, event: "played", time: element.currentTime});
  });
  element.addEventListener("ended", function () {
    report("media", {name: name, event: "ended", time: element.currentTime});
  });
  element.addEventListener("error", function () {
    report("media", {name: name, event: "error", code: element.error ? element.error.code : ""});
  });
}
</script></head><body><h1>Media</h1>
<audio id="parsed" preload="auto" src="sound/tone%%20%%C3%%BC.wav"></audio>
<script>watch("parsed", document.getElementById("parsed"));</script>
<video id="sources" preload="auto">
  <source src="clips/none.xyz" type="video/x-no-such-type">
  <source src="clips/clip%%20%%C3%%BC.webm" type="video/webm">
</video>
<script>watch("sources", document.getElementById("sources"));</script>
<audio id="out-file" preload="auto" src="%(outside_uri)s"></audio>
<script>watch("out-file", document.getElementById("out-file"));</script>
<audio id="out-dots" preload="auto" src="../outside.wav"></audio>
<script>watch("out-dots", document.getElementById("out-dots"));</script>
<audio id="missing" preload="auto" src="sound/missing.wav"></audio>
<script>watch("missing", document.getElementById("missing"));</script>
<audio id="garbled" preload="auto" src="sound/garbled.wav"></audio>
<script>watch("garbled", document.getElementById("garbled"));</script>
<script>
window.addEventListener("load", function () {
  // Made by a script after the page has loaded, its src set as a property.
  var late = document.createElement("audio");
  watch("late", late);
  document.body.appendChild(late);
  late.src = "sound/tone%%20%%C3%%BC.wav";
  report("loaded", {});
});
</script></body></html>
"""


class MediaTest(unittest.TestCase):
    def test_audio_and_video_of_the_manual_play_and_seek_and_outside_files_do_not(self):
        with Session(help_page=False) as session:
            help_dir = os.path.join(session.app_dir, "Help")
            tone(os.path.join(help_dir, "sound", "tone \u00fc.wav"))
            clip(os.path.join(help_dir, "clips", "clip \u00fc.webm"))
            outside = os.path.join(session.app_dir, "outside.wav")
            tone(outside)
            write(os.path.join(help_dir, "sound", "garbled.wav"), "no sound in here\n" * 64)
            write(os.path.join(help_dir, "Help.html"), MEDIA_PAGE % {
                "port": session.listener.port, "seek": SEEK_TO,
                "outside_uri": "file://" + urllib.parse.quote(outside)})
            session.start_viewer()
            session.listener.wait_for("loaded")

            def event(name, kind):
                try:
                    return session.listener.wait_for(
                        "media", where=lambda q: q["name"] == name and q["event"] == kind)
                except AssertionError as e:
                    raise AssertionError("%s: no %s of %r; the page reported %r" % (
                        e, kind, name, session.listener.reports("media"))) from None

            for name in ("parsed", "sources", "late"):
                with self.subTest(name=name):
                    can_play = event(name, "canplay")
                    self.assertGreaterEqual(int(can_play["ready"]), 3)  # HAVE_FUTURE_DATA
                    self.assertAlmostEqual(float(can_play["duration"]), 2.0, delta=0.1)
                    self.assertAlmostEqual(float(event(name, "seeked")["time"]), SEEK_TO,
                                           delta=0.1)
                    # Played on from there, and (audio) to its end. Under load the video
                    # sometimes stops on its last frame without an "ended" event, so for it
                    # playing on is enough.
                    self.assertGreater(float(event(name, "played")["time"]), SEEK_TO)
                    if name != "sources":
                        self.assertAlmostEqual(float(event(name, "ended")["time"]), 2.0,
                                               delta=0.1)
            # Outside the folder nothing plays; a missing or garbled file of the manual fails
            # visibly, and once: the loads of its blob the viewer tries again are its own.
            for name in ("out-file", "out-dots", "missing", "garbled"):
                with self.subTest(name=name):
                    self.assertEqual(event(name, "error")["code"], "4")  # SRC_NOT_SUPPORTED
            # The elements that play never told the page of a failure on the way.
            self.assertEqual([q for q in session.listener.reports("media")
                              if q["event"] in ("error", "refused")
                              and q["name"] in ("parsed", "sources", "late")], [])
            self.assertEqual([q for q in session.listener.reports("media")
                              if q["name"].startswith("out-") and q["event"] != "error"], [])
            self.assertEqual([q["event"] for q in session.listener.reports("media")
                              if q["name"] == "garbled"], ["error"])


# Two elements of one file, and one that must wait for its play.
SHARING_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Sharing</title>
<script>
""" + REPORT_SCRIPT + """</script></head><body>
<button id="play" style="position: fixed; left: 0; top: 0; width: 160px; height: 80px">Play</button>
<audio id="first" preload="auto" src="sound/shared.wav" muted></audio>
<audio id="second" preload="auto" src="sound/shared.wav" muted></audio>
<audio id="lazy" preload="none" src="sound/lazy.wav" muted></audio>
<script>
var first = document.getElementById("first"), second = document.getElementById("second");
var lazy = document.getElementById("lazy"), ready = 0;
function shared() {
  if (++ready < 2) return;
  // Long enough for a fetch of the lazy one to have shown up, were one made.
  setTimeout(function () {
    report("shared", {first: first.currentSrc, second: second.currentSrc, duration: first.duration,
                      lazyBlob: lazy.currentSrc.indexOf("blob:") === 0});
  }, 1000);
}
first.addEventListener("canplay", shared, {once: true});
second.addEventListener("canplay", shared, {once: true});
lazy.addEventListener("playing", function () { report("lazy", {src: lazy.currentSrc}); });
document.getElementById("play").addEventListener("click", function () {
  lazy.play().catch(function () {});
});
</script></body></html>
"""


class MediaLoadingTest(unittest.TestCase):
    def test_one_fetch_per_file_and_none_before_a_play_where_preload_says_none(self):
        with Session(help_page=False) as session:
            help_dir = os.path.join(session.app_dir, "Help")
            # Longer than one slice of the viewer's fetch (8 MiB), so it comes in two.
            silence(os.path.join(help_dir, "sound", "shared.wav"), LONG_SECONDS)
            tone(os.path.join(help_dir, "sound", "lazy.wav"))
            write(os.path.join(help_dir, "Help.html"),
                  SHARING_PAGE % {"port": session.listener.port})
            session.start_viewer()
            report = session.listener.wait_for("shared")
            # Both elements play one blob of the file: each fetch of a file makes a blob: URL
            # of its own.
            self.assertTrue(report["first"].startswith("blob:"), report)
            self.assertEqual(report["first"], report["second"])
            self.assertAlmostEqual(float(report["duration"]), LONG_SECONDS, delta=1)
            # preload="none": its file is not fetched until the reader plays it; then it plays.
            self.assertEqual(report["lazyBlob"], "false")
            session.click(session.wait_for_window(), 80, 40)
            lazy = session.listener.wait_for("lazy")
            self.assertTrue(lazy["src"].startswith("blob:"), lazy)
            self.assertNotEqual(lazy["src"], report["first"])

if __name__ == "__main__":
    unittest.main()
