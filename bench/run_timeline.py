#!/usr/bin/python3
"""Start-up timeline: where the time from spawn to the start page's load event goes.

Each candidate starts on the whole-program benchmark's manual start page with build/bench/timeline/
startup-marks.so preloaded, which notes when GTK is initialised, the window is made and shown,
the page is asked for, its first byte arrives (the load is committed) and when each process of
the tree appears or execs (the network process, the sandbox's bwrap and xdg-dbus-proxy, the web
process inside the sandbox). This script adds the spawn, the first drawing of the page on screen
(its header's colour read from the X server) and the page's load event (reported to a loopback
listener). The candidates take turns in a rotating order after a warm-up round; it prints every
milestone's median time from spawn.

The preloaded library costs the program a little (a thread reading /proc every 0.5 ms): compare
the milestones with each other, not with run_bench.py's figures.
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import bench_desktop as desk

HEADER = (0x2D, 0x4A, 0x6E)  # the start page's header band (bench_desktop.py's style sheet)


def one_run(cand, session, listener, screen, scratch, home, run_id, picture, marks_lib):
    folder = os.path.join(scratch, run_id)
    os.makedirs(folder)
    page = desk.write_manual(folder, listener.port, run_id, picture)
    if cand.app_copy:
        shutil.copy2(cand.app_copy, os.path.join(folder, "manual-viewer"))
    marks_file = os.path.join(folder, "marks.txt")
    env = {**session.env(home), **cand.env, "LD_PRELOAD": marks_lib,
           "MV_TIMELINE_FILE": marks_file}
    log = open(os.path.join(folder, "output.log"), "wb")
    run_tree = desk.RunTree(session)
    spawned = time.perf_counter()
    proc = subprocess.Popen(cand.argv_for(folder, page, os.path.join(folder, "profile")),
                            cwd=folder, env=env, stdout=log, stderr=log)
    marks = {"spawn": 0.0}
    try:
        painted = desk.wait_drawn(lambda: max(screen.runs(HEADER, step=10), default=0) >= 200,
                                  desk.LOAD_DEADLINE_S, 0.001)
        drawn_at = time.perf_counter()
        loaded = listener.wait_loaded(run_id, spawned + desk.LOAD_DEADLINE_S)
        if painted is not None:
            marks["page drawn on screen"] = (drawn_at - spawned) * 1000
        if loaded is not None:
            marks["load event (page's report)"] = (loaded - spawned) * 1000
        time.sleep(0.5)
    finally:
        proc.terminate()
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        time.sleep(0.3)
        desk.reap_adopted()
        desk.kill_tree(run_tree.adoptees())
        desk.reap_adopted()
        log.close()
    base_ns = spawned * 1e9
    try:
        with open(marks_file) as f:
            for line in f:
                ns, what = line.rstrip("\n").split(" ", 1)
                if what.startswith("process "):
                    what = "process " + what.split()[1] + " appears"
                marks.setdefault(what, (int(ns) - base_ns) / 1e6)
    except OSError:
        pass
    shutil.rmtree(folder, ignore_errors=True)
    return marks


def main():
    parser = desk.arguments(__doc__, runs=9, verbose=True,
                            candidates="viewer,floor:--hw=never --cache=viewer "
                            "--ephemeral --sandbox --no-overlay-scrollbars "
                            "WEBKIT_DISABLE_DMABUF_RENDERER=1,floor:--hw=never --cache=viewer "
                            "--ephemeral --no-overlay-scrollbars WEBKIT_DISABLE_DMABUF_RENDERER=1")
    args = parser.parse_args()

    marks_lib = os.path.join(os.path.abspath(args.build), "bench", "timeline", "startup-marks.so")
    if not os.path.exists(marks_lib):
        sys.exit(f"{marks_lib} is not built")
    candidates, missing = desk.start_candidates(args)
    picture = desk.png(480, 240)
    scratch = tempfile.mkdtemp(prefix="manual-timeline-")
    session = desk.Session(scratch)
    listener = desk.BeaconListener()
    screen = desk.Screen(session.display)
    runs = {c.name: [] for c in candidates}
    loads = []
    try:
        homes = desk.private_homes(scratch, candidates)
        for rnd, cand in desk.rounds(candidates, args.runs):
            loads.append(os.getloadavg()[0])
            marks = one_run(cand, session, listener, screen, scratch, homes[cand.name],
                            f"{rnd + 1:02d}-{candidates.index(cand)}", picture, marks_lib)
            if args.verbose:
                print(cand.name, {k: round(v, 1) for k, v in marks.items()}, flush=True)
            if rnd >= 0:
                runs[cand.name].append(marks)
            time.sleep(0.3)
    finally:
        screen.close()
        session.close()
        shutil.rmtree(scratch, ignore_errors=True)

    print(f"Machine: {desk.machine()}")
    print(f"{args.runs} runs each, rotating order, after a warm-up round; load average "
          f"{min(loads):.1f} to {max(loads):.1f}; median ms from spawn (runs that had the mark)")
    print()
    names = [c.name for c in candidates]
    order = {}
    for name in names:
        for marks in runs[name]:
            for what, at in marks.items():
                order.setdefault(what, []).append(at)
    rows = sorted(order, key=lambda w: statistics.median(order[w]))
    print("| milestone | " + " | ".join(f"`{n}`" for n in names) + " |")
    print("|---|" + "---|" * len(names))
    for what in rows:
        cells = []
        for name in names:
            values = [m[what] for m in runs[name] if what in m]
            cells.append(f"{statistics.median(values):.0f}" if values else "-")
        print(f"| {what} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
