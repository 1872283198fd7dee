"""Play a screen file onto an 80 by 25 model the way the magazine's player
and screen interpreter do, and report what the screen shows afterwards.

Rules followed (the magazine's own):
* the play ends at the first Ctrl-Z (26) or at the end of the file;
* "|" and two digits 00..23 is a pipe colour code (00-07 dark foreground,
  background kept; 08-15 bright foreground; 16-23 background);
* ESC [ ... with the finals A B C D E G H f J K m n s u h; SGR 0 1 5 7
  30-37 40-47; other finals are dropped;
* LF gets a CR in front unless the byte before was a CR; TAB moves eight
  columns right (clamped at 80); FF and CSI J clear the screen;
* a character written in column 80 wraps to column 1 of the next row; on
  row 24 the cursor waits in a pending-wrap column instead; writing the
  last cell of row 25, or a line feed on row 25, scrolls the screen.
"""

W, H = 80, 25
ANSI_TO_PC = [0, 4, 2, 6, 1, 5, 3, 7]


class Screen:
    def __init__(self):
        self.cells = [[(0, 7) for _ in range(W)] for _ in range(H)]
        self.x, self.y = 0, 0          # 0-based; x may be 80 (pending wrap)
        self.attr = 7
        self.scrolls = 0
        self.events = []               # problems noticed while playing

    def clear(self):
        self.cells = [[(0, 0) for _ in range(W)] for _ in range(H)]
        self.x = self.y = 0

    def scroll(self):
        self.scrolls += 1
        self.cells = self.cells[1:] + [[(32, self.attr) for _ in range(W)]]

    def write_char(self, ch):
        if ch == 13:
            self.x = 0
            return
        if ch == 10:
            if self.y == H - 1:
                self.scroll()
                self.events.append("line feed on row 25")
            else:
                self.y += 1
            return
        if ch == 8:
            if self.x > 0:
                self.x -= 1
            return
        if self.x >= W:                # pending wrap (row 24 only)
            self.events.append("character written in the pending-wrap column of row 24")
            self.x = 0
            self.y += 1
            self.cells[self.y][0] = (ch, self.attr)
            return
        self.cells[self.y][self.x] = (ch, self.attr)
        if self.x < W - 1:
            self.x += 1
        elif self.y == H - 2:
            self.x = W                 # pending wrap
        else:
            self.x = 0
            if self.y == H - 1:
                self.scroll()
                self.events.append("last cell of row 25 written")
            else:
                self.y += 1

    def goto(self, col, row):
        self.x = min(max(col, 1), W) - 1
        self.y = min(max(row, 1), H) - 1


