#!/usr/bin/env python3
"""Check magazine texts the way the article viewer lays them out.

Usage:  python3 tools/texts/check_texts.py [-q] content/*.txt

Each file is loaded into the viewer's own document by vora-render
(tools/render): where every line lands, how wide it is and how every "|"
is read are the program's, not a model of it. Pipe colour codes take no
columns, any other "|xx" is shown as its three characters, ANSI SGR
sequences take no columns, and the document wraps after column 80 (column
80 itself is never shown). Positions are line:byte column of the file.

Faults (exit status 1):
  * a source line wider than 79 visible columns
  * a TAB, a form feed, a NUL or another control byte
  * a "|" with fewer than two characters left on its line (it would eat
    the start of the next line)
  * a "|" whose two following characters the viewer still reads as a
    colour although they are not two decimal digits (" 7", "$F", "x1",
    "%1", "&7", "+5" ...): a literal pipe there would vanish and recolour
    the text; a pair that reads as the number 0 in any other form than
    "00" is reported too (it is either black text or a literal pipe)
  * a bare CR (overwrites the line from column 1), a cursor move, a screen
    clear, a stray ESC or an unknown control sequence
  * a Ctrl-Z before the end of the file (loading stops there)
  * 5000 or more document lines (the viewer keeps only 5000)

Notes (printed, not faults; -q hides them):
  * every literal pipe shown as three characters, with its context, so the
    writer can eyeball that it was meant (e.g. "dmesg | grep")
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import render  # noqa: E402

MAX_LINES = 5000
MAX_VISIBLE = 79
DOC_WIDTH = 80


def classify_pair(pair, value):
    """'code', 'odd-code' (read as a colour, but not two digits),
    'ambiguous' (reads as 0 in another form than "00") or 'literal', for
    the two characters after a "|" and the colour the document read them as
    (-1: none)."""
    if value < 0:
        return "literal"
    if pair.isdigit() and pair.isascii():
        return "code"
    if value == 0:
        return "ambiguous"
    return "odd-code"


class Checker:
    def __init__(self, path, data, doc=None):
        self.path = path
        self.data = data
        self.doc = doc
        self.faults = []
        self.notes = []

    def fault(self, line, col, msg):
        self.faults.append((line, col, msg))

    def note(self, line, col, msg):
        self.notes.append((line, col, msg))

    def widths(self, doc):
        """The visible width of each source line (split at LF) as the
        document laid it out: from the cursor where the line began to the
        cursor before its line end, wraps counted."""
        data = self.data
        eol = {offset: (ln, col) for offset, _, ln, col in doc.eols}
        widths = []
        start_line, pos = 1, 0
        while pos <= len(data):
            lf = data.find(b"\n", pos)
            last = doc.stop is not None and (lf < 0 or lf >= doc.stop)
            stop = len(data) if lf < 0 or last else lf
            # how far the cursor got: before each CR on the line (a bare
            # one sends it back to column 1), and at the line's end
            ends = [eol[i] for i in range(pos, stop) if data[i] == 13 and i in eol]
            ends.append(doc.end if lf < 0 or last else eol[lf])
            widths.append(max((ln - start_line) * DOC_WIDTH + col - 1 for ln, col in ends))
            if lf < 0 or last:
                break
            start_line = eol[lf][0] + 1
            pos = lf + 1
        return widths

    def run(self):
        data = self.data
        doc = self.doc or render.load(data)
        widths = self.widths(doc)
        self.line_count = doc.line_count
        self.max_vis = max(widths)
        end = len(data) if doc.stop is None else doc.stop
        src, line_start = 1, 0
        escape = 0
        params = ""
        skip = set()           # the two characters of a pipe code
        for pos in range(end + 1 if doc.stop is not None else end):
            b = data[pos]
            col = pos - line_start + 1
            if b == 10:                                   # LF
                if widths[src - 1] > MAX_VISIBLE:
                    self.fault(src, col, "line is %d visible columns wide "
                               "(at most %d)" % (widths[src - 1], MAX_VISIBLE))
                src += 1
                line_start = pos + 1
                continue
            if b == 13:                                   # CR
                nxt = data[pos + 1] if pos + 1 < len(data) else None
                if nxt != 10:
                    self.fault(src, col, "bare CR (the rest of the "
                               "line overwrites it from column 1)")
                continue
            if b == 26:                                   # Ctrl-Z
                if data[pos + 1:].strip(b"\r\n\x1a"):
                    self.fault(src, col, "Ctrl-Z: loading stops here, "
                               "the rest of the file is never shown")
                break
            if pos in skip:
                continue
            if escape == 0:
                if b == 9:
                    self.fault(src, col, "TAB (moves 8 columns, not to a "
                               "tab stop): use spaces")
                elif b == 12:
                    self.fault(src, col, "form feed (ignored by the "
                               "viewer)")
                elif b == 27:
                    escape = 1
                elif b == ord("|"):
                    self.pipe(doc, pos, src, col, skip)
                elif b < 32 or b == 127:
                    self.fault(src, col, "control byte %d" % b)
                elif b == 255:
                    self.note(src, col, "byte 255 shows as a blank")
            elif escape == 1:
                if b == ord("["):
                    escape, params = 2, ""
                else:
                    self.fault(src, col, "ESC not followed by '[': "
                               "dropped with the byte after it")
                    escape = 0
            else:
                ch = chr(b)
                if ch.isdigit() or ch in ";?":
                    params += ch
                    continue
                escape = 0
                if ch in "mK":
                    continue
                if ch in "ABCDHfsu":
                    self.fault(src, col, "cursor control ESC[%s%s: "
                               "not allowed in a text" % (params, ch))
                elif ch == "J":
                    self.fault(src, col, "screen clear ESC[%sJ is "
                               "ignored by the viewer" % params)
                else:
                    self.fault(src, col, "unknown control sequence "
                               "ESC[%s%s is dropped" % (params, ch))
        if doc.stop is None and widths[-1] > MAX_VISIBLE:
            self.fault(src, len(data) - line_start, "line is %d visible columns wide "
                       "(at most %d)" % (widths[-1], MAX_VISIBLE))
        if escape:
            self.fault(src, len(data) - line_start + 1, "unfinished escape sequence")
        if self.line_count >= MAX_LINES:
            self.fault(src, 0, "%d or more document lines: the viewer "
                       "keeps only the first %d" % (MAX_LINES, MAX_LINES))
        lead = data.lstrip(b"\r\n")
        if not (lead.startswith(b"|") or lead.startswith(b"\x1b[")):
            self.note(1, 1, "text does not start with a colour code "
                      "(it inherits the viewer's colour)")

    def pipe(self, doc, pos, src, col, skip):
        """A "|" in plain text: the two characters the document took as its
        code, and what they were read as."""
        data = self.data
        at = []
        i = pos + 1
        while len(at) < 2 and i < len(data) and data[i] != 26:
            if data[i] not in (10, 13):
                at.append(i)
            i += 1
        skip.update(at)
        if data.find(b"\n", pos, at[-1] if len(at) == 2 else len(data)) >= 0:
            self.fault(src, col, '"|" without two characters after it on '
                       'its line: it takes the start of the next line as '
                       'its code')
        if pos not in doc.pipes:
            self.fault(src, col, '"|" at the end of the file')
            return
        pair = bytes(data[j] for j in at).decode("cp437")
        value = doc.pipes[pos]
        kind = classify_pair(pair, value)
        if kind == "code":
            return
        if kind == "odd-code":
            self.fault(src, col, '"|%s" is read as colour %d: a literal pipe '
                       'here would vanish' % (pair, value))
        elif kind == "ambiguous":
            self.fault(src, col, '"|%s" reads as the number 0: write "|00" '
                       'for black or put a letter or blank and letter after '
                       'a literal pipe' % pair)
        else:
            self.note(src, col, 'literal "|%s" shown as text: %s'
                      % (pair, self.context(pos)))

    def context(self, pos):
        start = self.data.rfind(b"\n", 0, pos) + 1
        end = self.data.find(b"\n", pos)
        if end < 0:
            end = len(self.data)
        lo = max(start, pos - 20)
        hi = min(end, pos + 23)
        return repr(self.data[lo:hi].decode("cp437").rstrip("\r"))


def main(argv):
    quiet = False
    paths = []
    for a in argv:
        if a in ("-q", "--quiet"):
            quiet = True
        elif a in ("-h", "--help"):
            print(__doc__)
            return 0
        else:
            paths.append(a)
    if not paths:
        print("usage: check_texts.py [-q] FILE...", file=sys.stderr)
        return 2
    bad = 0
    for path in paths:
        try:
            with open(path, "rb") as f:
                data = f.read()
        except OSError as e:
            print("%s: cannot read: %s" % (path, e))
            bad += 1
            continue
        c = Checker(path, data)
        c.run()
        status = "FAULTS" if c.faults else "ok"
        print("%s: %d lines, widest %d columns, %d literal pipes: %s"
              % (path, c.line_count, c.max_vis,
                 sum(1 for n in c.notes if "literal" in n[2]), status))
        for line, col, msg in c.faults:
            print("  %s:%s:%s: FAULT: %s" % (path, line, col, msg))
        if not quiet:
            for line, col, msg in c.notes:
                print("  %s:%s:%s: note: %s" % (path, line, col, msg))
        if c.faults:
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
