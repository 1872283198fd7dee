"""An 80 by 25 grid of character cells and the drawing primitives the
screen sources use.

Coordinates are 1-based everywhere: column 1..80, row 1..25.  The
"pixel" helpers address the screen as 80 by 50 square pixels, each cell
holding two of them (upper half, lower half), pixel rows 1..50.

A cell is [char, fg, bg]: char is a code-page-437 byte, fg 0..15, bg 0..7.
"""

W, H = 80, 25

FULL, UPPER, LOWER, LEFT, RIGHT = 219, 223, 220, 221, 222
LIGHT, MEDIUM, DARK = 176, 177, 178
BLANK = 32

# The dark form of every colour (used when two bright colours would have to
# share one cell, since the background cannot be bright).
DARKER = {8: 0, 9: 1, 10: 2, 11: 3, 12: 4, 13: 5, 14: 6, 15: 7}


def cp(ch):
    """Code-page-437 byte of a one-character text (or a byte value)."""
    if isinstance(ch, int):
        return ch
    return ch.encode("cp437")[0]


class Canvas:
    def __init__(self):
        self.cells = [[[BLANK, 7, 0] for _ in range(W)] for _ in range(H)]

    # ----------------------------------------------------------- cells
    def inside(self, x, y):
        return 1 <= x <= W and 1 <= y <= H

    def get(self, x, y):
        return self.cells[y - 1][x - 1]

    def put(self, x, y, ch, fg=7, bg=0):
        if not self.inside(x, y):
            return
        if not 0 <= bg <= 7:
            raise ValueError("background %d at %d,%d cannot be shown" % (bg, x, y))
        self.cells[y - 1][x - 1] = [cp(ch), fg, bg]

    def clear(self, x, y):
        self.put(x, y, BLANK, 7, 0)

    def text(self, x, y, s, fg=7, bg=0, transparent_blanks=False):
        """Write a text (a Python string of CP437-mappable characters)."""
        for i, ch in enumerate(s):
            if transparent_blanks and ch == " ":
                continue
            self.put(x + i, y, ch, fg, bg)

    def ctext(self, y, s, fg=7, bg=0, x1=1, x2=W):
        """A text centred between columns x1 and x2."""
        x = x1 + (x2 - x1 + 1 - len(s)) // 2
        self.text(x, y, s, fg, bg)
        return x

    def fill(self, x1, y1, x2, y2, ch=BLANK, fg=7, bg=0):
        for y in range(y1, y2 + 1):
            for x in range(x1, x2 + 1):
                self.put(x, y, ch, fg, bg)

    def blank(self, x1, y1, x2, y2):
        self.fill(x1, y1, x2, y2, BLANK, 7, 0)

    def is_blank(self, x, y):
        ch, fg, bg = self.get(x, y)
        return ch in (0, BLANK) and bg == 0

    # ---------------------------------------------------------- pixels
    def halves(self, x, y):
        """The colours of the upper and lower half of a cell (None for a
        cell that is not made of half blocks or blanks)."""
        ch, fg, bg = self.get(x, y)
        if ch in (BLANK, 0):
            return bg, bg
        if ch == FULL:
            return fg, fg
        if ch == UPPER:
            return fg, bg
        if ch == LOWER:
            return bg, fg
        if ch in (LIGHT,):
            return bg, bg
        if ch in (DARK,):
            return fg, fg
        return None

    def set_halves(self, x, y, top, bot, prefer=None):
        """Make a cell show colour top in its upper half and bot in its
        lower half.  Two different bright colours cannot share a cell: the
        one that is not `prefer` ('top' or 'bot') is darkened."""
        if top == bot:
            if top == 0:
                self.put(x, y, BLANK, 7, 0)
            else:
                self.put(x, y, FULL, top, 0)
            return
        if top > 7 and bot > 7:
            if prefer == "top":
                bot = DARKER[bot]
            else:
                top = DARKER[top]
        if bot <= 7 and (top > 7 or bot == 0 or top > bot):
            self.put(x, y, UPPER, top, bot)
        else:
            self.put(x, y, LOWER, bot, top)

    def px(self, x, py, colour):
        """Set one square pixel (pixel row py, 1..50)."""
        y = (py + 1) // 2
        if not self.inside(x, y):
            return
        h = self.halves(x, y)
        if h is None:
            h = (0, 0)
        top, bot = h
        if py % 2 == 1:
            self.set_halves(x, y, colour, bot, prefer="top")
        else:
            self.set_halves(x, y, top, colour, prefer="bot")

    # ----------------------------------------------------------- stamps
    def stamp(self, x, y, chars, colours=None, bgs=None, default_fg=7):
        """Copy a hand-drawn block: `chars` is a multi-line text of CP437
        characters; `colours` the same shape with one hex digit per cell
        (foreground, 0-f) and `bgs` with one digit 0-7 per cell
        (background).  A blank character whose colour is ' ' (or missing)
        is transparent: the cell below is kept.  '.' in the colour grid
        also means transparent."""
        rows = _lines(chars)
        crow = _lines(colours) if colours is not None else []
        brow = _lines(bgs) if bgs is not None else []
        for j, line in enumerate(rows):
            for i, ch in enumerate(line):
                c = _at(crow, j, i)
                b = _at(brow, j, i)
                if c in (" ", ".") and (ch == " " or colours is not None):
                    if not (b not in (" ", ".") and ch == " "):
                        continue
                fg = int(c, 16) if c not in (" ", ".") else default_fg
                bg = int(b) if b not in (" ", ".") else 0
                self.put(x + i, y + j, ch, fg, bg)

    def pixels(self, x, py, art, palette):
        """Stamp pixel art: one character per square pixel; `palette`
        maps characters to colours; characters not in it are transparent."""
        for j, line in enumerate(_lines(art)):
            for i, ch in enumerate(line):
                if ch in palette:
                    self.px(x + i, py + j, palette[ch])

    def sign(self, x, y, s="umbra", fg=8):
        self.text(x, y, s, fg)


def _lines(block):
    if block is None:
        return []
    lines = block.split("\n")
    # drop a first empty line and a last empty one (triple-quoted blocks)
    if lines and lines[0] == "":
        lines = lines[1:]
    if lines and lines[-1].strip() == "":
        lines = lines[:-1]
    return lines


def _at(rows, j, i):
    if j < len(rows) and i < len(rows[j]):
        return rows[j][i]
    return " "
