"""Layout helpers shared by the scripts that build the article texts.

Each script tools/texts/<key>.py describes one text with a Doc and calls
Doc.write("<key>"), which writes content/<key>.txt as code-page-437 bytes
with CR LF line ends.  The output depends on nothing but the script, so
running a script twice gives the same bytes.

Colour codes are the viewer's pipe codes: "|" and two digits, 00-15 for the
foreground, 16-23 for the background.  They take no columns.  A literal pipe
must be followed by a letter or by a blank and a letter.
"""

import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__))))

CODE = re.compile(r"\|([0-9]{2})")
WIDTH = 77          # rightmost column any line of ours may use

# A 5-pixel-high block alphabet.  Each glyph is five rows of pixels; two
# pixel rows make one text row (upper and lower half blocks), so a word is
# three text rows high with a flat foot.
GLYPHS = {
    "A": ["####", "#..#", "####", "#..#", "#..#"],
    "B": ["###.", "#..#", "####", "#..#", "####"],
    "C": ["####", "#...", "#...", "#...", "####"],
    "D": ["###.", "#..#", "#..#", "#..#", "###."],
    "E": ["####", "#...", "###.", "#...", "####"],
    "F": ["####", "#...", "###.", "#...", "#..."],
    "G": ["####", "#...", "#.##", "#..#", "####"],
    "H": ["#..#", "#..#", "####", "#..#", "#..#"],
    "I": ["###", ".#.", ".#.", ".#.", "###"],
    "J": ["...#", "...#", "...#", "#..#", "####"],
    "K": ["#..#", "#.#.", "##..", "#.#.", "#..#"],
    "L": ["#...", "#...", "#...", "#...", "####"],
    "M": ["#...#", "##.##", "#.#.#", "#...#", "#...#"],
    "N": ["#..#", "##.#", "#.##", "#..#", "#..#"],
    "O": ["####", "#..#", "#..#", "#..#", "####"],
    "P": ["####", "#..#", "####", "#...", "#..."],
    "Q": ["####", "#..#", "#..#", "#.#.", "##.#"],
    "R": ["####", "#..#", "####", "#.#.", "#..#"],
    "S": ["####", "#...", "####", "...#", "####"],
    "T": ["#####", "..#..", "..#..", "..#..", "..#.."],
    "U": ["#..#", "#..#", "#..#", "#..#", "####"],
    "V": ["#...#", "#...#", ".#.#.", ".#.#.", "..#.."],
    "W": ["#...#", "#...#", "#.#.#", "##.##", "#...#"],
    "X": ["#..#", "#..#", ".##.", "#..#", "#..#"],
    "Y": ["#.#", "#.#", ".#.", ".#.", ".#."],
    "Z": ["####", "...#", ".##.", "#...", "####"],
    "0": ["####", "#.##", "##.#", "#..#", "####"],
    "1": [".#", "##", ".#", ".#", ".#"],
    "2": ["####", "...#", "####", "#...", "####"],
    "3": ["####", "...#", ".###", "...#", "####"],
    "4": ["#..#", "#..#", "####", "...#", "...#"],
    "5": ["####", "#...", "####", "...#", "####"],
    "6": ["####", "#...", "####", "#..#", "####"],
    "7": ["####", "...#", "..#.", ".#..", ".#.."],
    "8": ["####", "#..#", "####", "#..#", "####"],
    "9": ["####", "#..#", "####", "...#", "####"],
    "-": ["...", "...", "###", "...", "..."],
    "?": ["###.", "...#", ".##.", "....", ".#.."],
    "!": ["#", "#", "#", ".", "#"],
    ".": [".", ".", ".", ".", "#"],
    "#": [".#.#.", "#####", ".#.#.", "#####", ".#.#."],
    " ": ["..", "..", "..", "..", ".."],
}

HALF = {(False, False): " ", (True, False): "\u2580",
        (False, True): "\u2584", (True, True): "\u2588"}


