#!/usr/bin/env python3
"""Context help: handing a topic to the viewer that is already open, beside a cold start of the
viewer on the same page.

Under the whole-program benchmarks' private X server and session bus (bench_desktop.py), with
their manual page, in rounds that take turns in a rotating order:

  cold      a viewer started with the topic in a manual folder of its own (so nothing is running
            for that manual): spawn to the topic page's load event
  hand-over a second launch with the topic while a viewer of the same manual runs: spawn of the
            launch to the topic page's load event in the running window, and to the launch's exit

The topic page reports its load event with the run's id, which the topic carries in its query
("topic.html?run=ID"), so every load of the one page in the running window is told apart.
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

import bench_desktop as desk

RUN_MARK = "TOPIC-RUN-ID"


def write_manual(folder, listener, picture, viewer):
    """The benchmark's manual, with a topic page that reports the run id of its own address."""
    desk.write_manual(folder, listener.port, "start-" + os.path.basename(folder), picture)
    page = desk.PAGE.format(port=listener.port, run=RUN_MARK).replace(
        '/loaded?run=%s"' % RUN_MARK, '/loaded?run=" + location.search.slice(5)')
    if '" + location.search' not in page:
        sys.exit("the benchmark's page no longer reports its load as this script expects")
    with open(os.path.join(folder, "Help", "topic.html"), "w", encoding="utf-8") as f:
        f.write(page)
    shutil.copy2(viewer, os.path.join(folder, "manual-viewer"))


def launch(folder, session, home, topic):
    log = open(os.path.join(folder, "output-%d.log" % time.monotonic_ns()), "wb")
    spawned = time.perf_counter()
    process = subprocess.Popen([os.path.join(folder, "manual-viewer"), topic], cwd=folder,
                               env=session.env(home), stdout=log, stderr=log)
    log.close()
    return process, spawned


def end(process):
    """Ends a viewer and every helper it started."""
    tree = desk.tree_of(process.pid, set())
    desk.kill_tree(tree)
    process.wait()
    desk.reap_adopted()


def main():
    args = desk.arguments(__doc__, runs=10).parse_args()
    # The copy built with loopback resources let in, as the other benchmarks run: the topic page
    # reports to a listener on loopback, which the default build's pages cannot reach.
    viewer = os.path.join(os.path.abspath(args.build), "app", "manual-viewer-web-resources")
    if not os.access(viewer, os.X_OK):
        sys.exit("no viewer at " + viewer)

    desk.become_subreaper()
    picture = desk.png(480, 240)
    scratch = tempfile.mkdtemp(prefix="manual-topics-")
    session = desk.Session(scratch)
    listener = desk.BeaconListener()
    home = os.path.join(scratch, "home")
    os.makedirs(home)
    cold, handed, exits, errors = [], [], [], []
    resident = None
    try:
        shared = os.path.join(scratch, "shared manual")
        write_manual(shared, listener, picture, viewer)
        resident, spawned = launch(shared, session, home, "topic.html?run=resident")
        if listener.wait_loaded("resident", spawned + desk.LOAD_DEADLINE_S) is None:
            sys.exit("the resident viewer never loaded its page")
        # One warm-up round of each kind, not counted.
        for rnd, kind in desk.rounds(["cold", "hand-over"], args.runs):
            run_id = "%s-%d" % (kind, rnd + 1)
            if kind == "cold":
                folder = os.path.join(scratch, run_id)
                write_manual(folder, listener, picture, viewer)
                process, spawned = launch(folder, session, home, "topic.html?run=" + run_id)
            else:
                process, spawned = launch(shared, session, home, "topic.html?run=" + run_id)
            loaded = listener.wait_loaded(run_id, spawned + desk.LOAD_DEADLINE_S)
            if kind == "hand-over":
                ended = desk.wait_exit(process.pid, desk.EXIT_DEADLINE_S)
                if ended is None or process.wait() != 0:
                    errors.append("%s: the launch did not end with 0" % run_id)
                elif rnd >= 0:
                    exits.append((ended - spawned) * 1000)
            else:
                end(process)
            if loaded is None:
                errors.append("%s: no load report" % run_id)
            elif rnd >= 0:
                (cold if kind == "cold" else handed).append((loaded - spawned) * 1000)
            time.sleep(0.3)
    finally:
        if resident is not None:
            end(resident)
        session.close()
        shutil.rmtree(scratch, ignore_errors=True)

    def cell(values):
        if not values:
            return "–"
        return "%.0f (%.0f–%.0f)" % (statistics.median(values), min(values), max(values))

    print(f"Machine: {desk.machine()}")
    print(f"{args.runs} runs of each kind, alternating, after one warm-up round; "
          "median (min–max) in ms")
    print()
    print("| | to the topic page's load | to the launch's exit |")
    print("|---|---|---|")
    print(f"| cold start with the topic | {cell(cold)} | |")
    print(f"| hand-over to the running viewer | {cell(handed)} | {cell(exits)} |")
    if cold and handed:
        print()
        print("hand-over / cold start (medians): **%.2f×**"
              % (statistics.median(handed) / statistics.median(cold)))
    for error in errors:
        print("- " + error)


if __name__ == "__main__":
    main()
