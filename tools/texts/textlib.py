"""Small helpers shared by the scripts that build the tutorial texts.

Each tools/texts/<key>.py describes one text with these helpers and writes
content/<key>.txt as code-page-437 bytes with CR LF line ends.  The output
is deterministic: running a script twice gives the same bytes.

Colour words used below are the magazine's pipe codes:
  |07 prose, |14/|15 headings, |11 commands, |10 code, |08 rules and
  shadows, |03 program output.
"""

import os
import re

WIDTH = 79          # visible columns the viewer shows
TEXT = 76           # prose is wrapped narrower, it reads better

CODE_RE = re.compile(r"\|(0[0-9]|1[0-9]|2[0-3])")

# A 4 x 5 pixel block font; two pixel rows make one text row through the
# half blocks, so a letter is three text rows high and four columns wide.
FONT = {
    "A": [".##.", "#..#", "####", "#..#", "#..#"],
    "B": ["###.", "#..#", "###.", "#..#", "###."],
    "C": [".###", "#...", "#...", "#...", ".###"],
    "D": ["###.", "#..#", "#..#", "#..#", "###."],
    "E": ["####", "#...", "###.", "#...", "####"],
    "F": ["####", "#...", "###.", "#...", "#..."],
    "G": [".###", "#...", "#.##", "#..#", ".###"],
    "H": ["#..#", "#..#", "####", "#..#", "#..#"],
    "I": ["###.", ".#..", ".#..", ".#..", "###."],
    "J": ["..##", "...#", "...#", "#..#", ".##."],
    "K": ["#..#", "#.#.", "##..", "#.#.", "#..#"],
    "L": ["#...", "#...", "#...", "#...", "####"],
    "M": ["#..#", "####", "####", "#..#", "#..#"],
    "N": ["#..#", "##.#", "#.##", "#..#", "#..#"],
    "O": [".##.", "#..#", "#..#", "#..#", ".##."],
    "P": ["###.", "#..#", "###.", "#...", "#..."],
    "Q": [".##.", "#..#", "#..#", "#.##", ".###"],
    "R": ["###.", "#..#", "###.", "#.#.", "#..#"],
    "S": [".###", "#...", ".##.", "...#", "###."],
    "T": ["###.", ".#..", ".#..", ".#..", ".#.."],
    "U": ["#..#", "#..#", "#..#", "#..#", ".##."],
    "V": ["#..#", "#..#", "#..#", ".##.", ".##."],
    "W": ["#..#", "#..#", "####", "####", "#..#"],
    "X": ["#..#", "#..#", ".##.", "#..#", "#..#"],
    "Y": ["#.#.", "#.#.", ".#..", ".#..", ".#.."],
    "Z": ["####", "..#.", ".#..", "#...", "####"],
    "0": [".##.", "#.##", "##.#", "#..#", ".##."],
    "1": [".#..", "##..", ".#..", ".#..", "###."],
    "2": ["###.", "...#", ".##.", "#...", "####"],
    "3": ["###.", "...#", ".##.", "...#", "###."],
    "4": ["#..#", "#..#", "####", "...#", "...#"],
    "5": ["####", "#...", "###.", "...#", "###."],
    "6": [".##.", "#...", "###.", "#..#", ".##."],
    "7": ["####", "...#", "..#.", ".#..", ".#.."],
    "8": [".##.", "#..#", ".##.", "#..#", ".##."],
    "9": [".##.", "#..#", ".###", "...#", ".##."],
    "#": [".#.#", "####", ".#.#", "####", "#.#."],
    "&": [".#..", "#.#.", ".#..", "#.#.", ".#.#"],
    "!": [".#..", ".#..", ".#..", "....", ".#.."],
    "'": [".#..", ".#..", "....", "....", "...."],
    "-": ["....", "....", "###.", "....", "...."],
    ".": ["....", "....", "....", "....", ".#.."],
    "/": ["...#", "..#.", ".#..", "#...", "#..."],
    " ": ["..", "..", "..", "..", ".."],
}

HALF = {(False, False): " ", (True, False): "\u2580",
        (False, True): "\u2584", (True, True): "\u2588"}


def visible(s):
    """Visible length of a line as the viewer shows it."""
    return len(CODE_RE.sub("", s))


def banner(word, ramp=(15, 14, 12), shadow=8, indent=2):
    """Block-letter banner: three rows, a colour ramp top to bottom and a
    dark shade under the letters, lit from the top left."""
    glyphs = [FONT[c] for c in word.upper()]
    pix = []
    for r in range(6):
        row = []
        for g in glyphs:
            w = len(g[0])
            if r < 5:
                row.extend(g[r][x] == "#" for x in range(w))
            else:
                row.extend([False] * w)
            row.append(False)
        pix.append(row)
    lines = []
    for t in range(3):
        top, bot = pix[2 * t], pix[2 * t + 1]
        cells = "".join(HALF[(a, b)] for a, b in zip(top, bot))
        lines.append(" " * indent + "|%02d" % ramp[t] + cells.rstrip())
    # shadow row: a shade one step right of the lowest pixels
    last = pix[4]
    sh = "".join("\u2591" if (x > 0 and last[x - 1]) else " "
                 for x in range(len(last) + 1))
    lines.append(" " * indent + "|%02d" % shadow + sh.rstrip())
    return lines


