"""Checks of the built screens against what the magazine program needs:
the places it writes into stay blank on black, the header markers stand
where it looks for them, nothing scrolls, the plain forms are plain."""

import re

from render import play, grid_text, W, H

SAUCED = {"logo", "help", "edit", "article_hdr", "article", "tracks"}


def _blank(scr, x, y):
    ch, a = scr.cells[y - 1][x - 1]
    return ch in (0, 32) and (a & 0x70) == 0


def _rect(scr, name, x1, y1, x2, y2, what):
    bad = [(x, y) for y in range(y1, y2 + 1) for x in range(x1, x2 + 1)
           if not _blank(scr, x, y)]
    if bad:
        return ["%s: %s not clear at %s%s" % (name, what, ", ".join(
            "%d,%d" % p for p in bad[:6]), " ..." if len(bad) > 6 else "")]
    return []


def reserved(name):
    """(x1, y1, x2, y2, what) areas that must stay blank on black."""
    base = name[:-4] if name.endswith("_asc") else name
    if base == "logo":
        return [(3, 24, 80, 24, "credit row")]
    if base == "menu":
        return [(53, 10, 69, 16, "menu rows")]
    if base in ("edit", "about"):
        return [(1, 5, 80, 22, "text band"), (37, 23, 71, 23, "progress bar")]
    if base == "articles":
        return [(18, 14, 61, 20, "catalogue rows"), (37, 21, 38, 21, "scroll marks")]
    if base == "tutors":
        return [(18, 14, 61, 20, "catalogue rows"), (40, 21, 41, 21, "scroll marks")]
    if base in ("article_hdr", "article"):
        return [(2, 7, 80, 7, "text band"), (1, 8, 80, 21, "text band"),
                (1, 22, 78, 22, "text band"), (80, 22, 80, 22, "text band"),
                (37, 23, 71, 23, "progress bar")]
    return []


def check_markers(name, scr):
    errs = []
    marks = [(x + 1, y + 1) for y in range(H) for x in range(W)
             if scr.cells[y][x][0] == ord("!")]
    rows = [y for x, y in marks]
    if len(marks) != 5 or rows[:3] != [2, 3, 4] or marks[3] != (1, 7) or marks[4] != (79, 22):
        errs.append("%s: markers at %s, wanted one on rows 2, 3, 4, then 1,7 and 79,22" % (name, marks))
        return errs
    labels = ["Article", "Author", "Category"]
    for (x, y), label in zip(marks[:3], labels):
        line = grid_text(scr)[y - 1]
        if label.lower() not in line[:x].lower():
            errs.append("%s: no label %r in front of the marker on row %d" % (name, label, y))
        for k in range(1, 45):
            if x + k <= W and not _blank(scr, x + k, y):
                errs.append("%s: the field after the marker on row %d is not clear at column %d" % (name, y, x + k))
                break
        if x + 44 > W:
            errs.append("%s: the field on row %d has less than 45 cells" % (name, y))
        a = scr.cells[y - 1][x - 1][1]
        if (a & 0x70) or (a & 15) == 0:
            errs.append("%s: marker on row %d has attribute %d (field text would not show on black)" % (name, y, a))
    return errs


def check(name, data, scr=None):
    """All problems of one built screen, as texts; scr is the screen as the
    magazine plays it, when the caller has it already."""
    errs = []
    asc = name.endswith("_asc")
    base = name[:-4] if asc else name
    end = data.find(b"\x1a")
    body = data if end < 0 else data[:end]
    if asc:
        if any(b > 126 or (b < 32 and b not in (10, 13)) for b in body):
            errs.append("%s: not plain 7-bit text" % name)
        if re.search(rb"\|(0\d|1\d|2[0-3])", body):
            errs.append("%s: holds a pipe colour code" % name)
        if end >= 0 and data[end + 1:]:
            errs.append("%s: bytes after the end mark" % name)
    else:
        for m in re.finditer(rb"\x1b\[([0-9;?]*)([A-Za-z])", body):
            if m.group(2) not in b"ABCDEGHfJKmnsuh":
                errs.append("%s: sequence %r" % (name, m.group(0)))
            if m.group(2) == b"m":
                for p in m.group(1).split(b";"):
                    v = int(p) if p else 0
                    if not (v in (0, 1, 7) or 30 <= v <= 37 or 40 <= v <= 47):
                        errs.append("%s: SGR %d" % (name, v))
        if re.search(rb"\|(0\d|1\d|2[0-3])", body) and name != "dummy":
            errs.append("%s: holds a pipe colour code" % name)
    if body.endswith(b"\n") or body.endswith(b"\r"):
        errs.append("%s: ends with a line break" % name)
    has_sauce = end >= 0 and data[end + 1:end + 6] == b"SAUCE"
    if (name in SAUCED) != has_sauce:
        errs.append("%s: SAUCE record %s" % (name, "missing" if name in SAUCED else "not wanted"))
    if has_sauce:
        rec = data[end + 1:]
        if len(rec) != 128 or rec[5:7] != b"00":
            errs.append("%s: SAUCE record is %d bytes" % (name, len(rec)))
        else:
            if int.from_bytes(rec[90:94], "little") != end:
                errs.append("%s: SAUCE file size %d, data is %d" % (name, int.from_bytes(rec[90:94], "little"), end))
            if rec[94:96] != b"\x01\x01" or rec[96:98] != b"\x50\x00" or rec[98:100] != b"\x19\x00":
                errs.append("%s: SAUCE type or size fields wrong" % name)
            if rec[42:62].rstrip() != b"umbra" or rec[62:82].rstrip() != b"Soft Static":
                errs.append("%s: SAUCE author/group wrong" % name)
            if base in ("article_hdr", "article") and b"!" in rec:
                errs.append("%s: marker character inside the SAUCE record" % name)
    if scr is None:
        scr = play(data)
    if scr.scrolls:
        errs.append("%s: the screen scrolled %d times" % (name, scr.scrolls))
    for e in sorted(set(scr.events)):
        errs.append("%s: %s" % (name, e))
    for x1, y1, x2, y2, what in reserved(name):
        errs += _rect(scr, name, x1, y1, x2, y2, what)
    if base in ("article_hdr", "article"):
        errs += check_markers(name, scr)
        if body.count(b"!") != 5:
            errs.append("%s: %d marker characters in the file" % (name, body.count(b"!")))
    if base == "help":
        text = "\n".join(grid_text(scr)).lower()
        for key in ["ctrl+a", "ctrl+y", "ctrl+s", "backspace", "esc", "pgup", "pgdn",
                    "home", "end", "enter", "f1", "press any key"]:
            if key not in text:
                errs.append("%s: the key %r is not on the screen" % (name, key))
    return errs
