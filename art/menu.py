"""Main menu background: VO over RA in the ice lettering down the left,
the menu panel on the right.  The program writes the five menu rows at
columns 53-69, rows 10-14 (rows 15 and 16 blank): that area stays empty
and the panel frames it."""

from art.canvas import Canvas
from art.letters import word, mask_at, icicles
from art.frames import panel, hrule
from _styles import ICE, CAP

META = {"eol": "lf"}


def build():
    c = Canvas()
    # the lettering, two letters a row
    for (a, b), py in (("VO", 1), ("RA", 27)):
        x = 3
        for ch in (a, b):
            m, w, h = mask_at("big", ch, x, py)
            word(c, ch, "big", x, py, ICE, cap=CAP)
            if py == 1:
                icicles(c, m, 0, 0, [0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 0, 0, 2, 0])
            x += w + 2
    # the panel
    side = [15, 11, 11, 9, 9, 1, 1, 1]
    panel(c, 49, 7, 73, 18, side, top=[9, 11, 15, 11, 9], bottom=[1, 9, 1])
    c.text(53, 7, " m a i n   m e n u ", 15)
    c.put(52, 7, "▐", 11, 0)
    c.put(71, 7, "▌", 11, 0)
    for y in range(10, 15):
        c.put(51, y, "·", 9, 0)
        c.put(71, y, "·", 1, 0)
    # what else the keys do
    c.text(51, 20, "h", 15); c.text(53, 20, "help", 8)
    c.text(60, 20, "t", 15); c.text(62, 20, "tracks", 8)
    c.text(51, 21, "a", 15); c.text(53, 21, "plain ascii screens", 8)
    c.text(51, 22, "p", 15); c.text(53, 22, "music off / on", 8)
    hrule(c, 44, 78, 4, "─", [8, 1, 9, 11])
    c.ctext(3, "the terminal scene e-magazine", 11, x1=44, x2=78)
    c.ctext(5, "lantern.example:2323", 9, x1=44, x2=78)
    c.text(74, 24, "umbra", 8)
    return c
