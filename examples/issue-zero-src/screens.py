#!/usr/bin/env python3
"""Draws the screens of issue zero, cell by cell, into ../issue-zero/screens/.

Each screen is drawn once on an 80 by 25 canvas of code-page-437 cells; its
block-graphics form is that canvas as ANSI (with a SAUCE record), its
plain-ASCII form the same canvas with every glyph turned into the ASCII
character that looks most like it and no colour at all.

    python3 examples/issue-zero-src/screens.py

Standard library only (and the repository's tools/art); the same script always
writes the same bytes.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools"))

from art.canvas import Canvas  # noqa: E402
from art import encode as enc  # noqa: E402

OUT = os.path.join(os.path.dirname(HERE), "issue-zero", "screens")
DATE = "20270103"

# The ASCII look-alike of the glyphs these screens use.
ASCII = {
    "█": "#", "▓": "#", "▒": "%", "░": ":", "▀": "\"", "▄": "_", "▌": "|", "▐": "|",
    "─": "-", "│": "|", "┌": "+", "┐": "+", "└": "+", "┘": "+", "═": "=", "║": "|",
    "╔": "+", "╗": "+", "╚": "+", "╝": "+", "·": ".", "■": "o", "»": ">", "◄": "<",
    "∙": ".", "╒": "+", "╕": "+", "╘": "+", "╛": "+",
}

# ZERO, hand drawn: four rows of half blocks, each letter six or seven cells wide.
LETTERS = [
    "██████ ██████ █████▄ ▄████▄",
    "   ▄█▀ ██▄▄▄  ██  ██ ██  ██",
    " ▄█▀   ██▀▀▀  █████▀ ██  ██",
    "██████ ██████ ██  ▀█▄▀████▀",
]
# The lettering's colours by row: bright at the top, darker below.
LETTER_FG = [15, 11, 11, 3]

# A floppy disk, the emblem.
FLOPPY = [
    "▄▄▄▄▄▄▄▄▄▄▄",
    "█ ▐█████▌ █",
    "█ ▐██▀▀█▌ █",
    "█ ▐██▄▄█▌ █",
    "█▄▄▄▄▄▄▄▄▄█",
    "█ ┌─────┐ █",
    "█ │ #0  │ █",
    "█▄└─────┘▄█",
]
FLOPPY_FG = [
    "88888888888",
    "8 7777777 8",
    "8 7778877 8",
    "8 7778877 8",
    "88888888888",
    "8 fffffff 8",
    "8 fbbbbbf 8",
    "88fffffff88",
]


def lettering(c, x, y):
    """ZERO, and its dim reflection in the row below."""
    for i, ch in enumerate(LETTERS[-1]):
        if ch in "█▀":
            c.put(x + i, y + len(LETTERS), "▀", 1, 0)
    for j, row in enumerate(LETTERS):
        for i, ch in enumerate(row):
            if ch != " ":
                c.put(x + i, y + j, ch, LETTER_FG[j], 0)


def floppy(c, x, y):
    for j, row in enumerate(FLOPPY):
        colours = FLOPPY_FG[j]
        for i, ch in enumerate(row):
            if ch == " ":
                c.clear(x + i, y + j)
                continue
            fg = colours[i] if i < len(colours) and colours[i] != " " else "7"
            c.put(x + i, y + j, ch, int(fg, 16), 0)


def stars(c, rows, seed):
    """A sparse field of stars: the same places every time (a small LCG)."""
    state = seed
    for y in rows:
        for _ in range(2):
            state = (state * 1103515245 + 12345) & 0x7FFFFFFF
            x = 1 + state % 79
            if c.is_blank(x, y):
                glyph = "·" if state % 3 else "∙"
                c.put(x, y, glyph, 8 if state % 5 else 7, 0)


def frame(c, x1, y1, x2, y2, fg=3, title=None, title_fg=11):
    c.put(x1, y1, "╒", fg)
    c.put(x2, y1, "╕", fg)
    c.put(x1, y2, "╘", fg)
    c.put(x2, y2, "╛", fg)
    for x in range(x1 + 1, x2):
        c.put(x, y1, "═", fg)
        c.put(x, y2, "═", fg)
    for y in range(y1 + 1, y2):
        c.put(x1, y, "│", fg)
        c.put(x2, y, "│", fg)
    if title:
        c.text(x1 + 2, y1, " " + title + " ", title_fg)


def fade_bar(c, y, x1, x2, fg=1):
    """A bar that fades in from the left and out to the right."""
    ramp = "░▒▓"
    for i, ch in enumerate(ramp):
        c.put(x1 + i, y, ch, fg)
        c.put(x2 - i, y, ch, fg)
    for x in range(x1 + 3, x2 - 2):
        c.put(x, y, "█", fg)


def band(c, word, sub):
    """The top band of a page or catalogue: a word in a bar, a line under it."""
    fade_bar(c, 1, 1, 79, 1)
    c.ctext(1, " " + word + " ", 15, 1)
    c.text(3, 2, "vora", 11)
    c.text(8, 2, "#0", 3)
    c.text(79 - len(sub), 2, sub, 7)
    for x in range(1, 80):
        c.put(x, 3, "─", 8)
    c.text(3, 3, "■", 11)


def footer(c, left, right):
    for x in range(1, 80):
        c.put(x, 24, "─", 8)
    c.text(3, 25, left, 8)
    c.text(79 - len(right), 25, right, 8)


# ------------------------------------------------------------------ screens

def logo():
    c = Canvas()
    stars(c, range(1, 25), 7)
    frame(c, 18, 4, 77, 18, 1)
    c.blank(19, 5, 76, 17)
    lettering(c, 34, 8)
    c.ctext(6, "v o r a   i s s u e", 3, 0, 18, 77)
    c.ctext(14, "the workshop issue: how a magazine is made", 7, 0, 18, 77)
    c.ctext(16, "screens, texts and tracks from one file", 8, 0, 18, 77)
    floppy(c, 4, 8)
    for x in range(1, 80):
        c.put(x, 22, "─", 1)
    c.blank(1, 24, 80, 24)
    return c


def menu():
    c = Canvas()
    stars(c, range(1, 25), 11)
    c.blank(3, 1, 40, 7)
    lettering(c, 4, 2)
    c.text(34, 3, "issue", 3)
    c.text(34, 4, "zero", 11)
    frame(c, 6, 10, 31, 18, 3, "contents")
    c.blank(7, 11, 30, 17)
    c.text(8, 19, "enter opens  esc redraws", 8)
    floppy(c, 52, 11)
    c.text(46, 20, "made with the engine of vora", 7)
    c.text(46, 21, "one issue.toml, no c++", 8)
    footer(c, "h help   t tracks   a ascii   x exit", "issue zero")
    return c


def page_header(word, sub):
    """Header of a page: band on rows 1-3, the viewer's rows 5 to 22 kept free."""
    c = Canvas()
    band(c, word, sub)
    c.put(1, 4, "▀", 1)
    c.put(79, 4, "▀", 1)
    footer(c, "up down pgup pgdn  enter next page  f1 help  ctrl+s save", "esc back")
    return c


