"""What the magazine shows of a screen file or a text, read from vora-render
(tools/render/vora_render.cpp), which plays and loads them with the
magazine's own code. See README.md here for the format.

The program is found through the environment variable VORA_RENDER (its
path; the content tests set it), else as build/tools/render/vora-render
under the top of the tree (the start command's build makes it).
VORA_RENDER_EMULATOR, when set, is put in front of it (wine, for the
Windows build's tests).
"""

import os
import shlex
import subprocess
import tempfile

W, H = 80, 25
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class RenderError(RuntimeError):
    pass


def command():
    tool = os.environ.get("VORA_RENDER")
    if not tool:
        for name in ("vora-render", "vora-render.exe"):
            candidate = os.path.join(ROOT, "build", "tools", "render", name)
            if os.path.exists(candidate):
                tool = candidate
                break
    if not tool or not os.path.exists(tool):
        raise RenderError("vora-render not found: build it (cmake --build build "
                          "--target vora-render) or name it in VORA_RENDER")
    return shlex.split(os.environ.get("VORA_RENDER_EMULATOR", "")) + [tool]


class Screen:
    """A played screen: cells[y][x] = (character code, attribute), 0-based;
    the cursor (1-based), the scrolls and the cells written outside it."""

    def __init__(self):
        self.cells = []
        self.cursor = (1, 1)
        self.attr = 7
        self.scrolls = 0
        self.clipped = 0

    @property
    def events(self):
        """What went wrong on screen beside scrolling, as texts."""
        if self.clipped:
            return ["%d characters written past column 80 (the pending-wrap column "
                    "of row 24)" % self.clipped]
        return []


class Text:
    """A loaded text: lines[i][x] = (character, attribute) of document line
    i + 1, with (0, 0) for a cell nothing was written to; eols: (offset,
    "cr" or "lf", line, column) of the document's cursor before each line-end
    byte of the file; pipes: {offset of "|": colour it reads as, -1 for
    text}; stop: the offset of the byte at which loading stopped (an LF on
    line 5000, or Ctrl-Z), or None; end: the cursor after the last byte
    loaded."""

    def __init__(self):
        self.lines = []
        self.eols = []
        self.pipes = {}
        self.stop = None
        self.end = (1, 1)

    @property
    def line_count(self):
        return len(self.lines)


def _cells(hexes):
    return [(int(hexes[i:i + 2], 16), int(hexes[i + 2:i + 4], 16))
            for i in range(0, len(hexes), 4)]


def _parse(out):
    blocks, cur = [], None
    for raw in out.decode("utf-8").split("\n"):
        line = raw.rstrip("\r")
        word, _, rest = line.partition(" ")
        if word == "screen":
            cur = Screen()
        elif word == "text":
            cur = Text()
        elif word == "end":
            blocks.append(cur)
            cur = None
        elif cur is None or word in ("", "row", "size"):
            continue
        elif word == "cells":
            (cur.cells if isinstance(cur, Screen) else cur.lines).append(_cells(rest))
        elif word == "cursor":
            cur.cursor = tuple(int(v) for v in rest.split())
        elif word == "attribute":
            cur.attr = int(rest, 16)
        elif word == "scrolls":
            cur.scrolls = int(rest)
        elif word == "clipped":
            cur.clipped = int(rest)
        elif word in ("cr", "lf"):
            offset, ln, col = (int(v) for v in rest.split())
            cur.eols.append((offset, word, ln, col))
        elif word == "pipe":
            offset, value = (int(v) for v in rest.split())
            cur.pipes[offset] = value
        elif word == "stop":
            offset, ln, col = (int(v) for v in rest.split())
            cur.stop = offset
            cur.end = (ln, col)
        elif word == "eof":
            cur.end = tuple(int(v) for v in rest.split())
    return blocks


def _tool_path(path):
    """The path as the program sees it: under wine, through the drive Z:,
    which wine maps to the root of the file system."""
    if not os.environ.get("VORA_RENDER_EMULATOR"):
        return path
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def render_files(mode, paths):
    """Screens ("screen") or texts ("text") for the files, in their order."""
    if not paths:
        return []
    run = subprocess.run(command() + [mode] + [_tool_path(p) for p in paths], capture_output=True)
    if run.returncode != 0:
        raise RenderError("vora-render %s failed: %s" % (mode, run.stderr.decode(errors="replace")))
    blocks = _parse(run.stdout)
    if len(blocks) != len(paths):
        raise RenderError("vora-render gave %d results for %d files" % (len(blocks), len(paths)))
    return blocks


def render_data(mode, items):
    """The same for byte strings, each written to a file of its own first."""
    with tempfile.TemporaryDirectory() as tmp:
        paths = []
        for i, data in enumerate(items):
            path = os.path.join(tmp, "%d.bin" % i)
            with open(path, "wb") as f:
                f.write(data)
            paths.append(path)
        return render_files(mode, paths)


def play(data):
    """The screen the bytes of a screen file leave."""
    return render_data("screen", [data])[0]


def load(data):
    """The document the bytes of a text make."""
    return render_data("text", [data])[0]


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