def wrap(text, width=TEXT, indent="", first=None):
    """Wrap prose to width visible columns; pipe codes take no room."""
    words = text.split()
    out, cur = [], first if first is not None else indent
    curlen = visible(cur)
    base = visible(cur)
    for w in words:
        wl = visible(w)
        if curlen > base and curlen + 1 + wl > width:
            out.append(cur.rstrip())
            cur, curlen = indent + w, visible(indent) + wl
            base = visible(indent)
        else:
            if curlen > base:
                cur += " "
                curlen += 1
            cur += w
            curlen += wl
    if cur.strip():
        out.append(cur.rstrip())
    return out


class Text:
    """Collects the lines of one text."""

    def __init__(self, key):
        self.key = key
        self.lines = []

    def add(self, *lines):
        for ln in lines:
            self.lines.append(ln)

    def blank(self, n=1):
        self.lines.extend([""] * n)

    def p(self, text, colour=7):
        """A paragraph of prose."""
        self.lines.extend(wrap("|%02d" % colour + text, TEXT))
        self.blank()

    def bullet(self, text, colour=7, mark="\u25a0"):
        first = "  |08%s|%02d " % (mark, colour)
        self.lines.extend(wrap(text, TEXT, indent="    ", first=first))

    def h(self, title, num=None):
        """Section heading: a number chip, the title, a fading rule."""
        chip = ("|04\u2590|20|15%s|16|04\u258c " % num) if num is not None else ""
        head = " |08\u2584\u2584 " + chip + "|14" + title + " "
        rest = 76 - visible(head)
        self.blank()
        self.add(head + "|06" + "\u2500" * (rest // 2) + "|08" +
                 "\u2500" * (rest - rest // 2))
        self.blank()

    def sub(self, title):
        self.add("|15" + title, "")

    def code(self, block, colour=11, indent=4):
        """Commands or code, verbatim, in their own colour."""
        for ln in block.strip("\n").split("\n"):
            self.add(" " * indent + "|%02d" % colour + ln if ln else "")
        self.blank()

    def out(self, block, indent=4):
        """Real program output, dimmer than commands."""
        self.code(block, colour=3, indent=indent)

    def session(self, block, indent=4):
        """A shell session: lines starting with '$ ' are commands,
        the rest is their output."""
        for ln in block.strip("\n").split("\n"):
            if ln.startswith("$ ") or ln.startswith("# "):
                self.add(" " * indent + "|08" + ln[:2] + "|11" + ln[2:])
            elif ln:
                self.add(" " * indent + "|03" + ln)
            else:
                self.add("")
        self.blank()

    def note(self, label, text, colour=12):
        first = "  |%02d%s|07 " % (colour, label)
        self.lines.extend(wrap(text, TEXT, indent="  ", first=first))
        self.blank()

    def rule(self):
        self.add("|08" + "\u2500" * 76)

    def write(self, root=None):
        if root is None:
            root = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                "..", "..")
        # collapse runs of blank lines and strip trailing blanks
        out = []
        for ln in self.lines:
            if ln == "" and out and out[-1] == "":
                continue
            out.append(ln.rstrip())
        while out and out[-1] == "":
            out.pop()
        for i, ln in enumerate(out, 1):
            if visible(ln) > WIDTH:
                raise SystemExit("%s line %d is %d columns: %r"
                                 % (self.key, i, visible(ln), ln))
            if "\t" in ln:
                raise SystemExit("%s line %d has a TAB" % (self.key, i))
        data = ("\r\n".join(out) + "\r\n").encode("cp437")
        path = os.path.join(root, "content", self.key + ".txt")
        with open(path, "wb") as f:
            f.write(data)
        return path, len(out)


def header(t, word, title, author, ramp=(15, 14, 12), tag=None):
    """The top of every tutorial: banner, title line, author line."""
    rows = banner(word, ramp)
    width = max(visible(r) for r in rows)
    trail = ["|08\u2591|%02d\u2592\u2593\u2588" % ramp[2],
             "|08\u2591\u2592|%02d\u2593\u2588" % ramp[2],
             "|08\u2591\u2592\u2593|%02d\u2588" % ramp[2], ""]
    for i, ln in enumerate(rows):
        pad = width - visible(ln) + 2
        if trail[i] and width + 6 <= WIDTH:
            ln = ln + " " * pad + trail[i]
        t.add(("|07|16" if i == 0 else "") + ln)
    left = "  |08\u2500\u2500|15 " + title + " |08\u2500\u2500 |07by |11" + author
    right = ("|08[|14%s|08]" % tag) if tag else ""
    gap = 77 - visible(left) - visible(right)
    t.add(left + " " * max(1, gap) + right)
    t.add("  |08" + "\u2580" * 74)


def footer(t, sig):
    t.blank()
    t.add("|08" + "\u2500" * 30 + "|04\u2590|12\u2588|14\u2588|15\u2588"
          "|14\u2588|12\u2588|04\u258c|08" + "\u2500" * 39)
    t.add("|07  " + sig)
    t.add("|08  vora #1 \u00b7 https://vora.example \u00b7 "
          "lantern bbs telnet://lantern.example:2323")
    t.add("|07")
