#!/usr/bin/env python3
"""Start-up with an issue read from a folder, beside the built-in issue, in one run.

    bench/app/issue_startup.py [--vora build/vora] [--runs 20]

Three ways of starting, taken in turn so that they share the machine's load:
the built-in issue; the same issue read from content/ with --issue (the
description parsed and every file checked, each module opened by the music
player, before the terminal is touched); and examples/issue-zero with
--issue. Each is timed from execve to the first visible byte of the logo, on
a pseudo-terminal of 80 by 25, with --silent (the music start is measured by
bench/session/measure.py startup --music). Prints the median, minimum and
maximum of each and the difference of the medians.
"""

import argparse
import os
import signal
import statistics
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "bench", "session"))

import measure  # noqa: E402


def one(vora, args):
    r = measure.Reader(vora, ["--silent", *args], measure.child_env())
    try:
        if not measure.pump([r], 15, lambda: measure.first_logo_byte(r.out) is not None):
            raise RuntimeError("no logo for %r; output %r" % (args, bytes(r.out[:300])))
        return (r.time_of(measure.first_logo_byte(r.out)) - r.exec_ns) / 1e6
    finally:
        # The logo takes no hot key: the run ends by SIGTERM, which shuts down
        # as the exit key does.
        if r.status is None:
            os.kill(r.pid, signal.SIGTERM)
            r.status = os.waitpid(r.pid, 0)[1]
        r.stop()


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--vora", default=os.path.join(ROOT, "build", "vora"))
    ap.add_argument("--runs", type=int, default=20)
    args = ap.parse_args()
    vora = os.path.abspath(args.vora)
    ways = [
        ("built-in issue", []),
        ("--issue content/", ["--issue", os.path.join(ROOT, "content")]),
        ("--issue examples/issue-zero", ["--issue", os.path.join(ROOT, "examples", "issue-zero")]),
    ]
    ns = argparse.Namespace(vora=vora, music=False)
    measure.header(ns, "exec to the first byte of the logo, built-in issue and --issue")
    times = {name: [] for name, _ in ways}
    for _ in range(args.runs):
        for name, extra in ways:
            times[name].append(one(vora, extra))
    base = statistics.median(times[ways[0][0]])
    print("runs %d of each, taken in turn" % args.runs)
    for name, _ in ways:
        t = times[name]
        med = statistics.median(t)
        print("%-28s median %6.1f ms  min %6.1f  max %6.1f  (%+.1f ms)" %
              (name, med, min(t), max(t), med - base))
    return 0


if __name__ == "__main__":
    sys.exit(main())
