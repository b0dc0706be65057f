#!/usr/bin/python3
"""Reading-session benchmark: the viewer beside the floor of its stack and chromium while a
reader works through a manual, not only while it starts.

Under the same private X server and session bus as run_bench.py, each candidate runs two sessions
per round, the candidates taking turns in a rotating order after one warm-up round:

  session  a manual of a start page and 200 more, each with a link to the next and the usual
           style sheet and picture. The link is clicked (a real click through the X server) and
           the time from the click to the next page's load event is taken, 200 times; the PSS of
           the process tree is taken every 10 pages, then Alt+Left goes back 100 pages or as far
           as the browser's history goes, again with the PSS every 10 pages. Last, Ctrl+plus on
           that page, timed until it is drawn.
  big      one page of 20 MB (a long manual exported as one page, with a word processor's
           markup): the time from spawn to the first drawing of its top on screen and to its
           load event, the PSS peak of the tree until then, the time a Ctrl+plus takes to be
           drawn, and the CPU the tree uses while Page Down goes through the page.

Pages report their events (pageshow, the scroll position) to a loopback listener with the
page's own clock. Drawing is seen by reading pixels of the screen: the pages carry blocks of
colours found nowhere else, and each session page a marker whose colour is its own, at the same
place on every page, which a thread of the script watches on the X server (what the reader
sees: there is no compositor). So page to page is also taken to the new page drawn: from the
click, and from the page's own navigation (the "scripted" and "drawn" kinds, see scripted_run).

It prints medians of the rounds, the targets with their state, and with --chart draws the
session's PSS and the link latencies (python3-matplotlib).
"""

import contextlib
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

import bench_desktop as desk

STEPS = 200          # links followed from the start page
BACK = 100           # pages gone back after that
SAMPLE_EVERY = 10    # pages between PSS samples
BIG_MB = 20
EVENT_DEADLINE_S = 30.0
FRAME_MS = 1000 / 60

# Colours that only the measured blocks have, as (red, green, blue).
BAND = (0x12, 0xAB, 0x34)     # the big page's top band
ZOOM = (0x34, 0x56, 0xCD)     # a block 300 px wide whose width shows the zoom
ZOOM_WIDTH = 300


def mark(number):
    """The colour of page `number`'s marker: a 40 px square in its link, at the same place on
    every page, whose colour tells the pages apart on the screen."""
    return (0xC3, 0x17, number % 256)


MARK_BOX = ('<span style="display:inline-block;width:40px;height:40px;margin-right:16px;'
            'vertical-align:middle;background:#{:02x}{:02x}{:02x}"></span>')


# --------------------------------------------------------------------------------------------
# Pages

REPORT = """\
<script>
function report(what) {{
  new Image().src = "http://127.0.0.1:{port}/e?run={run}&p={page}&" + what + "&t=" + Date.now();
}}
window.addEventListener("pageshow", function (e) {{
  report("ev=show&persisted=" + (e.persisted ? 1 : 0) +
         "&height=" + document.documentElement.scrollHeight + "&view=" + innerHeight);
}});
var settle = 0;
window.addEventListener("scroll", function () {{
  clearTimeout(settle);
  settle = setTimeout(function () {{ report("ev=scroll&y=" + Math.round(scrollY)); }}, 300);
}});
</script>
"""

# The script-driven session's pages: each one, at its load event, reports the time it was left
# for (carried in its query as "from", the previous page's clock when it set location.href) and,
# once the report has reached the listener, goes on to the next page by itself, as a manual's
# own scripts and redirects do.
SCRIPTED = """\
<script>
window.addEventListener("load", function () {{
  var from = new URLSearchParams(location.search).get("from") || "0";
  var next = {next};
  var beacon = new Image();
  beacon.onload = beacon.onerror = function () {{
    if (next) location.href = next + "?from=" + Date.now();
  }};
  beacon.src = "http://127.0.0.1:{port}/e?run={run}&p={page}&ev=load&from=" + from +
               "&t=" + Date.now();
}});
</script>
"""

ZOOM_BLOCK = ('<div style="width:{w}px;height:60px;background:#{r:02x}{g:02x}{b:02x};'
              'margin:10px 0"></div>').format(w=ZOOM_WIDTH, r=ZOOM[0], g=ZOOM[1], b=ZOOM[2])


