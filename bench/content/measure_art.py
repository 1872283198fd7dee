#!/usr/bin/env python3
"""Figures a reader of scene art looks at, for every block screen in
content/ and for any reference pieces given on the command line:

  pairs   distinct foreground/background pairs on the shade cells (176-178)
  shades  how many shade cells there are
  ink     the share of the canvas that is not black (a cell counts when its
          background is not black, or it holds a visible glyph in a colour
          other than black)
  rows    the height of the canvas measured (the SAUCE height, else the
          last row drawn)

and for the plain forms how many cells are shaded with a density ramp
(@ # 8 %) against how many are drawn strokes (_ / \ |).

    python3 bench/content/measure_art.py [--content DIR] [REFERENCE.ans ...]

With no reference named, the scene pieces Debian's ansilove package keeps
among its documentation are measured, where they are installed.

The reader is self-contained: ANSI.SYS-style sequences (CUP, CUU/CUD/CUF/
CUB, SGR 0/1/5/7/30-37/40-47, s/u, J), CR, LF, wrap at column 80, the play
ending at Ctrl-Z, so it measures the pieces of other hands too.
"""

import argparse
import glob
import os
import re
import sys

SHADES = (176, 177, 178)
BLANKS = (0, 32, 255)


def sauce_rows(data):
    if len(data) >= 128 and data[-128:-121] == b"SAUCE00":
        rows = int.from_bytes(data[-128 + 98:-128 + 100], "little")
        return rows or None
    return None


def play(data):
    """Cells drawn by the file: {(x, y): (char, fg, bg)}, 0-based."""
    end = data.find(b"\x1a")
    body = data if end < 0 else data[:end]
    cells = {}
    x = y = 0
    fg, bg, bold, rev = 7, 0, False, False
    saved = (0, 0)
    i = 0
    csi = re.compile(rb"\x1b\[([0-9;?]*)([A-Za-z])")
    while i < len(body):
        b = body[i]
        if b == 27:
            m = csi.match(body, i)
            if not m:
                i += 1
                continue
            args = [int(p) if p.isdigit() else 0 for p in m.group(1).replace(b"?", b"").split(b";")]
            n = args[0] if args and args[0] else 1
            f = m.group(2)
            if f == b"m":
                for p in args or [0]:
                    if p == 0:
                        fg, bg, bold, rev = 7, 0, False, False
                    elif p == 1:
                        bold = True
                    elif p == 7:
                        rev = True
                    elif 30 <= p <= 37:
                        fg = p - 30
                    elif 40 <= p <= 47:
                        bg = p - 40
            elif f in (b"H", b"f"):
                y = (args[0] if args and args[0] else 1) - 1
                x = (args[1] if len(args) > 1 and args[1] else 1) - 1
            elif f == b"A":
                y = max(0, y - n)
            elif f == b"B":
                y += n
            elif f == b"C":
                x = min(79, x + n)
            elif f == b"D":
                x = max(0, x - n)
            elif f == b"s":
                saved = (x, y)
            elif f == b"u":
                x, y = saved
            elif f == b"J" and args and args[0] == 2:
                cells.clear()
                x = y = 0
            i = m.end()
            continue
        i += 1
        if b == 13:
            x = 0
        elif b == 10:
            y += 1
            x = 0
        elif b == 9:
            x = min(79, (x // 8 + 1) * 8)
        else:
            if x >= 80:
                x = 0
                y += 1
            f_, b_ = (bg, fg) if rev else (fg, bg)
            cells[(x, y)] = (b, f_ + (8 if bold else 0), b_)
            x += 1
    return cells


def measure(data, rows=None):
    cells = play(data)
    rows = rows or sauce_rows(data) or (max(y for _, y in cells) + 1 if cells else 1)
    pairs = set()
    shades = ink = 0
    for (x, y), (ch, fg, bg) in cells.items():
        if y >= rows:
            continue
        if ch in SHADES:
            shades += 1
            pairs.add((fg, bg))
        if bg != 0 or (ch not in BLANKS and fg != 0):
            ink += 1
    return {"pairs": len(pairs), "shades": shades, "ink": 100.0 * ink / (80 * rows), "rows": rows}


def line(name, f):
    return "%-24s %5d %6d %6.1f%% %5d" % (name, f["pairs"], f["shades"], f["ink"], f["rows"])


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--content", default=os.path.join(os.path.dirname(__file__), "..", "..", "content"))
    ap.add_argument("references", nargs="*")
    a = ap.parse_args()
    refs = a.references or sorted(glob.glob("/usr/share/doc/ansilove/examples/*/*.ans"))
    print("%-24s %5s %6s %7s %5s" % ("screen", "pairs", "shades", "ink", "rows"))
    for path in sorted(glob.glob(os.path.join(a.content, "*.ans"))):
        name = os.path.basename(path)[:-4]
        if name.endswith("_asc") or name == "dummy":
            continue
        with open(path, "rb") as f:
            print(line(name, measure(f.read(), 25)))
    print()
    print("%-24s %6s %7s" % ("plain form", "ramp", "strokes"))
    for path in sorted(glob.glob(os.path.join(a.content, "*_asc.ans"))):
        with open(path, "rb") as f:
            body = f.read().split(b"\x1a")[0]
        print("%-24s %6d %7d" % (os.path.basename(path)[:-4], sum(body.count(c) for c in b"@#8%"),
                                 sum(body.count(c) for c in b"_/\\|")))
    if refs:
        print()
        print("references")
        for path in refs:
            with open(path, "rb") as f:
                print(line(os.path.basename(path)[:-4], measure(f.read())))
    return 0


if __name__ == "__main__":
    sys.exit(main())
