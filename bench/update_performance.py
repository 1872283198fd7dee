#!/usr/bin/env python3
"""Runs the benchmarks of bench/ and writes their tables into
docs/PERFORMANCE.md, so that the figures there are what the benchmarks print.

    bench/update_performance.py [--build build] [--only ansi,viewer,console,wire,session]
                                [--repetitions 5] [--music] [--print]

Each table stands in the page between the markers
"<!-- bench:NAME begin ... -->" and "<!-- bench:NAME end -->"; what lies
between them is replaced, with the date, the commit, the machine's load and
the command. The parts:

  ansi     bench/ansi/ansi_bench: the ANSI player beside iconv
  viewer   bench/viewer/viewer_bench: loading an article, a page and a line down
  console  bench/console/console_bench: the terminal device's sends, the key decoder
  wire     bench/app/wire_vs_peers.py in 16, 256 and 24-bit colour (about 3 minutes)
  session  bench/session/measure.py latency, startup, idle and memory (about 3
           minutes; with --music also with music, which needs pulseaudio)

The build folder must be configured with VORA_BENCH=ON; the targets the parts
need are built first. --print shows the tables instead of writing the page.
Python 3 standard library.
"""

import argparse
import datetime
import json
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DOC = os.path.join(ROOT, "docs", "PERFORMANCE.md")
PARTS = ("ansi", "viewer", "console", "wire", "session")
TARGETS = {"ansi": ["ansi_bench"], "viewer": ["viewer_bench"], "console": ["console_bench"],
           "wire": ["wire_bytes"], "session": ["vora"]}


def run(cmd, **kw):
    return subprocess.run(cmd, check=True, stdout=subprocess.PIPE, text=True, cwd=ROOT, **kw).stdout


def stamp(command):
    commit = run(["git", "rev-parse", "--short", "HEAD"]).strip()
    dirty = run(["git", "status", "--porcelain", "--untracked-files=no"]).strip()
    load = " ".join("%.1f" % v for v in os.getloadavg())
    when = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    return ("Written by `bench/update_performance.py` on %s from commit %s%s "
            "(load average %s, %d cores):\n\n```\n%s\n```\n"
            % (when, commit, " with changes" if dirty else "", load, os.cpu_count(), command))


def table(head, rows):
    out = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    out += ["| " + " | ".join(str(c) for c in r) + " |" for r in rows]
    return "\n".join(out) + "\n"


def gbench(binary, reps, extra=()):
    """The medians of a Google Benchmark program, by run name."""
    cmd = [binary, "--benchmark_repetitions=%d" % reps, "--benchmark_report_aggregates_only=true",
           "--benchmark_format=json"] + list(extra)
    data = json.loads(run(cmd, stderr=subprocess.DEVNULL))
    return {b["run_name"]: b for b in data["benchmarks"] if b.get("aggregate_name") == "median"}


def ms(b):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
    return b["real_time"] * scale


def fmt_time(millis):
    if millis >= 1:
        return "%.2f ms" % millis
    if millis >= 0.01:
        return "%.1f µs" % (millis * 1e3)
    return "%.2f µs" % (millis * 1e3)


def kbytes(n):
    return "%d B" % n if n < 1000 else "%.1f KB" % (n / 1000)


def part_ansi(build, reps):
    binary = os.path.join(build, "bench", "ansi", "ansi_bench")
    m = gbench(binary, reps)
    rows = []
    for label, name, counted in (("iconv (child process)", "BM_Iconv", True),
                                 ("null device", "BM_PlayNullDevice", False),
                                 ("null device, ASCII mode", "BM_PlayNullDeviceAscii", False),
                                 ("memory device", "BM_PlayMemoryDevice", False),
                                 ("terminal device, 16 colours", "BM_PlayTerminalDevice16", True),
                                 ("terminal device, 24-bit", "BM_PlayTerminalDeviceTrueColor", True)):
        row = [label]
        for layout in (0, 1):
            b = m["%s/%d/real_time" % (name, layout)]
            row += [fmt_time(ms(b)), kbytes(b["bytes_out"]) if counted else ""]
        rows.append(row)
    cmd = "%s --benchmark_repetitions=%d --benchmark_report_aggregates_only=true" % (
        os.path.relpath(binary, ROOT), reps)
    return stamp(cmd) + "\nMedians of %d repetitions:\n\n" % reps + table(
        ["benchmark", "scrolling: time", "bytes out", "pages: time", "bytes out"], rows)


