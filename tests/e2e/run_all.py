#!/usr/bin/env python3
"""Runs the end-to-end tests of the magazine: every test_* function of every
test_*.py module in this folder, several at a time, each in tmux panes of its own.

Usage: run_all.py --bin build/vora [--asan-bin build-asan/vora] [-k substring] [-j N]
"""

import argparse
import concurrent.futures
import importlib.util
import os
import sys
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)


class Context:
    def __init__(self, args):
        self.bin = os.path.abspath(args.bin)
        self.asan_bin = os.path.abspath(args.asan_bin) if args.asan_bin else None
        self.repo = os.path.abspath(os.path.join(HERE, "..", ".."))


def collect(filter_text):
    tests = []
    for name in sorted(os.listdir(HERE)):
        if not (name.startswith("test_") and name.endswith(".py")):
            continue
        mod_spec = importlib.util.spec_from_file_location(name[:-3], os.path.join(HERE, name))
        mod = importlib.util.module_from_spec(mod_spec)
        mod_spec.loader.exec_module(mod)
        for attr in sorted(dir(mod)):
            fn = getattr(mod, attr)
            full = f"{name[:-3]}.{attr}"
            if attr.startswith("test_") and callable(fn) and (not filter_text or filter_text in full):
                tests.append((full, fn, getattr(mod, "SERIAL", False)))
    return tests


def run_one(ctx, full, fn):
    start = time.monotonic()
    try:
        fn(ctx)
        return full, True, "", time.monotonic() - start
    except Exception:  # a failed assertion or a timeout: report it and go on
        return full, False, traceback.format_exc(), time.monotonic() - start


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--asan-bin")
    ap.add_argument("-k", dest="filter", default="")
    ap.add_argument("-j", dest="jobs", type=int, default=min(8, max(2, os.cpu_count() or 2)))
    args = ap.parse_args()
    ctx = Context(args)
    tests = collect(args.filter)
    parallel = [t for t in tests if not t[2]]
    serial = [t for t in tests if t[2]]
    results = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = [pool.submit(run_one, ctx, full, fn) for full, fn, _ in parallel]
        for f in concurrent.futures.as_completed(futures):
            r = f.result()
            results.append(r)
            print(f"{'PASS' if r[1] else 'FAIL'} {r[0]} ({r[3]:.1f}s)", flush=True)
            if not r[1]:
                print(r[2], flush=True)
    for full, fn, _ in serial:
        r = run_one(ctx, full, fn)
        results.append(r)
        print(f"{'PASS' if r[1] else 'FAIL'} {r[0]} ({r[3]:.1f}s)", flush=True)
        if not r[1]:
            print(r[2], flush=True)
    passed = sum(1 for r in results if r[1])
    failed = len(results) - passed
    print(f"e2e: {passed} passed, {failed} failed")
    return 0 if failed == 0 and passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