def session_page(number, port, run, scripted=False):
    nxt = "p{:03d}.html".format(number + 1)
    script = (SCRIPTED.format(port=port, run=run, page=number,
                              next=json.dumps(nxt if number < STEPS else ""))
              if scripted else REPORT.format(port=port, run=run, page=number))
    box = MARK_BOX.format(*mark(number))
    link_style = ("display:block;height:110px;line-height:110px;background:#e8eef6;"
                  "font-size:20px;padding-left:28px")
    link = (f'<a id="next" href="{nxt}" style="{link_style}">{box}Next: section {number + 1}</a>'
            if number < STEPS else f'<div style="{link_style}">{box}End of the manual.</div>')
    return f"""<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Section {number}</title>
<link rel="stylesheet" href="style.css">
{script}</head>
<body>
{link}
<header><h1>Section {number}: using the product</h1></header>
<main>
{ZOOM_BLOCK}
<h2>What this section covers</h2>
<p>This section of the manual explains one part of the product in detail: what it is for, how to
set it up, and what to do when it does not behave as described. Read it once completely before you
use the function for the first time. The steps below assume the product is switched on and shows
the main screen.</p>
<figure><img src="images/overview.png" width="480" height="240" alt="Front view">
<figcaption>Figure {number}: the front panel.</figcaption></figure>
<h2>Step by step</h2>
<ol><li>Press <kbd>Menu</kbd> and choose the function with the arrow buttons.</li>
<li>Press <kbd>OK</kbd> to open it; the display shows its settings.</li>
<li>Change a setting with the arrow buttons and confirm with <kbd>OK</kbd>.</li>
<li>Press <kbd>Back</kbd> to return to the main screen.</li></ol>
<table><tr><th>Setting</th><th>Values</th><th>Default</th></tr>
<tr><td>Brightness</td><td>1 to 10</td><td>7</td></tr>
<tr><td>Sound</td><td>off, low, high</td><td>low</td></tr>
<tr><td>Standby after</td><td>5, 15, 60 minutes</td><td>15 minutes</td></tr></table>
<p class="note">Settings you change here are kept when the product is switched off.</p>
</main></body></html>
"""


def write_session_manual(folder, port, run, picture, scripted=False):
    help_dir = os.path.join(folder, "Help")
    os.makedirs(os.path.join(help_dir, "images"))
    for n in range(STEPS + 1):
        name = "Help.html" if n == 0 else f"p{n:03d}.html"
        with open(os.path.join(help_dir, name), "w", encoding="utf-8") as f:
            f.write(session_page(n, port, run, scripted))
    # The start page's link goes to p001.html.
    with open(os.path.join(help_dir, "style.css"), "w", encoding="utf-8") as f:
        f.write(desk.STYLE)
    with open(os.path.join(help_dir, "images", "overview.png"), "wb") as f:
        f.write(picture)
    return os.path.join(help_dir, "Help.html")


WORD_SPAN = ("<span lang=EN-GB style='font-size:10.0pt;line-height:115%;font-family:\"Arial\","
             "sans-serif;color:#222222'>{}</span>")
WORDS = ("the product power button status light display menu settings press choose arrow "
         "function screen return connect cable mains surface level unpack check every part "
         "listed packing slip present switch green ready clean cloth solvents housing").split()


def big_body(megabytes):
    """A long manual as a word processor exports it: every few words in a span with its own
    style, numbered headings, tables. Made once and shared by every run."""
    parts, size, section = [], 0, 0
    target = megabytes * 1024 * 1024
    while size < target:
        section += 1
        chunk = [f"<h2 style='margin-top:12.0pt;font-family:\"Arial\",sans-serif'>"
                 f"<span lang=EN-GB>{section}. Section {section}</span></h2>\n"]
        for p in range(8):
            spans = []
            for s in range(7):
                i = (section * 31 + p * 7 + s) % len(WORDS)
                spans.append(WORD_SPAN.format(" ".join(WORDS[(i + k) % len(WORDS)]
                                                       for k in range(6))))
            chunk.append("<p class=MsoNormal style='margin-bottom:6.0pt;line-height:115%'>" +
                         " ".join(spans) + "</p>\n")
        chunk.append("<table class=MsoTableGrid border=1 cellspacing=0 cellpadding=0 "
                     "style='border-collapse:collapse;border:none'>" +
                     "".join("<tr>" + "".join(
                         f"<td width=200 valign=top style='border:solid windowtext 1.0pt;"
                         f"padding:0cm 5.4pt 0cm 5.4pt'><p class=MsoNormal>"
                         f"{WORD_SPAN.format(WORDS[(section + r + c) % len(WORDS)])}</p></td>"
                         for c in range(3)) + "</tr>" for r in range(4)) + "</table>\n")
        text = "".join(chunk)
        parts.append(text)
        size += len(text)
    return "".join(parts)


def write_big_manual(folder, port, run, body):
    help_dir = os.path.join(folder, "Help")
    os.makedirs(help_dir)
    r, g, b = BAND
    head = (f"<!DOCTYPE html>\n<html lang=EN-GB><head><meta charset='utf-8'>"
            f"<title>User's Manual</title>\n{REPORT.format(port=port, run=run, page=0)}</head>\n"
            f"<body lang=EN-GB style='margin:0'>\n"
            f"<div style='height:160px;background:#{r:02x}{g:02x}{b:02x}'></div>\n"
            f"<div style='margin:0 24px'>{ZOOM_BLOCK}\n")
    path = os.path.join(help_dir, "Help.html")
    with open(path, "w", encoding="utf-8") as f:
        f.write(head)
        f.write(body)
        f.write("</div></body></html>\n")
    return path


# --------------------------------------------------------------------------------------------
# Candidates


# --------------------------------------------------------------------------------------------
# One run