def part_viewer(build, reps):
    binary = os.path.join(build, "bench", "viewer", "viewer_bench")
    m = gbench(binary, reps)
    load, new = m["BM_LoadArticle"], m["BM_NewDocumentAndLoad"]
    rows = [
        ["load into an open document", "%s (%.0f MB/s)" % (fmt_time(ms(load)), load["bytes_per_second"] / 1e6),
         "%d heap allocations, %d heap bytes" % (load["heap_allocs"], load["heap_peak_B"])],
        ["make, clear, load", fmt_time(ms(new)),
         "%d heap allocation(s), %d bytes (the document: %d bytes); peak RSS of the process %.1f MB"
         % (new["heap_allocs"], new["heap_peak_B"], new["doc_B"], new["maxrss_KiB"] / 1024)],
    ]
    for label, name in (("page down", "BM_PageDownBytes"), ("line down", "BM_LineDownBytes"),
                        ("same page again", "BM_RedrawSamePageBytes")):
        b = m[name]
        rows.append([label, fmt_time(ms(b)),
                     "%.0f bytes; %.0f cells of the terminal grid changed (their glyphs alone: %.0f bytes)"
                     % (b["bytes"], b["changed_cells"], b["glyph_bytes"])])
    cmd = "%s --benchmark_repetitions=%d --benchmark_report_aggregates_only=true" % (
        os.path.relpath(binary, ROOT), reps)
    return stamp(cmd) + "\nMedians of %d repetitions:\n\n" % reps + table(
        ["benchmark", "time", "figures"], rows)


def part_console(build, reps):
    binary = os.path.join(build, "bench", "console", "console_bench")
    m = gbench(binary, reps)
    rows = []
    for label, name in (("full screen, 16 colours", "BM_FullScreen/0"),
                        ("full screen, 24-bit", "BM_FullScreen/1"),
                        ("unchanged screen", "BM_UnchangedScreen"),
                        ("one changed cell", "BM_OneChangedCell"),
                        ("one line scrolled in", "BM_ScrollOneLine")):
        b = m[name]
        rows.append([label, fmt_time(ms(b)), "%.0f" % b["bytes_per_send"]])
    keys = m["BM_DecodeKeys"]
    rows.append(["key decoder", "%.0f MB/s" % (keys["bytes_per_second"] / 1e6), ""])
    cmd = "%s --benchmark_repetitions=%d --benchmark_report_aggregates_only=true" % (
        os.path.relpath(binary, ROOT), reps)
    return stamp(cmd) + "\nMedians of %d repetitions:\n\n" % reps + table(
        ["benchmark", "time", "bytes sent"], rows)


WIRE_MOVES = 5


def wire_form(build, colours):
    script = os.path.join(ROOT, "bench", "app", "wire_vs_peers.py")
    out = run([sys.executable, script, "--wire", os.path.join(build, "bench", "app", "wire_bytes"),
               "--colours", colours, "--moves", str(WIRE_MOVES)])
    screens, texts, over, worst = [], [], 0, 0.0
    for line in out.splitlines():
        f = line.split()
        if len(f) == 4 and f[0].endswith(".ans"):
            screens.append((f[0][:-4], int(f[1]), int(f[2]), float(f[3])))
        elif len(f) == 6 and f[0].endswith(".txt"):
            texts.append((f[0], *(int(v) for v in f[1:5])))
        elif line.startswith("worst single move"):
            worst = float(re.search(r"less -R\): ([0-9.]+)", line).group(1))
            over = int(re.search(r"moves over less: (\d+)", line).group(1))
    ratios = [r for *_, r in screens]
    above = ["%s %d against %d" % (n, v, i) for n, v, i, r in screens if v > i]
    if len(above) > 3:
        above = ["%d of %d screens, %.2f to %.2f times" % (
            len(above), len(screens), min(r for *_, r in screens if r > 1), max(ratios))]
    down = (sum(t[1] for t in texts), sum(t[2] for t in texts))
    up = (sum(t[3] for t in texts), sum(t[4] for t in texts))
    return [
        "%.2f to %.2f" % (min(ratios), max(ratios)),
        "; ".join(above) if above else "none",
        "%d / %d" % down, "%d / %d" % up,
        "%d of %d, worst %.2f" % (over, 2 * WIRE_MOVES * len(texts), worst),
    ]


