"""For previews only: write onto a played screen what the magazine program
itself writes there (menu rows, catalogue rows, header fields, the page
text and the progress bar, the logo credit), so a screen can be judged
as the reader will see it."""

MENU = ["e d i t o r i a l", "a r t i c l e s", "t u t o r s     ", "a b o u t", "e x i t"]
ARTICLES = ["da news", "dos in 2018?", "interview with guestchat", "8bit-ish graphic style",
            "python bbs... when?", "dark web? dark bbs?", "cross compile with dos?"]
TUTORS = ["[avg] hex editing with dd", "[bgn] assembly lesson #3", "[bgn] floppy memories",
          "[avg] cross compiling tips", "[bgn] enigma bbs installation in rpi",
          "[adv] fire demo", "[bgn] lines and circles"]
TEXT = ("Lorem ipsum stands in for the article text the viewer draws in this band: "
        "it shows where the words go and how the frame holds them. ") * 12


def _write(scr, x, y, s, attr):
    for i, ch in enumerate(s):
        if 1 <= x + i <= 80:
            scr.cells[y - 1][x + i - 1] = (ord(ch) if isinstance(ch, str) else ch, attr)


def _band(scr, y1, y2, attr=7):
    words, lines, cur = TEXT.split(), [], ""
    for w in words:
        if len(cur) + len(w) + 1 > 74:
            lines.append(cur)
            cur = w
        else:
            cur = (cur + " " + w).strip()
    for i, y in enumerate(range(y1, min(y2, y1 + 15) + 1)):
        _write(scr, 3, y, lines[i % len(lines)], attr)


def _bar(scr, asc):
    done, rest = ("#", "=") if asc else (chr(223), chr(223))
    _write(scr, 37, 23, done * 14, 7)
    _write(scr, 51, 23, rest * 21, 7 if asc else 8)


def apply(name, scr):
    asc = name.endswith("_asc")
    base = name[:-4] if asc else name
    if base == "logo":
        _write(scr, 3, 24, "logo by umbra  *  vora e-magazine", 12)
    elif base == "menu":
        for i, t in enumerate(MENU):
            _write(scr, 53, 10 + i, t.ljust(17), 15 if i == 1 else (7 if asc else 8))
    elif base in ("articles", "tutors"):
        rows = ARTICLES if base == "articles" else TUTORS
        hi, lo = ((15, 7) if asc else ((10, 2) if base == "articles" else (12, 4)))
        for i, t in enumerate(rows):
            _write(scr, 18, 14 + i, t.ljust(44)[:44], hi if i == 0 else lo)
        ax = 37 if base == "articles" else 40
        _write(scr, ax, 21, " " + chr(245 if not asc else 118), hi if not asc else 7)
    elif base in ("edit", "about"):
        _band(scr, 5, 22)
        _bar(scr, asc)
    elif base == "article_hdr":
        fields = ["news from the scene", "qbit", "info/gossip"]
        k = 0
        for y in range(25):
            for x in range(80):
                ch, a = scr.cells[y][x]
                if ch == ord("!"):
                    scr.cells[y][x] = (32, a)
                    if k < 3:
                        _write(scr, x + 1, y + 1, fields[k], a)
                    k += 1
        _band(scr, 7, 22)
        _bar(scr, asc)