def visible_len(text):
    """Columns a line takes in the viewer (pipe codes take none)."""
    return len(CODE.sub("", text))


def block_word(word):
    """The three text rows of a word in the block alphabet (no colour)."""
    rows = ["", "", ""]
    for i, ch in enumerate(word.upper()):
        glyph = GLYPHS[ch]
        pix = glyph + ["." * len(glyph[0])]
        if i:
            for r in range(3):
                rows[r] += " "
        for r in range(3):
            top, bottom = pix[2 * r], pix[2 * r + 1]
            rows[r] += "".join(HALF[(t == "#", b == "#")]
                               for t, b in zip(top, bottom))
    return rows


class Doc:
    """A text under construction: a list of finished lines."""

    def __init__(self, accent=3, bright=11, body=7, hilite=15):
        self.accent = accent      # dark form of the text's hue
        self.bright = bright      # light form of the text's hue
        self.body = body          # colour of plain paragraphs
        self.hilite = hilite      # headings and emphasis
        self.lines = []

    # -- basic output ----------------------------------------------------
    def raw(self, line=""):
        if visible_len(line) > 79:
            raise ValueError("line wider than 79 columns: %r" % line)
        self.lines.append(line)

    def blank(self, n=1):
        for _ in range(n):
            self.lines.append("")

    # -- headings --------------------------------------------------------
    def banner(self, word, ramp=None, indent=2, right=None):
        """A block-lettered title, three rows high, one colour per row
        (light from above), with an optional dim line to its right."""
        ramp = ramp or (self.hilite, self.bright, self.accent)
        rows = block_word(word)
        width = len(rows[0])
        for r, row in enumerate(rows):
            extra = ""
            if right and r < len(right) and right[r]:
                gap = max(2, 52 - width)
                extra = " " * gap + right[r]
            start = "|%02d|16" % self.body if not self.lines else ""
            self.raw(start + " " * indent + "|%02d" % ramp[r] + row + extra)

    def rule(self, left=2, width=None, char="\u2500", colour=8):
        width = width or (WIDTH - left)
        self.raw(" " * left + "|%02d" % colour + char * width)

    def fade_rule(self, left=2, width=None):
        """A rule that fades from the text's hue into dark grey shades."""
        width = width or (WIDTH - left)
        head = ("|%02d\u2588\u2593\u2592\u2591" % self.bright)
        mid = "|%02d" % self.accent + "\u2591" * 6
        tail = "|08" + "\u2591" * (width - 10)
        self.raw(" " * left + head + mid + tail)

    def tagline(self, text, left=2):
        self.raw(" " * left + "|08\u00b7\u00b7|%02d " % self.accent + text)
        self.blank()

    def h(self, title):
        """A section heading: a short shaded bar, the title, a thin rule."""
        if self.lines and self.lines[-1] != "":
            self.blank()
        title = title.upper()
        lead = "  |%02d\u2590|%02d\u2588|%02d\u2592|08\u2591 " % (
            self.accent, self.bright, self.accent)
        used = 4 + 1 + len(title) + 1
        line = lead + "|%02d" % self.hilite + title + " |08" + \
            "\u2500" * max(0, WIDTH - 2 - used)
        self.raw(line)
        self.blank()

    # -- running text ----------------------------------------------------
    def wrap(self, text, first, rest, width=WIDTH, colour=None):
        """Word-wrap text; 'first' and 'rest' are the visible prefixes of
        the first and following lines (they may carry pipe codes)."""
        words = text.split()
        out = []
        line = first + ("|%02d" % colour if colour is not None else "")
        used = visible_len(first)
        empty = True
        for w in words:
            wl = visible_len(w)
            if not empty and used + 1 + wl > width:
                out.append(line)
                line, used, empty = rest, visible_len(rest), True
            if empty:
                line += w
                used += wl
                empty = False
            else:
                line += " " + w
                used += 1 + wl
        out.append(line)
        for l in out:
            if l.rstrip().endswith("|"):
                raise ValueError("line ends with a pipe: %r" % l)
            self.raw(l)

    def p(self, text, colour=None, indent=2, after=1):
        colour = self.body if colour is None else colour
        self.wrap(text, " " * indent, " " * indent, colour=colour)
        self.blank(after)

    def bullets(self, items, mark="\u25a0", colour=None, indent=2, after=1):
        colour = self.body if colour is None else colour
        for item in items:
            self.wrap(item, " " * indent + "|%02d%s |%02d" % (
                self.bright, mark, colour), " " * (indent + 2))
        self.blank(after)

    def pairs(self, items, keywidth=14, keycolour=None, colour=None,
              indent=2, after=1):
        """Key/explanation rows: the key in the hue, the text hanging."""
        keycolour = self.bright if keycolour is None else keycolour
        colour = self.body if colour is None else colour
        for key, text in items:
            first = " " * indent + "|%02d" % keycolour + key.ljust(keywidth) \
                + "|%02d" % colour
            self.wrap(text, first, " " * (indent + keywidth))
        self.blank(after)

    def code(self, lines, colour=10, indent=4, after=1):
        """Lines shown as they are (commands, source code)."""
        for l in lines:
            if "|" in l:
                raise ValueError("pipe in a code line: %r" % l)
            self.raw(" " * indent + "|%02d" % colour + l if l else "")
        self.blank(after)

    def quote(self, text, who=None, colour=None, after=1):
        colour = self.bright if colour is None else colour
        self.wrap("\"" + text + "\"", "    |08\u2502 |%02d" % colour,
                  "    |08\u2502 |%02d" % colour, width=WIDTH - 4)
        if who:
            self.raw("    |08\u2502 |08-- |%02d%s" % (self.accent, who))
        self.blank(after)

    def say(self, speaker, text, name_colour, text_colour, width=10,
            after=1):
        """One turn of a conversation: the speaker's name in its colour,
        the words in theirs, the lines hanging under the words."""
        first = "  |%02d%s|08> |%02d" % (name_colour, speaker.ljust(
            width - 2), text_colour)
        for i, part in enumerate(text.split("\n\n")):
            self.wrap(part, first if i == 0 else " " * (width + 2),
                      " " * (width + 2))
            if i < len(text.split("\n\n")) - 1:
                self.blank()
        self.blank(after)

    def box(self, title, lines, colour=None, textcolour=None, width=None):
        """A single-line frame with a title, around finished lines."""
        colour = self.accent if colour is None else colour
        textcolour = self.body if textcolour is None else textcolour
        inner = width or max(visible_len(l) for l in lines + [title]) + 2
        top = "  |%02d\u250c\u2500 |%02d%s |%02d" % (
            colour, self.hilite, title, colour) + \
            "\u2500" * (inner - len(title) - 3) + "\u2510"
        self.raw(top)
        for l in lines:
            pad = inner - 1 - visible_len(l)
            self.raw("  |%02d\u2502 |%02d" % (colour, textcolour) + l +
                     " " * pad + "|%02d\u2502" % colour)
        self.raw("  |%02d\u2514" % colour + "\u2500" * inner + "\u2518")
        self.blank()

    def sign(self, who, extra="vora #1"):
        """The closing signature line, right-aligned."""
        text = "-- %s / %s --" % (who, extra)
        pad = WIDTH - len(text)
        self.blank()
        self.raw(" " * pad + "|08-- |%02d%s |08/ |%02d%s |08--" % (
            self.bright, who, self.accent, extra))

    # -- output ----------------------------------------------------------
    def write(self, key, path=None):
        while self.lines and self.lines[-1] == "":
            self.lines.pop()
        text = "\r\n".join(l.rstrip() for l in self.lines) + "\r\n"
        data = text.encode("cp437")
        path = path or os.path.join(ROOT, "content", key + ".txt")
        with open(path, "wb") as f:
            f.write(data)
        return path