def part_wire(build, reps):
    forms = [("16 colours", "16"), ("256 colours", "256"), ("24-bit", "24")]
    cols = [wire_form(build, c) for _, c in forms]
    labels = ["screens, vora / iconv bytes", "screens over iconv",
              "line moves down, all: vora / less bytes", "line moves up, all: vora / less bytes",
              "single moves over less's"]
    rows = [[label] + [c[i] for c in cols] for i, label in enumerate(labels)]
    cmd = "\n".join("bench/app/wire_vs_peers.py --colours %s" % c for _, c in forms)
    return stamp(cmd) + "\n" + table([""] + [f for f, _ in forms], rows)


def session(build, what, music, *extra):
    cmd = [sys.executable, os.path.join(ROOT, "bench", "session", "measure.py"),
           "--vora", os.path.join(build, "vora"), what] + list(extra) + (["--music"] if music else [])
    return run(cmd)


def session_column(build, music):
    lat = session(build, "latency", music)
    m = re.search(r"median ([0-9.]+)\s+p99 ([0-9.]+)\s+min [0-9.]+\s+max ([0-9.]+)", lat)
    latency = "%s / %s / %s ms" % (m.group(1), m.group(2), m.group(3))
    start = session(build, "startup", music)
    m = re.search(r"first logo byte ms:\s+median ([0-9.]+)\s+min ([0-9.]+)\s+max ([0-9.]+)", start)
    logo = "%s ms (%s, %s)" % m.groups()
    m = re.search(r"first output byte ms: median ([0-9.]+)", start)
    first = "%s ms" % m.group(1)
    idle = session(build, "idle", music)
    m = re.search(r"= ([0-9.]+) % of one core", idle)
    cpu = "%s %% of a core" % m.group(1)
    mem = session(build, "memory", music)
    m = re.search(r"VmHWM in the main menu (\d+) kB; at the article's end VmHWM (\d+) kB", mem)
    hwm = "%.1f MB (%s kB; %s kB in the menu)" % (int(m.group(2)) / 1024, m.group(2), m.group(1))
    return [latency, logo, first, cpu, hwm]


def part_session(build, reps, music=False):
    cols = [session_column(build, False)] + ([session_column(build, True)] if music else [])
    labels = ["key latency, median / 99th percentile / max",
              "exec to the first byte of the logo, median (min, max)",
              "exec to the first output byte at all, median",
              "CPU idling 60 s in the main menu",
              "VmHWM at the end of the longest article"]
    rows = [[label] + [c[i] for c in cols] for i, label in enumerate(labels)]
    cmd = "\n".join("bench/session/measure.py --vora %s %s%s" % (
        os.path.relpath(os.path.join(build, "vora"), ROOT), what, " [--music]" if music else "")
        for what in ("latency", "startup", "idle", "memory"))
    return stamp(cmd) + "\n" + table(["figure", "--silent"] + (["with music"] if music else []), rows)


def replace_block(text, name, body):
    pat = re.compile(r"(<!-- bench:%s begin[^\n]*-->\n).*?(<!-- bench:%s end -->)" % (name, name), re.S)
    if not pat.search(text):
        raise SystemExit("docs/PERFORMANCE.md has no markers for %s" % name)
    return pat.sub(lambda m: m.group(1) + "\n" + body + "\n" + m.group(2), text)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--only", default=",".join(PARTS))
    ap.add_argument("--repetitions", type=int, default=5)
    ap.add_argument("--music", action="store_true")
    ap.add_argument("--print", action="store_true")
    args = ap.parse_args()
    parts = [p for p in args.only.split(",") if p]
    unknown = set(parts) - set(PARTS)
    if unknown:
        ap.error("unknown parts: %s" % ", ".join(sorted(unknown)))
    build = os.path.abspath(args.build)
    targets = sorted({t for p in parts for t in TARGETS[p]})
    subprocess.run(["cmake", "--build", build, "-j4", "--target"] + targets, check=True,
                   stdout=subprocess.DEVNULL)
    with open(DOC, encoding="utf-8") as f:
        text = f.read()
    for p in parts:
        print("running %s ..." % p, file=sys.stderr)
        if p == "session":
            body = part_session(build, args.repetitions, args.music)
        else:
            body = globals()["part_" + p](build, args.repetitions)
        if args.print:
            print("## %s\n\n%s" % (p, body))
        text = replace_block(text, p, body)
    if not args.print:
        with open(DOC, "w", encoding="utf-8") as f:
            f.write(text)
        print("wrote %s" % os.path.relpath(DOC, ROOT), file=sys.stderr)
    return 0


if __name__ == "__main__":
    sys.exit(main())