def article_header():
    """Header of every article: title, author and category fields on rows 2 to 4."""
    c = Canvas()
    fade_bar(c, 1, 1, 79, 1)
    c.ctext(1, " read ", 15, 1)
    labels = [("title", 2), ("by", 3), ("filed", 4)]
    for text, y in labels:
        c.text(3, y, "»", 11)
        c.text(5, y, text.ljust(6), 3)
        c.text(11, y, ":", 8)
        c.put(13, y, "!", 15 if y == 2 else 7)
    c.text(66, 3, "vora #0", 11)
    c.text(66, 4, "issue zero", 8)
    for x in range(1, 80):
        c.put(x, 5, "─", 8)
    c.text(3, 5, "■", 11)
    footer(c, "up down pgup pgdn  enter next page  f1 help  ctrl+s save", "esc back")
    return c


def catalogue(word, sub, x, y, width, rows, arrows_y):
    c = Canvas()
    stars(c, range(4, 24), len(word) * 13)
    band(c, word, sub)
    frame(c, x - 2, y - 1, x + width + 1, y + rows, 3, word)
    c.blank(x - 1, y, x + width, y + rows - 1)
    c.blank(x - 1, arrows_y, x + width, arrows_y)
    footer(c, "enter reads  esc back  type to search", "issue zero")
    return c


def help_screen():
    c = Canvas()
    band(c, "keys", "what every key does")
    frame(c, 4, 5, 76, 22, 3, "in any menu")
    rows = [
        ("up down home end", "move the light bar"),
        ("pgup pgdn", "a page of rows at a time"),
        ("enter left right", "open the row"),
        ("letters", "search; ctrl+a next match, ctrl+y clears"),
        ("esc", "back (the main menu draws itself again)"),
        ("t or m", "the tracks menu"),
        ("p", "music off, and on again from the start"),
        ("a", "block graphics or plain ascii screens"),
        ("+ and -", "draw screens faster or slower"),
        ("x", "leave the magazine"),
    ]
    for i, (keys, what) in enumerate(rows):
        c.text(7, 7 + i, keys, 11)
        c.text(27, 7 + i, what, 7)
    c.text(7, 18, "in the viewer", 3)
    c.text(7, 19, "f1", 11)
    c.text(27, 19, "the viewer's own keys", 7)
    c.text(7, 20, "ctrl+s", 11)
    c.text(27, 20, "save the text as plain text", 7)
    footer(c, "press a key", "issue zero")
    return c


def ascii_bytes(c):
    lines = []
    for y in range(1, 26):
        row = ""
        for x in range(1, 81):
            ch, fg, bg = c.get(x, y)
            glyph = bytes([ch]).decode("cp437")
            row += ASCII.get(glyph, glyph if 32 <= ch < 127 else " ")
        lines.append(row.rstrip())
    while lines and not lines[-1]:
        lines.pop()
    # The last row ends without a line end, and no row fills all 80 columns.
    return ("\r\n".join(line[:79] for line in lines)).encode("ascii") + b"\x1a"


def write(name, canvas, title, ascii=True):
    body = enc.encode(canvas)
    data = body + b"\x1a" + enc.sauce(title, len(body), DATE, author="vora", group="vora")
    with open(os.path.join(OUT, name + ".ans"), "wb") as f:
        f.write(data)
    if ascii:
        with open(os.path.join(OUT, name + "_asc.ans"), "wb") as f:
            f.write(ascii_bytes(canvas))


def main():
    os.makedirs(OUT, exist_ok=True)
    write("logo", logo(), "issue zero")
    write("menu", menu(), "issue zero: contents")
    write("help", help_screen(), "issue zero: keys", ascii=False)
    write("editorial_hdr", page_header("editorial", "a word before"), "issue zero: editorial")
    write("about_hdr", page_header("about", "who and how"), "issue zero: about")
    write("read_hdr", article_header(), "issue zero: article header")
    write("courses", catalogue("courses", "twelve short lessons", 20, 8, 40, 10, 19),
          "issue zero: courses")
    write("features", catalogue("features", "three longer reads", 20, 11, 40, 4, 16),
          "issue zero: features")
    return 0


if __name__ == "__main__":
    sys.exit(main())