class Interpreter:
    def __init__(self, screen):
        self.s = screen
        self.escape = 0
        self.params = ""
        self.saved = (1, 1)
        self.last = 0

    def next_param(self):
        p = self.params
        if p == "":
            return 0
        if p.isdigit():
            self.params = ""
            return int(p)
        i = 0
        while i < len(p) and p[i].isdigit():
            i += 1
        v = int(p[:i]) if i else 0
        self.params = p[i + 1:]
        return v

    def process(self, ch, from_text=False):
        s = self.s
        if self.escape == 0:
            if ch == 0:
                pass
            elif ch == 9:
                s.x = min(s.x + 8, W - 1)
            elif ch == 10 and not from_text:
                if self.last != 13:
                    s.write_char(13)
                s.write_char(10)
            elif ch == 12:
                s.clear()
            elif ch == 27:
                self.escape = 1
            else:
                s.write_char(ch)
        elif self.escape == 1:
            if ch == ord("["):
                self.escape = 2
                self.params = ""
            else:
                self.escape = 0
        else:
            self.dispatch(ch)
        if not from_text:
            self.last = ch

    def dispatch(self, ch):
        s = self.s
        c = chr(ch)
        if c in "0123456789;?":
            self.params += c
            return
        col, row = min(s.x, W - 1) + 1, s.y + 1
        if c == "A":
            n = self.next_param() or 1
            s.goto(col, max(row - n, 1))
        elif c == "B":
            n = (self.next_param() % 256) or 1
            s.goto(col, (row + n) % 256)
        elif c == "C":
            n = self.next_param() or 1
            s.goto(min(col + n, W), row)
        elif c == "D":
            n = self.next_param() or 1
            s.goto(max(col - n, 1), row)
        elif c == "E":
            n = (self.next_param() % 256) or 1
            s.goto(1, (row + n) % 256)
        elif c == "G":
            s.goto(1, row)
        elif c in "Hf":
            r = (self.next_param() % 256) or 1
            k = (self.next_param() % 256) or 1
            s.goto(k, r)
        elif c == "J":
            s.clear()
        elif c == "K":
            for _ in range(W - col):
                s.write_char(32)
        elif c == "m":
            self.sgr()
        elif c == "s":
            self.saved = (col, row)
        elif c == "u":
            s.goto(*self.saved)
        elif c in "nh":
            pass
        else:
            s.events.append("unknown sequence final %r" % c)
        self.escape = 0
        self.params = ""

    def sgr(self):
        s = self.s
        if self.params == "":
            s.attr = 7
            return
        while self.params != "":
            v = self.next_param() % 256
            a = s.attr
            if v == 0:
                a = 7
            elif v == 1:
                a |= 8
            elif v == 5:
                a |= 0x80
                s.events.append("blink used")
            elif v == 7:
                a &= ~8
                a = ((a & 0x70) >> 4) + ((a & 7) << 4) + (a & 0x80)
            elif 30 <= v <= 37:
                a = (a & 0xF8) + ANSI_TO_PC[v - 30]
            elif 40 <= v <= 47:
                a = (a & 0x0F) + (ANSI_TO_PC[v - 40] << 4)
            else:
                s.events.append("SGR %d ignored" % v)
            s.attr = a

    def text(self, t):
        for ch in t.encode("latin-1"):
            self.process(ch, from_text=True)


FG = ["[0;30m", "[0;34m", "[0;32m", "[0;36m", "[0;31m", "[0;35m", "[0;33m", "[0;37m"]
BG = ["[40m", "[44m", "[42m", "[46m", "[41m", "[45m", "[43m", "[47m"]


def pipe_to_sgr(n, attr):
    if n < 8:
        return "\x1b" + FG[n] + "\x1b" + BG[(attr >> 4) & 7]
    if n < 16:
        return "\x1b[1;3%sm" % "04261537"[n - 8]
    return "\x1b" + BG[n - 16]


def play(data, screen=None):
    """Play the bytes of a screen file onto a fresh screen (cleared,
    column 1, row 1, attribute 7) and return it."""
    s = screen or Screen()
    it = Interpreter(s)
    i = 0
    n = len(data)
    while i < n:
        ch = data[i]
        i += 1
        if ch == 26:
            break
        if ch == ord("|"):
            d = data[i:i + 2]
            if len(d) == 2 and d.isdigit() and int(d) <= 23:
                i += 2
                it.text(pipe_to_sgr(int(d), s.attr))
                continue
            if len(d) < 2:
                it.process(ch)
                break
        it.process(ch)
    return s


def grid_text(screen):
    """The screen as 25 lines of Unicode text."""
    out = []
    for row in screen.cells:
        out.append("".join(" " if c in (0, 32) else bytes([c]).decode("cp437") for c, a in row))
    return out


def to_ans(screen):
    """A plain re-encoding of the played screen (every cell written, CSI H
    per row) for rendering a preview with ansilove."""
    out = []
    for y, row in enumerate(screen.cells):
        out.append("\x1b[%d;1H" % (y + 1))
        last = None
        for x, (c, a) in enumerate(row):
            if y == H - 1 and x == W - 1:
                break
            if a != last:
                fg, bg = a & 15, (a >> 4) & 7
                out.append("\x1b[0;%s3%s;4%sm" % ("1;" if fg > 7 else "",
                                                  "04261537"[fg & 7], "04261537"[bg]))
                last = a
            out.append(chr(c if c not in (0,) else 32))
    out.append("\x1b[0m")
    return "".join(out).encode("latin-1")
