"""Help screen: every key of the magazine, readable first.  Keys are drawn
as small blue key caps, what they do in grey beside them."""

from art.canvas import Canvas
from art.letters import word
from art.frames import hrule
from _styles import ICE6

META = {"eol": "crlf", "sauce": "vora - help", "date": "20240605"}

CAP_FG, CAP_BG, SEP = 15, 1, 8


def caps(c, x, y, keys):
    """Key caps side by side; returns the column after the last."""
    for k in keys:
        if k in ("/", "or"):
            c.text(x, y, k, SEP)
            x += len(k) + 1
            continue
        c.text(x, y, " " + k + " ", CAP_FG, CAP_BG)
        x += len(k) + 3
    return x


def entry(c, x, y, keys, what, desc_x):
    caps(c, x, y, keys)
    c.text(desc_x, y, what, 7)


def header(c, x1, x2, y, title):
    c.text(x1, y, "▐", 11)
    c.text(x1 + 1, y, " " + title + " ", 0, 3)
    hrule(c, x1 + len(title) + 3, x2, y, "─", [9, 1, 1, 8], symmetric=False)


def build():
    c = Canvas()
    word(c, "help", "mid", 3, 1, ICE6)
    c.text(3, 8, "vora", 11)
    c.text(8, 8, "· every key", 8)

    # hot keys, top right
    header(c, 35, 79, 1, "in every menu")
    entry(c, 36, 2, ["T", "or", "M"], "tracks menu", 46)
    entry(c, 36, 3, ["P"], "music off / on", 46)
    entry(c, 36, 4, ["H"], "this help", 46)
    entry(c, 36, 5, ["A"], "block / plain-ascii screens", 46)
    entry(c, 36, 6, ["X"], "exit", 46)
    entry(c, 62, 2, ["+"], "faster drawing", 66)
    entry(c, 62, 3, ["-"], "slower drawing", 66)

    # menus, left
    header(c, 2, 39, 10, "menus")
    L = 24
    entry(c, 3, 11, ["Up", "Down", "Home", "End"], "move", L + 4)
    entry(c, 3, 12, ["PgUp", "PgDn"], "page", L + 4)
    entry(c, 3, 13, ["Enter", "or", "Left", "Right"], "open", L + 4)
    c.text(3, 14, "type letters", 15)
    c.text(L + 4, 14, "search", 7)
    entry(c, 3, 15, ["Ctrl+A"], "next match", L + 4)
    entry(c, 3, 16, ["Backspace"], "one letter back", L + 4)
    entry(c, 3, 17, ["Ctrl+Y"], "clear the search", L + 4)
    entry(c, 3, 18, ["ESC"], "back, redraws the", L + 4)
    c.text(L + 4, 19, "main menu", 7)

    # viewer, right
    header(c, 42, 79, 10, "in the viewer")
    R = 66
    entry(c, 43, 11, ["Up", "/", "Down"], "a line", R)
    entry(c, 43, 12, ["PgUp", "PgDn", "or", "Left", "Right"], "a page", R + 5)
    entry(c, 43, 13, ["Home", "/", "End"], "first / last", R)
    entry(c, 43, 14, ["Enter", "N", "P"], "next page", R)
    c.text(45, 15, "Enter or N at the end leaves", 8)
    entry(c, 43, 16, ["F1"], "help", R)
    entry(c, 43, 17, ["Ctrl+S"], "save as plain text", 54)
    entry(c, 43, 18, ["ESC"], "back", R)

    # while a screen draws
    header(c, 2, 79, 21, "while a screen draws")
    x = 3
    for keys, what in ((["ESC"], "stop"), (["*"], "normal pace"), (["+"], "faster"),
                       (["-"], "slower"), (["/"], "pace from the command line")):
        x = caps(c, x, 22, keys)
        c.text(x, 22, what, 7)
        x += len(what) + 3

    hrule(c, 2, 30, 24, "─", [8, 1, 9], symmetric=False)
    c.ctext(24, " press any key ", 15)
    hrule(c, 50, 79, 24, "─", [9, 1, 8], symmetric=False)
    c.text(75, 25, "u!", 8)
    return c
