#!/usr/bin/env python3
"""Check magazine texts the way the article viewer lays them out.

Usage:  python3 tools/texts/check_texts.py [-q] content/*.txt

Each file is fed byte by byte through a model of the viewer's document
interpreter: pipe colour codes 00-23 take no columns, any other "|xx" is
shown as its three characters, ANSI SGR sequences take no columns, and the
document wraps after column 80 (column 80 itself is never shown).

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

import sys

MAX_LINES = 5000
MAX_VISIBLE = 79


def str_to_int(text):
    """Read text as the viewer's StrToInt does.

    Returns (ok, value); ok is False where StrToInt would give 0 because
    the text is not a number at all.
    """
    i, n = 0, len(text)
    while i < n and text[i] in " \t":
        i += 1
    neg = False
    if i < n and text[i] in "+-":
        neg = text[i] == "-"
        i += 1
    base = 10
    if text[i:i + 2] in ("0x", "0X"):
        base, i = 16, i + 2
    elif i < n and text[i] in "$xX":
        base, i = 16, i + 1
    elif i < n and text[i] == "&":
        base, i = 8, i + 1
    elif i < n and text[i] == "%":
        base, i = 2, i + 1
    zeros = False
    while i < n and text[i] == "0":
        zeros, i = True, i + 1
    if i == n and not zeros:
        return False, 0          # ends before the first digit
    value = 0
    while i < n:
        try:
            d = int(text[i], 16)
        except ValueError:
            return False, 0
        if d >= base:
            return False, 0
        value = value * base + d
        i += 1
    if base == 10:
        value = -value if neg else value
        if not -2147483648 <= value <= 2147483647:
            return False, 0
    else:
        if value > 0xFFFFFFFF:
            return False, 0
        if value >= 0x80000000:
            value -= 0x100000000
        if neg:
            value = -value
    return True, value


def classify_pair(pair):
    """'code', 'odd-code' (read as a colour, but not two digits),
    'ambiguous' (reads as 0 in another form than "00") or 'literal'."""
    ok, v = str_to_int(pair)
    if not ok or not 0 <= v <= 23:
        return "literal", None
    if pair.isdigit() and pair.isascii():
        return "code", v
    if v == 0:
        return "ambiguous", v
    return "odd-code", v


class Checker:
    def __init__(self, path, data):
        self.path = path
        self.data = data
        self.faults = []
        self.notes = []

    def fault(self, line, col, msg):
        self.faults.append((line, col, msg))

    def note(self, line, col, msg):
        self.notes.append((line, col, msg))

    def run(self):
        data = self.data
        src = 1            # source line (counted by LF)
        vis = 0            # visible columns used on this source line
        doc_line, doc_col = 1, 1
        line_count = 1
        escape = 0
        params = ""
        pipe_at = None     # (src, col) of a pending "|"
        pipe_code = b""
        max_vis = 0
        stopped_at = None
        for pos, b in enumerate(data):
            if doc_line > line_count:
                line_count = doc_line
            if b == 10:                                   # LF
                if pipe_at is not None and pipe_at[0] != "carried":
                    self.fault(pipe_at[0], pipe_at[1],
                               '"|" without two characters after it on '
                               'its line: it takes the start of the next '
                               'line as its code')
                    pipe_at = ("carried", None)
                if vis > MAX_VISIBLE:
                    self.fault(src, vis, "line is %d visible columns wide "
                               "(at most %d)" % (vis, MAX_VISIBLE))
                max_vis = max(max_vis, vis)
                src += 1
                vis = 0
                if doc_line >= MAX_LINES:
                    stopped_at = src
                    break
                doc_line += 1
                doc_col = 1
                continue
            if b == 13:                                   # CR
                nxt = data[pos + 1] if pos + 1 < len(data) else None
                if nxt != 10:
                    self.fault(src, vis + 1, "bare CR (the rest of the "
                               "line overwrites it from column 1)")
                doc_col = 1
                continue
            if b == 26:                                   # Ctrl-Z
                if data[pos + 1:].strip(b"\r\n\x1a"):
                    self.fault(src, vis + 1, "Ctrl-Z: loading stops here, "
                               "the rest of the file is never shown")
                break
            # ProcessChar
            if pipe_at is not None:
                pipe_code += bytes([b])
                if len(pipe_code) < 2:
                    continue
                pair = pipe_code.decode("cp437")
                where = pipe_at
                pipe_at, pipe_code = None, b""
                kind, v = classify_pair(pair)
                if where[0] == "carried":
                    where = (src, vis + 1)
                if kind == "code":
                    continue
                if kind == "odd-code":
                    self.fault(where[0], where[1],
                               '"|%s" is read as colour %d: a literal pipe '
                               'here would vanish' % (pair, v))
                    continue
                if kind == "ambiguous":
                    self.fault(where[0], where[1],
                               '"|%s" reads as the number 0: write "|00" '
                               'for black or put a letter or blank and '
                               'letter after a literal pipe' % pair)
                    continue
                # literal: three cells
                for _ in range(3):
                    vis += 1
                    doc_line, doc_col = self.put(doc_line, doc_col)
                ctx = self.context(pos - 2)
                self.note(where[0], where[1],
                          'literal "|%s" shown as text: %s' % (pair, ctx))
                continue
            if escape == 0:
                if b == 9:
                    self.fault(src, vis + 1, "TAB (moves 8 columns, not to a "
                               "tab stop): use spaces")
                    doc_col = min(doc_col + 8, 80)
                    vis += 8
                elif b == 12:
                    self.fault(src, vis + 1, "form feed (ignored by the "
                               "viewer)")
                elif b == 27:
                    escape = 1
                elif b == ord("|"):
                    pipe_at = (src, vis + 1)
                    pipe_code = b""
                else:
                    if b < 32 or b == 127:
                        self.fault(src, vis + 1, "control byte %d" % b)
                    elif b == 255:
                        self.note(src, vis + 1, "byte 255 shows as a blank")
                    vis += 1
                    doc_line, doc_col = self.put(doc_line, doc_col)
            elif escape == 1:
                if b == ord("["):
                    escape, params = 2, ""
                else:
                    self.fault(src, vis + 1, "ESC not followed by '[': "
                               "dropped with the byte after it")
                    escape = 0
            else:
                ch = chr(b)
                if ch.isdigit() or ch in ";?":
                    params += ch
                    continue
                escape = 0
                if ch == "m":
                    continue
                if ch == "K":
                    continue
                if ch in "ABCDHfsu":
                    self.fault(src, vis + 1, "cursor control ESC[%s%s: "
                               "not allowed in a text" % (params, ch))
                    if ch == "C":
                        n = int(params.split(";")[0] or 0) or 1
                        vis += n
                elif ch == "J":
                    self.fault(src, vis + 1, "screen clear ESC[%sJ is "
                               "ignored by the viewer" % params)
                else:
                    self.fault(src, vis + 1, "unknown control sequence "
                               "ESC[%s%s is dropped" % (params, ch))
        else:
            # end of the data without Ctrl-Z or the line limit
            if pipe_at is not None:
                self.fault(src, vis + 1, '"|" at the end of the file')
            if vis > MAX_VISIBLE:
                self.fault(src, vis, "line is %d visible columns wide "
                           "(at most %d)" % (vis, MAX_VISIBLE))
            max_vis = max(max_vis, vis)
        if escape:
            self.fault(src, vis + 1, "unfinished escape sequence")
        if stopped_at is not None or line_count >= MAX_LINES:
            self.fault(src, 0, "%d or more document lines: the viewer "
                       "keeps only the first %d" % (MAX_LINES, MAX_LINES))
        self.line_count = line_count
        self.max_vis = max_vis
        lead = data.lstrip(b"\r\n")
        if not (lead.startswith(b"|") or lead.startswith(b"\x1b[")):
            self.note(1, 1, "text does not start with a colour code "
                      "(it inherits the viewer's colour)")

    @staticmethod
    def put(line, col):
        if col < 80:
            return line, col + 1
        return line + 1, 1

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