class Run:
    """A started candidate, its process tree and its window; ended with close()."""

    def __init__(self, cand, ctx, folder, page, home):
        self.cand, self.ctx = cand, ctx
        if cand.app_copy:
            shutil.copy2(cand.app_copy, os.path.join(folder, "manual-viewer"))
        argv = cand.argv_for(folder, page, os.path.join(folder, "profile"))
        self.log = open(os.path.join(folder, "output.log"), "wb")
        self.run_tree = desk.RunTree(ctx.session)
        self.spawned = time.time() * 1000
        self.proc = subprocess.Popen(argv, cwd=folder, env={**ctx.session.env(home), **cand.env},
                                     stdout=self.log, stderr=self.log)
        self.window = None

    def tree(self):
        return self.run_tree.of(self.proc.pid)

    def pss_mb(self):
        return sum(desk.memory_kb(pid)[0] for pid in self.tree()) / 1024

    def pss_rss_mb(self):
        sizes = [desk.memory_kb(pid) for pid in self.tree()]
        return sum(p for p, _ in sizes) / 1024, sum(r for _, r in sizes) / 1024

    def cpu_ms(self):
        return sum(desk.cpu_ns(pid) for pid in self.tree()) / 1e6

    def find_window(self):
        deadline = time.monotonic() + 10
        while self.window is None and time.monotonic() < deadline:
            self.window = desk.find_window(self.ctx.session, self.proc.pid)
            if self.window is None:
                time.sleep(0.05)
        return self.window

    def area(self):
        """The window's place on the screen as (x, y, width, height)."""
        out = self.x("getwindowgeometry", "--shell", self.window).stdout
        geo = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return (int(geo["X"]), int(geo["Y"]), int(geo["WIDTH"]), int(geo["HEIGHT"]))

    def x(self, *args):
        return desk.xdotool(self.ctx.session, *args)

    def close(self):
        try:
            self.proc.terminate()
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            pass
        leftover = self.tree()
        deadline = time.monotonic() + 5
        while leftover and time.monotonic() < deadline:
            time.sleep(0.05)
            desk.reap_adopted()
            leftover = {p: n for p, n in self.tree().items()
                        if p != self.proc.pid or self.proc.poll() is None}
        desk.kill_tree(leftover)
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        desk.reap_adopted()
        self.log.close()


class Context:
    def __init__(self, session, listener, screen, args):
        self.session, self.listener, self.screen, self.args = session, listener, screen, args


def measure_zoom(run, ctx):
    """Ctrl+plus until the zoom block is drawn wider; then Ctrl+0 until it is back."""
    screen, area = ctx.screen, run.area()
    base = screen.longest_run(ZOOM, area)
    if abs(base - ZOOM_WIDTH) > 3:
        return None, f"zoom block {base} px wide before zooming"
    pressed = screen.keys("Control_L", "Shift_L", "plus")
    drawn = desk.wait_drawn(lambda: screen.longest_run(ZOOM, area) >= ZOOM_WIDTH * 1.05, 20, 0)
    screen.keys("Control_L", "0")
    desk.wait_drawn(lambda: abs(screen.longest_run(ZOOM, area) - ZOOM_WIDTH) <= 3, 20)
    if drawn is None:
        return None, "zoom not drawn"
    return drawn - pressed, None


def watch_marks(display, number, timeout=10.0):
    """A watch of the place where page `number`'s marker is drawn (it is at the same place on
    every page), once it is found on the screen; None if it is not found by the deadline."""
    screen = desk.Screen(display)
    try:
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            spot = desk.find_colour(screen, mark(number))
            if spot is not None:
                return desk.ScreenWatch(display, [spot])
            time.sleep(0.02)
        return None
    finally:
        screen.close()


def shows(number):
    return lambda colours: colours[0] == mark(number)


def pick(values, q):
    """The q-quantile (0 to 1) of the values, by the nearest rank."""
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(q * len(ordered)))]


@contextlib.contextmanager
def candidate_started(kind, cand, ctx, folder, home, run_id, page):
    """The candidate started on page, as (the run, its result so far, the listener's mark from
    before the start); the run is closed however the measuring ends."""
    result = {"candidate": cand.name, "run": run_id, "kind": kind}
    since = ctx.listener.mark()
    run = Run(cand, ctx, folder, page, home)
    try:
        yield run, result, since
    finally:
        run.close()


def session_run(cand, ctx, folder, home, run_id, picture):
    page = write_session_manual(folder, ctx.listener.port, run_id, picture)
    lis = ctx.listener
    with candidate_started("session", cand, ctx, folder, home, run_id,
                           page) as (run, result, since):
        if lis.wait_event(run_id, "show", 0, since) is None:
            result["error"] = "start page not shown"
            return result
        if run.find_window() is None:
            result["error"] = "no window"
            return result
        x, y, _, _ = run.area()
        ctx.screen.move(x + 400, y + 60)
        watch = watch_marks(ctx.session.display, 0)
        if watch is None:
            result["error"] = "start page's marker not drawn"
            return result
        try:
            return clicked_session(run, ctx, lis, run_id, result, watch, x, y)
        finally:
            watch.close()


