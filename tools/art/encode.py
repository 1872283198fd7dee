"""Turn a Canvas into the bytes of a screen file.

The output draws the screen top to bottom, row by row, for a terminal that
starts cleared at column 1, row 1 in attribute 7:

* colours with SGR 0, 1, 30-37 and 40-47 only (no blink, no 256 colours);
* runs of black blanks inside a row become a cursor-forward (CSI n C),
  trailing blanks are not written at all;
* a row that ends before column 80 ends with the chosen line end (CR LF
  or LF alone); a row written up to column 80 wraps by itself and gets no
  line end; after a full row 24 the cursor is placed on row 25 with CSI H,
  since terminals differ there;
* the last cell of row 25 is never written and the file never ends with a
  line end, so the screen never scrolls.
"""

from .canvas import W, H, BLANK, FULL

ESC = "\x1b"
# PC colour (0-7) -> ANSI colour index
PC_TO_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]


class Attr:
    def __init__(self):
        self.fg, self.bg = 7, 0

    def seq(self, fg, bg):
        """SGR text that takes the attribute from (self.fg, self.bg) to
        (fg, bg); fg or bg None means "any"."""
        cur_fg, cur_bg = self.fg, self.bg
        want_fg = cur_fg if fg is None else fg
        want_bg = cur_bg if bg is None else bg
        if (want_fg, want_bg) == (cur_fg, cur_bg):
            return ""
        parts = []
        need_reset = (cur_fg > 7 and want_fg <= 7)
        if need_reset:
            parts.append("0")
            cur_fg, cur_bg = 7, 0
        if want_fg > 7 and cur_fg <= 7:
            parts.append("1")
        if (want_fg & 7) != (cur_fg & 7):
            parts.append("3%d" % PC_TO_ANSI[want_fg & 7])
        if want_bg != cur_bg:
            parts.append("4%d" % PC_TO_ANSI[want_bg])
        self.fg, self.bg = want_fg, want_bg
        return ESC + "[" + ";".join(parts) + "m"


def cell_is_blank(cell):
    ch, fg, bg = cell
    return ch in (0, BLANK) and bg == 0


def encode(canvas, eol="\r\n", skip=4):
    """Bytes of the screen (without end-of-file mark)."""
    if not cell_is_blank(canvas.get(W, H)):
        raise ValueError("the last cell of row 25 must stay blank")
    out = []
    attr = Attr()
    # last row that holds anything
    last_row = 0
    for y in range(1, H + 1):
        if any(not cell_is_blank(canvas.get(x, y)) for x in range(1, W + 1)):
            last_row = y
    for y in range(1, last_row + 1):
        row = [canvas.get(x, y) for x in range(1, W + 1)]
        end = W
        while end > 0 and cell_is_blank(row[end - 1]):
            end -= 1
        x = 0
        line = []
        while x < end:
            cell = row[x]
            if cell_is_blank(cell):
                run = 0
                while x + run < end and cell_is_blank(row[x + run]):
                    run += 1
                if run >= skip:
                    line.append(ESC + "[%dC" % run)
                    x += run
                    continue
                for _ in range(run):
                    line.append(attr.seq(None, 0) + " ")
                x += run
                continue
            ch, fg, bg = cell
            if ch == BLANK:
                line.append(attr.seq(None, bg) + " ")
            elif ch == FULL:
                # a full block shows only its foreground
                line.append(attr.seq(fg, None if attr.bg == 0 else attr.bg) + bytes([ch]).decode("latin-1"))
            else:
                line.append(attr.seq(fg, bg) + bytes([ch]).decode("latin-1"))
            x += 1
        out.append("".join(line))
        if end == W:
            if y == 24:
                out.append(ESC + "[25;1H")
            # other full rows wrap by themselves
        elif y != last_row:
            out.append(eol)
    if attr.fg != 7 or attr.bg != 0:
        out.append(ESC + "[0m")
    return "".join(out).encode("latin-1")


def sauce(title, data_size, date, author="umbra", group="Soft Static"):
    """A 128-byte SAUCE record for an 80 by 25 ANSI screen."""
    def field(s, n):
        b = s.encode("cp437")[:n]
        return b + b" " * (n - len(b))
    rec = b"SAUCE00"
    rec += field(title, 35)
    rec += field(author, 20)
    rec += field(group, 20)
    rec += date.encode("ascii")            # CCYYMMDD
    rec += data_size.to_bytes(4, "little")
    rec += bytes([1, 1])                   # character data, ANSi
    rec += (80).to_bytes(2, "little")      # width
    rec += (25).to_bytes(2, "little")      # lines
    rec += (0).to_bytes(2, "little")
    rec += (0).to_bytes(2, "little")
    rec += bytes([0])                      # no comments
    rec += bytes([0])                      # flags: no iCE colours
    font = b"IBM VGA"
    rec += font + b"\0" * (22 - len(font))
    assert len(rec) == 128, len(rec)
    return rec
