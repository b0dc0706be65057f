#!/usr/bin/env python3
"""The viewer's first whole-manual search on a large generated manual, with the bundle's prebuilt
index (Help.index beside Help/) and without it: from the search key to the results drawn, and the
viewer's resident memory during the search above what it was idle just before.

Under the whole-program benchmarks' private X server and session bus (bench_desktop.py): each run
starts a viewer of its own beside the manual, opens the find bar with the query typed, waits until
the window is idle, then presses Ctrl+Shift+F through XTEST and polls the screen until the page
area shows something else (the results page). The viewer's peak resident memory is read from its
VmHWM, reset just before the key. The manual is made by prebuilt-bench (--keep) unless one is
named; its Help.index must match it.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import bench_desktop as desk


def status_kb(pid, field):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field):
                return int(line.split()[1])
    return 0


def one_run(session, screen, folder, query, home):
    log = open(os.path.join(home, "viewer-%d.log" % time.monotonic_ns()), "w+b")
    process = subprocess.Popen([os.path.join(folder, "manual-viewer")], cwd=folder,
                               env=session.env(home), stdout=log, stderr=log)
    try:
        window = None
        deadline = time.monotonic() + desk.LOAD_DEADLINE_S
        while window is None and time.monotonic() < deadline:
            window = desk.find_window(session, process.pid)
            time.sleep(0.1)
        if window is None:
            raise RuntimeError("no window")
        time.sleep(3)  # the start page drawn and the browser's start-up burst over
        screen.keys("Control_L", "Shift_L", "f")
        time.sleep(0.5)
        for letter in query:
            screen.keys(letter)
        time.sleep(1.5)
        # The page area (above the find bar), to see the results page replace the start page.
        rows = [(y, screen.row(y, 0, 900)) for y in range(20, 400, 20)]
        idle_kb = status_kb(process.pid, "VmRSS:")
        with open("/proc/%d/clear_refs" % process.pid, "w") as f:
            f.write("5")
        pressed = screen.keys("Control_L", "Shift_L", "f")
        drawn = desk.wait_drawn(lambda: any(screen.row(y, 0, 900) != row for y, row in rows),
                                desk.LOAD_DEADLINE_S)
        if drawn is None:
            raise RuntimeError("no results drawn")
        time.sleep(0.5)
        peak_kb = status_kb(process.pid, "VmHWM:")
        log.seek(0)
        said = log.read().decode(errors="replace")
        return (drawn - pressed) / 1000, idle_kb / 1024, (peak_kb - idle_kb) / 1024, said
    finally:
        desk.kill_tree(desk.tree_of(process.pid, set()))
        process.wait()
        desk.reap_adopted()
        log.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(desk.ROOT, "build"))
    parser.add_argument("--manual", help="a folder holding Help/ and Help.index")
    parser.add_argument("--pages", type=int, default=30000)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--query", default="vika")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    viewer = os.path.join(build, "app", "manual-viewer")
    folder = args.manual or os.path.join(tempfile.gettempdir(), "mv-bench-manual-%d" % args.pages)
    if not args.manual and not os.path.isfile(os.path.join(folder, "Help.index")):
        subprocess.run([os.path.join(build, "bench", "prebuilt-bench"), "--keep"], check=True,
                       env={**os.environ, "MV_BENCH_PAGES": str(args.pages)},
                       stdout=subprocess.DEVNULL)
    shutil.copy2(viewer, os.path.join(folder, "manual-viewer"))
    index = os.path.join(folder, "Help.index")
    aside = index + ".aside"

    desk.become_subreaper()
    scratch = tempfile.mkdtemp(prefix="manual-prebuilt-")
    session = desk.Session(scratch)
    screen = desk.Screen(session.display)
    prebuilt, read = "with the prebuilt index", "without it (the pages read)"
    results = {prebuilt: [], read: []}
    try:
        for rnd, kind in desk.rounds(list(results), args.runs):
            if kind == prebuilt:
                if os.path.exists(aside):
                    os.rename(aside, index)
            elif os.path.exists(index):
                os.rename(index, aside)
            home = os.path.join(scratch, "home-%d-%d" % (kind == prebuilt, rnd + 2))
            os.makedirs(home)
            seconds, idle, above, said = one_run(session, screen, folder, args.query, home)
            if kind == prebuilt and "is not used" in said:
                sys.exit("the prebuilt index was not used: " + said)
            if rnd >= 0:
                results[kind].append((seconds, idle, above))
    finally:
        if os.path.exists(aside):
            os.rename(aside, index)
        screen.close()
        session.close()
        shutil.rmtree(scratch, ignore_errors=True)

    print(f"Machine: {desk.machine()}")
    print(f"{args.runs} runs of each kind, alternating, after one warm-up round; "
          f"query {args.query!r}; median (min–max)")
    print()
    print("| first search | key to results drawn, s | viewer RSS idle, MB | RSS above idle "
          "during it, MB |")
    print("|---|---|---|---|")
    for kind, runs in results.items():
        def cell(i, digits):
            values = [r[i] for r in runs]
            return "%.*f (%.*f–%.*f)" % (digits, statistics.median(values), digits, min(values),
                                         digits, max(values))
        print(f"| {kind} | {cell(0, 2)} | {cell(1, 0)} | {cell(2, 0)} |")


if __name__ == "__main__":
    main()
