#!/usr/bin/env python3
"""Whole-program benchmark: the viewer beside the floor of its stack and the browsers a user could
open the manual in instead.

Under a private X server and a private session bus, every candidate is started N times, the
candidates taking turns in a rotating order, on the same manual start page (headings, paragraphs,
a style sheet and a picture) in a Help folder beside it. The page reports its load event to a
loopback listener. Per run it takes:

  load     spawn to the page's load event (style sheet and picture included), and the CPU time
           the process tree used until then
  drawn    spawn to the page's band across its top first on the screen (read back from the X
           server)
  PSS/RSS  of the whole process tree, one second after load (/proc/PID/smaps_rollup)
  procs    processes in that tree
  idle     CPU the tree uses in the 3 s after that, while nobody touches it
  exit     time from the closing key (Escape; Ctrl+W for chromium) to the program's exit
  gone     time from the closing key to the page's band gone from the screen

and prints medians with min and max, and each candidate's ratio to the floor's median.

The desktop, the page, the candidates and the rounds are bench_desktop.py's. Only the Python
standard library and Debian's Xvfb, dbus-daemon and xdotool are used.
"""

import json
import os
import shutil
import statistics
import subprocess
import tempfile
import time

import bench_desktop as desk


# --------------------------------------------------------------------------------------------
# One run


def run_once(cand, session, listener, scratch, home, run_id, picture, settle, idle, page_mb=0):
    folder = os.path.join(scratch, run_id)
    os.makedirs(folder)
    page = desk.write_manual(folder, listener.port, run_id, picture, page_mb)
    if cand.app_copy:
        # A copy, not a link: the viewer finds its Help folder beside its own resolved path.
        shutil.copy2(cand.app_copy, os.path.join(folder, "manual-viewer"))
    profile = os.path.join(folder, "profile")
    argv = cand.argv_for(folder, page, profile)
    log = open(os.path.join(folder, "output.log"), "wb")
    run_tree = desk.RunTree(session)

    drawn = desk.FirstDrawn(session.display, desk.START_BAND)
    spawned = time.perf_counter()
    proc = subprocess.Popen(argv, cwd=folder, env={**session.env(home), **cand.env},
                            stdout=log, stderr=log)
    result = {"candidate": cand.name, "run": run_id}

    def current_tree():
        return run_tree.of(proc.pid)

    try:
        loaded = listener.wait_loaded(run_id, spawned + desk.LOAD_DEADLINE_S)
        if loaded is None:
            result["error"] = "no load report"
            return result
        result["load_ms"] = (loaded - spawned) * 1000
        seen = drawn.wait(desk.LOAD_DEADLINE_S)
        if seen is not None:
            result["drawn_ms"] = (seen - spawned) * 1000
        # The work it took, which unlike the time does not grow when other programs share the
        # machine's cores.
        result["load_cpu_ms"] = sum(desk.cpu_ns(pid) for pid in current_tree()) / 1e6

        time.sleep(max(0.0, loaded + settle - time.perf_counter()))
        tree = current_tree()
        pss = rss = 0
        for pid in tree:
            p, r = desk.memory_kb(pid)
            pss += p
            rss += r
        # The program's own process apart: where the manual's origin reads the files.
        result["own_pss_mb"] = desk.memory_kb(proc.pid)[0] / 1024
        result.update(pss_mb=pss / 1024, rss_mb=rss / 1024, procs=len(tree),
                      names=sorted(tree.values()))
        # PSS splits each shared page among all processes that map it, so web processes of other
        # programs on the machine make this tree's PSS smaller; their number goes with the result.
        result["other_web_processes"] = sum(
            1 for pid, (_, comm) in desk.read_proc_table().items()
            if comm.startswith("WebKitWebProces") and pid not in tree)

        # Threads live through the idle time, so their own counts give it to the nanosecond.
        cpu_before = {pid: desk.live_threads_ns(pid) for pid in tree}
        time.sleep(idle)
        tree = current_tree()
        used = {pid: max(0, desk.live_threads_ns(pid) - cpu_before.get(pid, 0)) for pid in tree}
        result["idle_cpu_ms"] = sum(used.values()) / 1e6
        result["idle_by_process"] = {f"{tree[pid]}[{pid}]": round(ns / 1e6, 1)
                                     for pid, ns in used.items() if ns}

        if cand.close_key is None:
            return result
        window = desk.find_window(session, proc.pid)
        if window is None:
            result["error"] = "no window"
            return result
        desk.xdotool(session, "windowfocus", "--sync", window)
        # The window's page gone from the screen: what the reader sees of the quit.
        gone = desk.FirstDrawn(session.display, desk.START_BAND, desk.EXIT_DEADLINE_S, gone=True)
        # xdotool presses the key just before it returns, so its return is when the key was given.
        desk.xdotool(session, "key", "--delay", "0", cand.close_key)
        pressed = time.perf_counter()
        ended = desk.wait_exit(proc.pid, desk.EXIT_DEADLINE_S)
        vanished = gone.wait(desk.EXIT_DEADLINE_S)
        gone.stop()
        if vanished is not None:
            result["gone_ms"] = (vanished - pressed) * 1000
        if ended is None:
            result["error"] = "did not exit"
        else:
            result["exit_ms"] = (ended - pressed) * 1000
        return result
    finally:
        drawn.stop()
        leftover = current_tree()
        deadline = time.perf_counter() + 5
        while leftover and time.perf_counter() < deadline:
            # Helpers end on their own once the program has gone; give them a moment.
            time.sleep(0.05)
            desk.reap_adopted()
            leftover = {p: n for p, n in current_tree().items() if p != proc.pid or
                        proc.poll() is None}
        desk.kill_tree(leftover)
        proc.wait()
        desk.reap_adopted()
        log.close()


