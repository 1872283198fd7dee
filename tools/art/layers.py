"""The source of every screen: a folder of plain-text layers that a person
edits cell by cell.

  art/screens/<name>/screen.txt   "key: value" lines: eol (crlf | lf),
                                  sauce (the title; no record without it),
                                  date (CCYYMMDD), kind (block | plain | raw)
  art/screens/<name>/chars.txt    25 rows of up to 80 characters, the
                                  code-page-437 glyphs as Unicode text;
                                  a missing cell is a blank
  art/screens/<name>/fg.txt       the foreground of each cell, one hex
                                  digit 0-f ("." or a blank: 7)
  art/screens/<name>/bg.txt       the background of each cell, 0-7
                                  ("." or a blank: 0)
  art/screens/<name>/raw.ans      kind raw only: the bytes of the screen
                                  as they stand (pipe codes and all)

A plain screen has chars.txt alone, in printable ASCII.  The three grids
line up column for column in any editor with a fixed-width font, so the
colour of a cell is found straight below its character in the next file.
"""

import os

from .canvas import Canvas, W, H, BLANK, cp

HEX = "0123456789abcdef"


def _grid(path):
    if not os.path.exists(path):
        return []
    with open(path, encoding="utf-8") as f:
        rows = f.read().split("\n")
    if rows and rows[-1] == "":
        rows.pop()
    if len(rows) > H:
        raise ValueError("%s: %d rows, a screen has %d" % (path, len(rows), H))
    for i, r in enumerate(rows):
        if len(r) > W:
            raise ValueError("%s: row %d is %d cells wide" % (path, i + 1, len(r)))
    return rows


def _at(rows, x, y):
    if y < len(rows) and x < len(rows[y]):
        return rows[y][x]
    return " "


def read_meta(folder):
    meta = {"kind": "block", "eol": "crlf"}
    with open(os.path.join(folder, "screen.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            k, v = line.split(":", 1)
            meta[k.strip()] = v.strip()
    return meta


def read_canvas(folder):
    """The canvas the three layers of a block screen describe."""
    chars = _grid(os.path.join(folder, "chars.txt"))
    fgs = _grid(os.path.join(folder, "fg.txt"))
    bgs = _grid(os.path.join(folder, "bg.txt"))
    c = Canvas()
    for y in range(H):
        for x in range(W):
            ch, f, b = _at(chars, x, y), _at(fgs, x, y), _at(bgs, x, y)
            fg = 7 if f in " ." else HEX.index(f.lower())
            bg = 0 if b in " ." else int(b)
            if bg > 7:
                raise ValueError("%s: background %s at %d,%d" % (folder, b, x + 1, y + 1))
            try:
                code = cp(ch)
            except UnicodeEncodeError:
                raise ValueError("%s: %r at %d,%d is not in code page 437" % (folder, ch, x + 1, y + 1))
            c.cells[y][x] = [code, fg, bg]
    return c


def read_plain(folder):
    """The rows of a plain screen, trailing blanks dropped."""
    rows = [r.rstrip() for r in _grid(os.path.join(folder, "chars.txt"))]
    while rows and rows[-1] == "":
        rows.pop()
    for i, r in enumerate(rows):
        bad = [ch for ch in r if not (32 <= ord(ch) < 127)]
        if bad:
            raise ValueError("%s: row %d holds %r, not printable ASCII" % (folder, i + 1, bad[0]))
    return rows


def _glyph(code):
    if code in (0, BLANK):
        return " "
    return bytes([code]).decode("cp437")


def write_canvas(folder, canvas, meta):
    """Write a canvas out as the three layers (and screen.txt)."""
    os.makedirs(folder, exist_ok=True)
    chars, fgs, bgs = [], [], []
    for y in range(H):
        row = canvas.cells[y]
        blank = [ch in (0, BLANK) and bg == 0 for ch, fg, bg in row]
        chars.append("".join(_glyph(ch) for ch, fg, bg in row).rstrip())
        fgs.append("".join("." if blank[x] else HEX[row[x][1]] for x in range(W)).rstrip("."))
        bgs.append("".join("." if blank[x] else str(row[x][2]) for x in range(W)).rstrip("."))
    for name, rows in (("chars.txt", chars), ("fg.txt", fgs), ("bg.txt", bgs)):
        with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
            f.write("\n".join(rows) + "\n")
    write_meta(folder, meta)


def write_plain(folder, rows, meta):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "chars.txt"), "w", encoding="ascii") as f:
        rows = [r.rstrip() for r in rows]
        while rows and rows[-1] == "":
            rows.pop()
        f.write("\n".join(rows) + "\n")
    m = dict(meta)
    m["kind"] = "plain"
    write_meta(folder, m)


def write_meta(folder, meta):
    keys = ["kind", "eol", "sauce", "date"]
    with open(os.path.join(folder, "screen.txt"), "w", encoding="utf-8") as f:
        for k in keys + sorted(set(meta) - set(keys)):
            if meta.get(k):
                f.write("%s: %s\n" % (k, meta[k]))


def canvas_from_screen(scr):
    """A canvas from a played screen (tools/render), for bringing in a
    screen drawn in an ANSI editor."""
    c = Canvas()
    for y in range(H):
        for x in range(W):
            ch, a = scr.cells[y][x]
            c.cells[y][x] = [ch if ch else BLANK, a & 15, (a >> 4) & 7]
    return c
