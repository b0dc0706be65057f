#!/usr/bin/env python3
"""Context help on the default desktops' Wayland compositors: the time from a product's F1 to the
topic shown, on sway, GNOME's mutter and KDE's KWin, each headless (tests/e2e/desktops.py starts
them, with the end-to-end tests' stand-in product).

Per round and compositor, on a desktop of its own:

  first F1   the product launches the viewer (none runs): the key to the topic page's load event
  second F1  the product launches it again with another topic, which the launch hands to the
             open viewer: the key to that page's load event in the open window

Between the two the reader goes back to the product, as in the end-to-end test, and the viewer is
checked to have come to the front each time. The compositors take turns in a rotating order. The
page stamps its load event with the clock's time (Date.now()), so the listener's polling adds
nothing to the figures.

    bench/run_desktops.py --build build --runs 5
"""

import argparse
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "e2e"))

PAGE = """<!DOCTYPE html><html><head><meta charset="utf-8"><title>%(name)s</title></head>
<body><h1 id="%(name)s">%(name)s</h1><script>
window.addEventListener("load", function () {
  new Image().src = "http://127.0.0.1:%(port)d/topic?page=%(name)s&t=" + Date.now();
});
</script></body></html>
"""


def round_on(desktop, timeout):
    from desktops import PRODUCT_TITLE, DesktopSession
    from harness import CAPTION, wait_until

    with DesktopSession(desktop) as session:
        for name in ("first", "second"):
            with open(os.path.join(session.app_dir, "Help", name + ".html"), "w") as f:
                f.write(PAGE % {"name": name, "port": session.listener.port})
        session.start_product("first.html#first", "second.html#second")

        def active(pid, title):
            wait_until(lambda: session.active_frames() == [(pid, title)], timeout,
                       "%s to be the active window" % title)

        try:
            active(session.product.pid, PRODUCT_TITLE)
        except AssertionError:
            session.go_back_to(PRODUCT_TITLE)
            active(session.product.pid, PRODUCT_TITLE)
        figures = []
        for name in ("first", "second"):
            pressed = time.time() * 1000
            session.key("F1")
            launched = session.product_launched()
            report = session.listener.wait_for("topic", timeout, lambda q: q["page"] == name)
            figures.append(float(report["t"]) - pressed)
            if name == "first":
                viewer = launched
            active(viewer, CAPTION)
            session.go_back_to(PRODUCT_TITLE)
            active(session.product.pid, PRODUCT_TITLE)
        return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build", help="the build folder (default: build)")
    parser.add_argument("--runs", type=int, default=5, help="rounds per compositor (default: 5)")
    parser.add_argument("--timeout", type=float, default=30.0)
    parser.add_argument("--desktops", default="sway,mutter,kwin")
    options = parser.parse_args()
    viewer = os.path.join(options.build, "app", "manual-viewer-web-resources")
    if not os.path.isfile(viewer):
        sys.exit("no %s: build the project with its tests first" % viewer)
    os.environ["MV_EXECUTABLE"] = os.path.abspath(viewer)
    from desktops import unavailable

    desktops = []
    for desktop in options.desktops.split(","):
        reason = unavailable(desktop)
        if reason:
            print("%s: not measured: %s" % (desktop, reason))
        else:
            desktops.append(desktop)
    results = {d: [] for d in desktops}
    # One round that is not counted, then the compositors in a rotating order.
    for number in range(options.runs + 1):
        order = desktops[number % len(desktops):] + desktops[:number % len(desktops)]
        for desktop in order:
            figures = round_on(desktop, options.timeout)
            if number > 0:
                results[desktop].append(figures)
            print("round %d %-6s first F1 %4.0f ms, second F1 %4.0f ms%s"
                  % (number, desktop, figures[0], figures[1], "" if number else " (warm-up)"),
                  file=sys.stderr)

    def cell(values):
        return "%.0f (%.0f–%.0f)" % (statistics.median(values), min(values), max(values))
    print("%d rounds per compositor after one warm-up round; median (min–max) in ms\n"
          % options.runs)
    print("| F1 to the topic shown | first F1 (a new viewer) | second F1 (handed over) |")
    print("|---|---|---|")
    for desktop in desktops:
        rows = results[desktop]
        print("| %s | %s | %s |" % (desktop, cell([r[0] for r in rows]),
                                    cell([r[1] for r in rows])))


if __name__ == "__main__":
    main()