def clicked_session(run, ctx, lis, run_id, result, watch, x, y):
    """The clicks of session_run: page to page to the next page's pageshow event on its own clock
    and to its marker drawn on the screen, then back, then the zoom."""
    pss, rss, latencies, back = [], [], [], []
    drawn, back_drawn = [], []

    def sample(position):
        time.sleep(ctx.args.settle)
        p, r = run.pss_rss_mb()
        pss.append((position, p))
        rss.append((position, r))

    sample(0)
    retries = 0
    for n in range(1, STEPS + 1):
        # The pointer moves between clicks, so that no two of them make a double click, and
        # every new page has seen the pointer over its link before the press.
        ctx.screen.move(x + 400 + 40 * (n % 2), y + 60)
        time.sleep(ctx.args.pause)
        since = lis.mark()
        clicked = ctx.screen.click()
        shown = lis.wait_event(run_id, "show", n, since, timeout=10)
        if shown is None:
            # A lost click is counted and given once more; its step times the second click.
            retries += 1
            clicked = ctx.screen.click()
            shown = lis.wait_event(run_id, "show", n, since)
        if shown is None:
            result["error"] = f"page {n} not shown after the click"
            return result
        latencies.append(float(shown["t"]) - clicked)
        seen = watch.first(shows(n), clicked, timeout=5)
        drawn.append(seen - clicked if seen is not None else None)
        if n % SAMPLE_EVERY == 0:
            sample(n)
    # Back as far as the history goes, up to BACK pages: WebKit keeps 100 entries (99 pages
    # behind the current one), chromium 50.
    back_steps = 0
    for k in range(1, BACK + 1):
        time.sleep(ctx.args.pause)
        since = lis.mark()
        pressed = ctx.screen.keys("Alt_L", "Left")
        shown = lis.wait_event(run_id, "show", STEPS - k, since, timeout=5)
        if shown is None:
            pressed = ctx.screen.keys("Alt_L", "Left")
            shown = lis.wait_event(run_id, "show", STEPS - k, since, timeout=5)
        if shown is None:
            break  # the history's end (or a page that did not come: the step count says)
        back_steps = k
        back.append(float(shown["t"]) - pressed)
        seen = watch.first(shows(STEPS - k), pressed, timeout=5)
        back_drawn.append(seen - pressed if seen is not None else None)
        if k % SAMPLE_EVERY == 0:
            sample(STEPS + k)
    if back_steps % SAMPLE_EVERY:
        sample(STEPS + back_steps)
    zoom, problem = measure_zoom(run, ctx)
    at = dict(pss)
    drawn_ok = [d for d in drawn if d is not None]
    back_ok = [d for d in back_drawn if d is not None]
    if drawn_ok:
        result.update(drawn_latencies=drawn, link_drawn_median=statistics.median(drawn_ok),
                      link_drawn_p90=pick(drawn_ok, 0.9),
                      link_not_drawn=len(drawn) - len(drawn_ok), watch_polls=watch.polls)
    if back_ok:
        result.update(back_drawn_median=statistics.median(back_ok))
    result.update(latencies=latencies, back_latencies=back, pss=pss,
                  link_median=statistics.median(latencies),
                  link_p90=statistics.quantiles(latencies, n=10)[-1],
                  back_median=statistics.median(back),
                  pss_10=at[10], pss_100=at[min(100, STEPS)], pss_200=at[STEPS],
                  pss_back=pss[-1][1], growth_10_200=at[STEPS] - at[10],
                  back_over_10=pss[-1][1] - at[10], back_steps=back_steps,
                  rss_growth_10_200=dict(rss)[STEPS] - dict(rss)[10],
                  rss_back_over_10=rss[-1][1] - dict(rss)[10],
                  procs=len(run.tree()),
                  retries=retries)
    if zoom is not None:
        result["zoom_page_ms"] = zoom
    if problem:
        result["zoom_problem"] = problem
    return result


def scripted_run(cand, ctx, folder, home, run_id, picture, gated=False):
    """The start page and the 200 after it, each going on to the next by its own script at its
    load event, once its report to the listener has been answered: page to page without input.
    Each step is taken three ways: on the page's own clock from leaving a page to the next one's
    load event; at the listener, from one load report's arrival to the next; and on the screen,
    from leaving a page to the next one's marker drawn. The listener holds the start page's answer
    until its marker is found on the screen; `gated` (the "drawn" kind) holds every page's answer
    until its marker is drawn, so that no page is left before the reader could see it. The PSS
    is taken once, after the last page."""
    page = write_session_manual(folder, ctx.listener.port, run_id, picture, scripted=True)
    lis = ctx.listener
    watch = [None]

    def hold(fields):
        if fields.get("run") != run_id or fields.get("ev") != "load":
            return
        number = int(fields.get("p", -1))
        if number == 0 and watch[0] is None:
            watch[0] = watch_marks(ctx.session.display, 0)
        elif gated and watch[0] is not None:
            watch[0].first(shows(number), timeout=5)

    lis.hold = hold
    kind = "drawn" if gated else "scripted"
    try:
        with candidate_started(kind, cand, ctx, folder, home, run_id,
                               page) as (run, result, since):
            reports = []
            for n in range(0, STEPS + 1):
                loaded = lis.wait_event(run_id, "load", n, since, timeout=EVENT_DEADLINE_S)
                if loaded is None:
                    result["error"] = f"page {n} not loaded by its predecessor's script"
                    return result
                reports.append(loaded)
            time.sleep(ctx.args.settle)
            if watch[0] is None:
                result["error"] = "start page's marker not drawn"
                return result
            pss, rss = run.pss_rss_mb()
            by_process = {}
            for pid, name in run.tree().items():
                by_process[name] = by_process.get(name, 0) + desk.memory_kb(pid)[0] / 1024
            result["scripted_pss_by_process"] = by_process
            result.update(scripted_figures(reports, watch[0], gated), scripted_pss=pss,
                          scripted_rss=rss)
            return result
    finally:
        lis.hold = None
        if watch[0] is not None:
            watch[0].close()