# --------------------------------------------------------------------------------------------
# Summary

METRICS = [("load_ms", "load (ms)", "{:.0f}"), ("drawn_ms", "drawn (ms)", "{:.0f}"),
           ("load_cpu_ms", "CPU to load (ms)", "{:.0f}"),
           ("pss_mb", "PSS (MB)", "{:.0f}"), ("own_pss_mb", "PSS program (MB)", "{:.0f}"),
           ("rss_mb", "RSS sum (MB)", "{:.0f}"), ("procs", "procs", "{:.0f}"),
           ("idle_cpu_ms", "idle CPU 3 s (ms)", "{:.0f}"), ("exit_ms", "exit (ms)", "{:.0f}"),
           ("gone_ms", "window gone (ms)", "{:.0f}")]


def summarize(candidates, results, floor_name):
    medians = {}
    for cand in candidates:
        rows = [r for r in results if r["candidate"] == cand.name and "error" not in r]
        medians[cand.name] = {key: statistics.median(r[key] for r in rows)
                              if rows and all(key in r for r in rows) else None
                              for key, _, _ in METRICS}
    lines = ["| candidate | runs | " + " | ".join(title for _, title, _ in METRICS) + " |",
             "|---|---|" + "---|" * len(METRICS)]
    for cand in candidates:
        rows = [r for r in results if r["candidate"] == cand.name and "error" not in r]
        failed = sum(1 for r in results if r["candidate"] == cand.name and "error" in r)
        cells = [f"`{cand.name}`", f"{len(rows)}" + (f" ({failed} failed)" if failed else "")]
        for key, _, fmt in METRICS:
            if not rows or any(key not in r for r in rows):
                cells.append("-")
                continue
            values = [r[key] for r in rows]
            cell = (fmt.format(statistics.median(values)) + " (" + fmt.format(min(values)) +
                    "–" + fmt.format(max(values)) + ")")
            base = medians.get(floor_name, {}).get(key)
            if base and cand.name != floor_name:
                cell += f" **{statistics.median(values) / base:.2f}×**"
            cells.append(cell)
        lines.append("| " + " | ".join(cells) + " |")
    return "\n".join(lines), medians


def main():
    parser = desk.arguments(__doc__, runs=10, candidates="viewer,floor,surf,chromium",
                            settle=1.0, json_out=True, verbose=True)
    parser.add_argument("--idle", type=float, default=3.0, help="seconds of idle CPU measured")
    parser.add_argument("--baseline", help="the candidate the ratios are to (default: floor)")
    parser.add_argument("--page-mb", type=float, default=0,
                        help="make the start page this many MB long (paragraphs of text)")
    args = parser.parse_args()
    candidates, missing = desk.start_candidates(args)
    floor_name = args.baseline or ("floor" if any(c.name == "floor" for c in candidates) else None)

    picture = desk.png(480, 240)
    scratch = tempfile.mkdtemp(prefix="manual-bench-")
    session = desk.Session(scratch)  # before any thread, as it forks with a pre-exec hook
    listener = desk.BeaconListener()
    results = []
    try:
        homes = desk.private_homes(scratch, candidates)
        for rnd, cand in desk.rounds(candidates, args.runs):
            run_id = f"{rnd + 1:02d}-{candidates.index(cand)}"
            r = run_once(cand, session, listener, scratch, homes[cand.name], run_id, picture,
                         args.settle, args.idle, args.page_mb)
            if args.verbose:
                print(("warm-up " if rnd < 0 else "") + json.dumps(r), flush=True)
            if rnd >= 0:
                results.append(r)
            time.sleep(0.3)
    finally:
        session.close()
        shutil.rmtree(scratch, ignore_errors=True)

    table, _ = summarize(candidates, results, floor_name)
    print(f"Machine: {desk.machine()}")
    print(f"{args.runs} runs per candidate, rotating order, after one warm-up round; "
          "median (min–max), **ratio** of medians to the floor")
    print()
    print(table)
    print()
    for cand in candidates:
        names = next((r["names"] for r in results if r["candidate"] == cand.name and "names" in r),
                     None)
        if names:
            print(f"- `{cand.name}` processes: {', '.join(names)}")
    shared = [r for r in results if r.get("other_web_processes")]
    if shared:
        print(f"- {len(shared)} of {len(results)} runs took their memory while other programs' "
              "WebKit web processes ran on this machine, which lowers PSS (not RSS)")
    for r in results:
        if "error" in r:
            print(f"- `{r['candidate']}` run {r['run']}: {r['error']}")
    for m in missing:
        print(f"- skipped: {m}")
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results, f, indent=1)


if __name__ == "__main__":
    main()