def scripted_figures(reports, watch, gated):
    """The script-driven session's steps from the pages' load reports and the screen's watch.
    The page's clock (Date.now()) counts whole milliseconds, floored: a time the page took is
    given half a millisecond more where it is set against the listener's or the screen's clock."""
    page, arrival, drawn = [], [], []
    hold, answer_to_leave, load_to_report = [], [], []
    for n in range(1, len(reports)):
        r, prev = reports[n], reports[n - 1]
        left = float(r["from"]) + 0.5
        page.append(float(r["t"]) - float(r["from"]))
        load_to_report.append(r["arrived"] - float(r["t"]) - 0.5)
        if n >= 2:  # the start page's answer waited for its marker to be found
            arrival.append(r["arrived"] - prev["arrived"])
        answer_to_leave.append(left - prev["answered"])
        if n < len(reports) - 1:
            hold.append(r["answered"] - r["arrived"])
        seen = watch.first(shows(n), left - 1, timeout=0)
        drawn.append(seen - left if seen is not None else None)
    drawn_ok = [d for d in drawn if d is not None]
    # Date.now() counts whole milliseconds: the mean of the middle 80 % tells apart what the
    # median rounds to the same millisecond.
    middle = sorted(page)[len(page) // 10:len(page) - len(page) // 10]
    prefix = "drawn" if gated else "scripted"
    out = {f"{prefix}_latencies": page, f"{prefix}_median": statistics.median(page),
           f"{prefix}_mean": statistics.mean(middle), f"{prefix}_p90": pick(page, 0.9),
           f"{prefix}_arrival_median": statistics.median(arrival),
           f"{prefix}_arrival_p90": pick(arrival, 0.9),
           f"{prefix}_pages_drawn": len(drawn_ok),
           f"{prefix}_load_to_report": statistics.median(load_to_report),
           f"{prefix}_answer_to_leave": statistics.median(answer_to_leave),
           f"{prefix}_drawn_latencies": drawn, "watch_polls": watch.polls}
    if hold:
        out[f"{prefix}_hold"] = statistics.median(hold)
    if drawn_ok:
        out[f"{prefix}_drawn_median"] = statistics.median(drawn_ok)
        out[f"{prefix}_drawn_p90"] = pick(drawn_ok, 0.9)
    return out


def big_run(cand, ctx, folder, home, run_id, body):
    page = write_big_manual(folder, ctx.listener.port, run_id, body)
    lis = ctx.listener
    with candidate_started("big", cand, ctx, folder, home, run_id,
                           page) as (run, result, since):
        peak = [0.0]
        done = threading.Event()

        def watch_memory():
            while not done.is_set():
                peak[0] = max(peak[0], run.pss_mb())
                done.wait(0.1)

        watcher = threading.Thread(target=watch_memory, daemon=True)
        watcher.start()
        painted = desk.wait_drawn(lambda: ctx.screen.shows(BAND), EVENT_DEADLINE_S, 0.001)
        shown = lis.wait_event(run_id, "show", 0, since)
        time.sleep(ctx.args.settle)
        done.set()
        watcher.join()
        if painted is None or shown is None:
            result["error"] = "top not drawn" if painted is None else "no load report"
            return result
        result.update(first_paint_ms=painted - run.spawned,
                      onload_ms=float(shown["t"]) - run.spawned, peak_pss=peak[0],
                      page_height=int(shown.get("height", 0)), view=int(shown.get("view", 0)))
        if run.find_window() is None:
            result["error"] = "no window"
            return result
        # A click on the top band: the keys go to the page from now on.
        x, y, _, _ = run.area()
        ctx.screen.move(x + 400, y + 40)
        ctx.screen.click()
        time.sleep(0.3)
        zoom, problem = measure_zoom(run, ctx)
        if zoom is not None:
            result["zoom_big_ms"] = zoom
        if problem:
            result["zoom_problem"] = problem
        time.sleep(0.3)
        presses = ctx.args.page_downs
        if presses == 0:  # every press the page needs, top to bottom
            presses = result["page_height"] // max(1, result["view"] - 60) + 2
        cpu_before = run.cpu_ms()
        since = lis.mark()
        started = time.monotonic()
        for _ in range(presses):
            ctx.screen.keys("Next")
            time.sleep(ctx.args.key_delay / 1000)
        scrolled = lis.wait_event(run_id, "scroll", 0, since, timeout=10)
        # The last scroll report comes 300 ms after the last scroll event: wait for quiet.
        while scrolled is not None:
            mark = lis.mark()
            later = lis.wait_event(run_id, "scroll", 0, mark, timeout=0.8)
            if later is None:
                break
            scrolled = later
        cpu = run.cpu_ms() - cpu_before
        y = int(scrolled["y"]) if scrolled else 0
        result.update(scroll_cpu_ms=cpu,
                      scroll_cpu_per_screen=cpu / (y / result["view"]) if y else None,
                      scroll_s=time.monotonic() - started, page_downs=presses,
                      key_delay=ctx.args.key_delay,
                      scroll_y=y)
        return result


# --------------------------------------------------------------------------------------------
# Summary, targets, chart

ROWS = [("session", "link_median", "page to page, median (ms)", "{:.1f}"),
        ("session", "link_p90", "page to page, 90th percentile (ms)", "{:.1f}"),
        ("session", "link_drawn_median", "page to page, click to the new page drawn, median (ms)",
         "{:.1f}"),
        ("session", "link_drawn_p90", "page to page, click to the new page drawn, 90th "
         "percentile (ms)", "{:.1f}"),
        ("session", "back_median", "back a page, median (ms)", "{:.1f}"),
        ("session", "back_drawn_median", "back a page, key to the page drawn, median (ms)",
         "{:.1f}"),
        ("session", "pss_10", "PSS after 10 pages (MB)", "{:.0f}"),
        ("session", "pss_100", "PSS after 100 pages (MB)", "{:.0f}"),
        ("session", "pss_200", "PSS after 200 pages (MB)", "{:.0f}"),
        ("session", "back_steps", "pages gone back (history's end)", "{:.0f}"),
        ("session", "pss_back", "PSS after going back (MB)", "{:.0f}"),
        ("session", "growth_10_200", "PSS growth, page 10 to 200 (MB)", "{:+.1f}"),
        ("session", "back_over_10", "PSS back, above page 10 (MB)", "{:+.1f}"),
        ("session", "rss_growth_10_200", "RSS growth, page 10 to 200 (MB)", "{:+.1f}"),
        ("session", "rss_back_over_10", "RSS back, above page 10 (MB)", "{:+.1f}"),
        ("session", "zoom_page_ms", "zoom drawn, manual page (ms)", "{:.0f}"),
        ("scripted", "scripted_median", "page to page by the page's script, median (ms)",
         "{:.1f}"),
        ("scripted", "scripted_mean", "page to page by the page's script, mean of the middle "
         "80 % (ms)", "{:.2f}"),
        ("scripted", "scripted_p90", "page to page by the page's script, 90th percentile (ms)",
         "{:.1f}"),
        ("scripted", "scripted_arrival_median", "page to page by the page's script, one load "
         "report's arrival at the listener to the next, median (ms)", "{:.1f}"),
        ("scripted", "scripted_load_to_report", "page to page by the page's script, a load "
         "event to its report's arrival (ms)", "{:.2f}"),
        ("scripted", "scripted_answer_to_leave", "page to page by the page's script, the "
         "report's answer to the page leaving (ms)", "{:.2f}"),
        ("scripted", "scripted_pages_drawn", "page to page by the page's script: pages drawn "
         "on the screen before they were left", "{:.0f}"),
        ("scripted", "scripted_drawn_median", "page to page by the page's script, leaving a "
         "page to the next drawn, of the pages drawn, median (ms)", "{:.1f}"),
        ("scripted", "scripted_pss", "PSS after 200 pages by script (MB)", "{:.0f}"),
        ("drawn", "drawn_drawn_median", "page to page by script, each page left once drawn: "
         "leaving a page to the next one drawn, median (ms)", "{:.1f}"),
        ("drawn", "drawn_drawn_p90", "the same, 90th percentile (ms)", "{:.1f}"),
        ("drawn", "drawn_pages_drawn", "the same, pages drawn", "{:.0f}"),
        ("drawn", "drawn_mean", "the same, leaving a page to the next one's load event on the "
         "page's clock, mean of the middle 80 % (ms)", "{:.2f}"),
        ("drawn", "drawn_arrival_median", "the same, one load report's arrival at the "
         "listener to the next, median (ms)", "{:.1f}"),
        ("drawn", "drawn_load_to_report", "the same, a load event to its report's arrival "
         "(ms)", "{:.2f}"),
        ("drawn", "drawn_hold", "the same, a report's arrival to the page drawn (ms)", "{:.2f}"),
        ("drawn", "drawn_answer_to_leave", "the same, the answer to the page leaving (ms)",
         "{:.2f}"),
        ("big", "first_paint_ms", "big page: first paint of the top (ms)", "{:.0f}"),
        ("big", "onload_ms", "big page: load event (ms)", "{:.0f}"),
        ("big", "peak_pss", "big page: peak PSS (MB)", "{:.0f}"),
        ("big", "zoom_big_ms", "big page: zoom drawn (ms)", "{:.0f}"),
        ("big", "scroll_cpu_ms", "big page: CPU while paging down (ms)", "{:.0f}"),
        ("big", "scroll_cpu_per_screen", "big page: CPU a screenful scrolled (ms)", "{:.1f}")]


def medians(results, names):
    out = {}
    for name in names:
        out[name] = {}
        for kind, key, _, _ in ROWS:
            values = [r[key] for r in results
                      if r["candidate"] == name and r["kind"] == kind and r.get(key) is not None]
            if values:
                out[name][key] = (statistics.median(values), min(values), max(values),
                                  len(values))
    return out


def table(results, names, floor):
    med = medians(results, names)
    lines = ["| figure | " + " | ".join(f"`{n}`" for n in names) + " |",
             "|---|" + "---|" * len(names)]
    for _, key, title, fmt in ROWS:
        cells = []
        for name in names:
            m = med[name].get(key)
            if m is None:
                cells.append("-")
                continue
            cell = fmt.format(m[0]) + f" ({fmt.format(m[1])}–{fmt.format(m[2])})"
            base = med.get(floor, {}).get(key)
            if (base and name != floor and base[0] > 0 and m[0] > 0 and
                    key not in ("growth_10_200", "back_over_10", "back_steps", "rss_growth_10_200",
                                "rss_back_over_10", "scripted_pages_drawn",
                                "scripted_load_to_report", "scripted_answer_to_leave",
                                "drawn_load_to_report", "drawn_answer_to_leave", "drawn_hold",
                                "drawn_pages_drawn")):
                cell += f" **{m[0] / base[0]:.2f}×**"
            cells.append(cell)
        lines.append(f"| {title} | " + " | ".join(cells) + " |")
    return "\n".join(lines), med


def targets(med, viewer="viewer", floor="floor", chromium="chromium"):
    v, f, c = med.get(viewer, {}), med.get(floor, {}), med.get(chromium, {})

    def get(m, key):
        return m[key][0] if key in m else None

    checks = []

    def check(what, ok, detail):
        checks.append((what, "met" if ok else "NOT met", detail))

    vl, fl, cl = get(v, "link_median"), get(f, "link_median"), get(c, "link_median")
    if vl is not None and fl is not None:
        check("page to page at most 1.0× the floor's median", vl <= fl,
              f"{vl:.1f} ms against {fl:.1f} ms ({vl / fl:.2f}×)")
    settings = med.get(f"{floor}:--viewer-settings", {})
    for key, what in (("link_drawn_median", "by clicks"),
                      ("drawn_drawn_median", "by the page's script")):
        for base, name in ((f, "the floor's"), (settings, "the floor with the viewer's settings'")):
            vd, fd = get(v, key), get(base, key)
            if vd is not None and fd is not None:
                check(f"page to page to the new page drawn {what} at most 1.0× {name} median",
                      vd <= fd, f"{vd:.1f} ms against {fd:.1f} ms ({vd / fd:.2f}×)")
    vs, fs = get(v, "scripted_median"), get(f, "scripted_median")
    if vs is not None and fs is not None:
        check("page to page by the page's script at most 1.0× the floor's median", vs <= fs,
              f"{vs:.1f} ms against {fs:.1f} ms ({vs / fs:.2f}×)")
    if vl is not None and cl is not None:
        check("page to page below chromium's", vl < cl, f"{vl:.1f} ms against {cl:.1f} ms")
    g = get(v, "growth_10_200")
    if g is not None:
        check("PSS growth from page 10 to 200 at most 10 MB", g <= 10, f"{g:+.1f} MB")
    b = get(v, "back_over_10")
    if b is not None:
        check("PSS after going back at most 5 MB above page 10", b <= 5, f"{b:+.1f} MB")
    vo, fo = get(v, "onload_ms"), get(f, "onload_ms")
    if vo is not None and fo is not None:
        check("big page's load event at most 1.0× the floor's", vo <= fo,
              f"{vo:.0f} ms against {fo:.0f} ms ({vo / fo:.2f}×)")
    vp, fp = get(v, "first_paint_ms"), get(f, "first_paint_ms")
    if vp is not None and fp is not None:
        check("big page's first paint before the floor's", vp < fp,
              f"{vp:.0f} ms against {fp:.0f} ms")
    for key, what in (("zoom_page_ms", "manual page"), ("zoom_big_ms", "big page")):
        vz, fz = get(v, key), get(f, key)
        if vz is not None and fz is not None:
            check(f"zoom drawn within one frame of the floor's ({what})", vz <= fz + FRAME_MS,
                  f"{vz:.0f} ms against {fz:.0f} ms")
    return checks


def chart(results, names, path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    fig, (left, right) = plt.subplots(1, 2, figsize=(11, 4.2))
    colours = {"viewer": "tab:blue", "floor": "tab:gray", "chromium": "tab:orange"}
    for name in names:
        runs = [r for r in results if r["candidate"] == name and r["kind"] == "session" and
                "pss" in r]
        if not runs:
            continue
        colour = colours.get(name.split(":")[0])
        positions = sorted(set.intersection(*(set(dict(r["pss"])) for r in runs)))
        pss = [statistics.median(dict(r["pss"])[p] for r in runs) for p in positions]
        left.plot(positions, pss, marker="o", markersize=3, label=name, color=colour)
        steps = range(1, STEPS + 1)
        lat = [statistics.median(r["latencies"][i - 1] for r in runs) for i in steps]
        right.plot(steps, lat, linewidth=0.9, label=name, color=colour)
    left.axvline(STEPS, color="black", linewidth=0.6, linestyle=":")
    left.set_xlabel(f"pages followed (after {STEPS}: going back)")
    left.set_ylabel("PSS of the process tree (MB)")
    left.set_title("Memory through a reading session")
    ticks = list(range(0, STEPS + BACK + 1, STEPS // 4))
    left.set_xticks(ticks, [str(t) if t <= STEPS else f"{STEPS - (t - STEPS)}" for t in ticks])
    left.set_ylim(bottom=0)
    left.legend()
    right.set_xlabel("link followed")
    right.set_ylabel("click to the next page's load event (ms)")
    right.set_title("Page-to-page latency (median of the rounds)")
    right.set_ylim(bottom=0)
    right.legend()
    fig.tight_layout()
    fig.savefig(path, dpi=90)


def report(results, names, floor, runs, uptimes):
    text, med = table(results, names, floor)
    print(f"Machine: {desk.machine()}")
    print(f"{runs} rounds, rotating order, after one warm-up round; load averages "
          f"{min(uptimes):.1f} to {max(uptimes):.1f}; median of the rounds (min–max), "
          "**ratio** to the floor; latencies are the median and 90th percentile of each "
          f"round's {STEPS} steps")
    print()
    print(text)
    print()
    for what, state, detail in targets(med, floor=floor or "floor"):
        print(f"- {what}: {state}, {detail}")
    for name in names:
        downs = [r for r in results if r["candidate"] == name and "page_downs" in r]
        if downs:
            print(f"- `{name}` big page: {downs[0]['page_height']} px tall, "
                  f"{downs[0]['page_downs']} Page Downs {ctx_delay(downs[0])}, scrolled to "
                  + ", ".join(str(r["scroll_y"]) for r in downs) + " px, in "
                  + ", ".join(f"{r['scroll_s']:.1f}" for r in downs) + " s")
    for r in results:
        if "error" in r:
            print(f"- `{r['candidate']}` {r['kind']} run {r['run']}: {r['error']}")
        if r.get("retries"):
            print(f"- `{r['candidate']}` {r['kind']} run {r['run']}: {r['retries']} clicks or "
                  "keys lost and given again")
        if "zoom_problem" in r:
            print(f"- `{r['candidate']}` {r['kind']} run {r['run']}: {r['zoom_problem']}")


def ctx_delay(r):
    return f"{r.get('key_delay', '?')} ms apart"


def load_average():
    return os.getloadavg()[0]


def main():
    global STEPS, BACK
    parser = desk.arguments(__doc__, runs=5, candidates="viewer,floor,chromium", settle=0.5,
                            json_out=True)
    parser.add_argument("--kinds", default="session,scripted,drawn,big",
                        help="comma-separated: session (clicks), scripted (the pages' own "
                        "navigation), drawn (the same, each page left once it is drawn), big")
    parser.add_argument("--steps", type=int, default=STEPS,
                        help="links followed (a tenth of them gone back, at least 10)")
    parser.add_argument("--pause", type=float, default=0.05,
                        help="seconds a page stays before the next key or click")
    parser.add_argument("--page-downs", type=int, default=200,
                        help="Page Down presses on the big page; 0 for top to bottom")
    parser.add_argument("--key-delay", type=int, default=30, help="ms between Page Downs")
    parser.add_argument("--chart", help="draw the session's PSS and link latencies (PNG or SVG)")
    parser.add_argument("--from-json", help="summarize and draw a saved run instead of running")
    args = parser.parse_args()
    STEPS = max(20, args.steps // 10 * 10)
    BACK = STEPS // 2

    if args.from_json:
        with open(args.from_json) as f:
            saved = json.load(f)
        names, results = saved["candidates"], saved["results"]
        STEPS = saved.get("steps", STEPS)
        BACK = STEPS // 2
        floor = "floor" if "floor" in names else None
        report(results, names, floor, saved["runs"], saved["load_averages"])
        if args.chart:
            chart(results, names, args.chart)
        return

    candidates, missing = desk.start_candidates(args)
    names = [c.name for c in candidates]
    floor = "floor" if "floor" in names else None
    kinds = args.kinds.split(",")
    picture = desk.png(480, 240)
    body = big_body(BIG_MB) if "big" in kinds else ""
    scratch = tempfile.mkdtemp(prefix="manual-reading-")
    session = desk.Session(scratch)
    listener = desk.BeaconListener()
    screen = desk.Screen(session.display)
    ctx = Context(session, listener, screen, args)
    results, uptimes = [], []
    try:
        homes = desk.private_homes(scratch, candidates)
        for rnd, cand in desk.rounds(candidates, args.runs):
            # The warm-up round starts each candidate once, on the big page where it is measured
            # (it reads every file a start needs; the session's pages are small and written
            # anew), else on the first kind asked for.
            warm_up = ["big"] if "big" in kinds else kinds[:1]
            for kind in (warm_up if rnd < 0 else kinds):
                uptimes.append(load_average())
                run_id = f"{rnd + 1:02d}-{candidates.index(cand)}-{kind}"
                folder = os.path.join(scratch, run_id)
                os.makedirs(folder)
                if kind == "session":
                    r = session_run(cand, ctx, folder, homes[cand.name], run_id, picture)
                elif kind in ("scripted", "drawn"):
                    r = scripted_run(cand, ctx, folder, homes[cand.name], run_id, picture,
                                     gated=kind == "drawn")
                else:
                    r = big_run(cand, ctx, folder, homes[cand.name], run_id, body)
                shutil.rmtree(folder, ignore_errors=True)
                brief = {k: (round(v, 1) if isinstance(v, float) else v)
                         for k, v in r.items() if not isinstance(v, list)}
                print(("warm-up " if rnd < 0 else "") + json.dumps(brief), flush=True,
                      file=sys.stderr)
                if rnd >= 0:
                    results.append(r)
                time.sleep(0.3)
    finally:
        screen.close()
        session.close()
        shutil.rmtree(scratch, ignore_errors=True)

    report(results, names, floor, args.runs, uptimes)
    for m in missing:
        print(f"- skipped: {m}")
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"candidates": names, "runs": args.runs, "steps": STEPS,
                       "load_averages": uptimes,
                       "machine": desk.machine(), "results": results}, f)
    if args.chart:
        chart(results, names, args.chart)


if __name__ == "__main__":
    main()
