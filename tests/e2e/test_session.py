"""A reader's whole session, step by step, with the screen checked after each step.

The session runs once against the normal build and once against the sanitizer
build (when the harness is given one). Every screen is compared with what it
must show: the menus' rows and colours at their places, each article's header
fields, its text in the viewer band and the progress bar under it.
"""

import os
import re

from common import MENU_ROWS, Run, assert_banner_last, lookalike_problem
from sanitizers import SanitizerLogs
from test_catalogues import ARTICLES, TUTORIALS
from tmuxlib import screen_cells as parse_screen

# Where the screens put things (columns and rows counted from 1).
MENU_X, MENU_Y, MENU_W, MENU_PAGE = 53, 10, 17, 7
CAT_X, CAT_Y, CAT_W, CAT_PAGE, ARROWS_Y = 18, 14, 44, 7, 21
ARROWS_X = {"articles": 37, "tutors": 40}
BAR_X, BAR_Y, BAR_W = 37, 23, 35
BACK = "[ b a c k ]"
CLOSE = "[ c l o s e ]"

# Colours of the rows as the 16 ANSI colours give them (COLORTERM is cleared
# for these runs): highlighted and normal rows per menu and form.
MENU_COLOURS = {False: ("97", "90"), True: ("97", "37")}
CAT_COLOURS = {("articles", False): ("92", "32"), ("tutors", False): ("91", "31"),
               ("articles", True): ("97", "37"), ("tutors", True): ("97", "37")}
ARROWS_FG = {("articles", False): "32", ("tutors", False): "91",
             ("articles", True): "37", ("tutors", True): "37"}
ENV = {"COLORTERM": ""}
BLOCKS = "█▓▒░▄▀▌▐"


class Bar:
    """What a light-bar menu shows: its first visible item and its highlight.

    Follows the menu's own rules for the keys a session uses: a new run from a
    start row, Up, Down, Home, End and the type-ahead search that every
    printable key feeds (hot keys included). It also knows what the
    more-above/more-below marks show: a run draws them only when they change,
    so a screen repainted under the menu (help, tracks) loses them until then;
    in the ASCII mode (ascii set) they are drawn as their look-alikes "^" and "v".
    """

    def __init__(self, items, page):
        self.items, self.page = list(items), page
        self.top = self.current = 0
        self.search = ""
        self.marks_state = 0
        self.marks = "  "
        self.ascii = False

    def settle(self):
        up = self.top >= 2
        down = self.top + self.page + 1 < len(self.items)
        state = (1 if up else 0) + (2 if down else 0)
        if state != self.marks_state:
            up_mark, down_mark = ("^", "v") if self.ascii else ("⌠", "⌡")
            self.marks = (up_mark if up else " ") + (down_mark if down else " ")
            self.marks_state = state

    def repainted(self):
        """A hot key drew the menu's background again: the marks are gone from it."""
        self.marks = "  "

    def run(self, start):
        n = len(self.items)
        if start > n - 1:
            self.top = self.current = 0
        elif start > n - self.page:
            self.top, self.current = max(n - self.page, 0), start
        else:
            self.top = self.current = start
        self.marks_state, self.marks = 0, "  "  # a fresh background under a fresh run
        self.settle()

    def down(self):
        if self.current < len(self.items) - 1:
            self.current += 1
            if self.current > self.top + self.page - 1:
                self.top += 1
        self.settle()

    def up(self):
        if self.current > self.top:
            self.current -= 1
        elif self.top > 0:
            self.top -= 1
            self.current -= 1
        self.settle()

    def home(self):
        self.top = self.current = 0
        self.settle()

    def end(self):
        self.current = len(self.items) - 1
        if self.page < len(self.items):
            self.top = len(self.items) - self.page
        self.settle()

    def typed(self, ch):
        if 32 <= ord(ch) <= 128:
            self.search += ch.upper()
            for i, text in enumerate(self.items):
                if self.search in text.upper():
                    self.top = self.current = i
                    break
        self.settle()

    def rows(self):
        """(text, highlighted) for every row of the page; None for a blank row."""
        out = []
        for r in range(self.page):
            i = self.top + r
            out.append((self.items[i], i == self.current) if i < len(self.items) else None)
        return out


def screen_cells(pane):
    return parse_screen(pane.escaped())


def page_problems(pane, bar, x, y, width, colours):
    """Differences between the menu rows on the screen and what the bar model says.

    The highlighted row runs its wave (letters change case as it passes), so
    letters are compared without case.
    """
    cells = screen_cells(pane)
    high, normal = colours
    problems = []
    for r, want in enumerate(bar.rows()):
        row = cells[y - 1 + r][x - 1:x - 1 + width] if y - 1 + r < len(cells) else []
        shown = "".join(c[0] for c in row)
        if want is None:
            if shown.strip():
                problems.append(f"row {y + r}: {shown!r} should be blank")
            continue
        text, lit = want
        if shown.rstrip().lower() != text.lower():
            problems.append(f"row {y + r}: {shown.rstrip()!r} should be {text!r}")
            continue
        fg = high if lit else normal
        wrong = {(f, b) for ch, f, b in row[:len(text)] if ch.strip() and (f != fg or b != "40")}
        if wrong:
            problems.append(f"row {y + r} ({text!r}): colours {wrong}, expected {fg} on 40")
    return problems


def wait_until(pane, problems, what, timeout):
    """Waits until problems(pane) finds nothing; a timeout reports what it found last."""
    last = []

    def ok(p):
        last[:] = problems(p)
        return not last

    try:
        pane.wait_for(ok, timeout, what)
    except AssertionError as e:
        raise AssertionError(f"{e}\nproblems: {last}") from None


def wait_menu(pane, bar, ascii=False, timeout=40):
    wait_until(pane, lambda p: page_problems(p, bar, MENU_X, MENU_Y, MENU_W, MENU_COLOURS[ascii]),
               "the main menu", timeout)


def arrows_problem(pane, bar, kind, ascii):
    row = screen_cells(pane)[ARROWS_Y - 1][ARROWS_X[kind] - 1:ARROWS_X[kind] + 1]
    shown = "".join(c[0] for c in row)
    if shown != bar.marks:
        return f"arrows {shown!r}, expected {bar.marks!r}"
    if any(ch.strip() and f != ARROWS_FG[(kind, ascii)] for ch, f, _ in row):
        return f"arrows in {[c[1] for c in row]}, expected {ARROWS_FG[(kind, ascii)]}"
    return None


def catalogue_problems(pane, bar, kind, ascii=False):
    problems = page_problems(pane, bar, CAT_X, CAT_Y, CAT_W, CAT_COLOURS[(kind, ascii)])
    if not problems:
        arrows = arrows_problem(pane, bar, kind, ascii)
        if arrows:
            problems.append(arrows)
    return problems


def wait_catalogue(pane, bar, kind, ascii=False, timeout=40):
    wait_until(pane, lambda p: catalogue_problems(p, bar, kind, ascii), f"the {kind} catalogue",
               timeout)


# --- the viewer ---

PIPE_CODE = re.compile(rb"\|(?:[01][0-9]|2[0-3])")


def source_lines(repo, key):
    """The lines of an article's text as its file holds them."""
    with open(os.path.join(repo, "content", key + ".txt"), "rb") as f:
        data = f.read().split(b"\x1a")[0]
    lines = re.split(rb"\r\n|\r|\n", data)
    if lines and lines[-1] == b"":
        lines.pop()  # a line end that ends the file adds no line
    return lines


def shown_line(line):
    """A source line as the viewer shows it: colour codes gone, 79 columns."""
    return PIPE_CODE.sub(b"", line).decode("cp437")[:79].rstrip()


def saved_text(line):
    """A source line as a save writes it: 255 characters, no colour codes."""
    line = PIPE_CODE.sub(b"", line[:255])
    out, state = bytearray(), 0
    for b in line:
        if b == 0x1B:
            state = 1
        elif b == ord("m") and state == 1:
            state = 2
        if state == 0:
            out.append(b)
        if state == 2:
            state = 0
    return bytes(out)


def expected_save(repo, key, utf8=True):
    """The saved file's bytes: code page 437 turned into UTF-8 in a UTF-8 locale."""
    data = b"".join(saved_text(line) + b"\r\n" for line in source_lines(repo, key))
    return data.decode("cp437").encode("utf-8") if utf8 else data


def done_cells(shown, total):
    shown = min(shown, total)
    return 0 if shown == 0 or total == 0 else round(shown / total * BAR_W)


def bar_problem(pane, done, ascii=False):
    """None when row 23 shows the progress bar with `done` cells filled."""
    cells = screen_cells(pane)[BAR_Y - 1][BAR_X - 1:BAR_X - 1 + BAR_W]
    if ascii:
        want = [("#", "37", "40")] * done + [("=", "37", "40")] * (BAR_W - done)
    else:
        want = [("▀", "37", "40")] * done + [("▀", "90", "40")] * (BAR_W - done)
    if cells != want:
        return (f"bar {''.join(c[0] for c in cells)!r} in {[c[1] for c in cells]}, "
                f"expected {done} of {BAR_W} filled")
    return None


def band_problem(pane, lines, top, first_row, rows=16, ascii=False):
    """None when the band shows the lines from top; in the ASCII mode each glyph
    as its plain-ASCII look-alike."""
    shown = pane.lines()
    for r in range(rows):
        i = top - 1 + r
        if i >= len(lines):
            break
        want = shown_line(lines[i])
        got = shown[first_row - 1 + r][:79].rstrip() if first_row - 1 + r < len(shown) else ""
        if ascii:
            problem = lookalike_problem(want, got)
            if problem:
                return f"row {first_row + r}, {problem}: {got!r} for line {i + 1} {want!r}"
        elif got != want:
            return f"row {first_row + r}: {got!r}, expected line {i + 1} {want!r}"
    return None


def wait_view(pane, lines, top, first_row, ascii=False, timeout=30, band_rows=16):
    """Waits for the viewer to show the page starting at document line `top`."""
    done = done_cells(top + 15, len(lines))
    wait_until(pane, lambda p: [x for x in (band_problem(p, lines, top, first_row, band_rows,
                                                         ascii),
                                            bar_problem(p, done, ascii)) if x],
               f"the page from line {top}", timeout)


def scroll_end_and_home(pane, lines, first_row, ascii=False, band_rows=16):
    wait_view(pane, lines, 1, first_row, ascii, band_rows=band_rows)
    pane.send("End")
    wait_view(pane, lines, max(len(lines) - 15, 1), first_row, ascii, band_rows=band_rows)
    pane.send("Home")
    wait_view(pane, lines, 1, first_row, ascii, band_rows=band_rows)


def check_header(pane, title, author, category, ascii, columns):
    """The header's labels with their fields, each field in one colour.

    `columns` keeps the field columns of the first article: every header is the
    same screen, so every field starts where the first one did.
    """
    cells = screen_cells(pane)
    found = []
    for y, label, text in ((2, "Article", title), (3, "Author", author), (4, "Category", category)):
        row = pane.row(y)
        at = row.find(label + " " + text)
        assert at >= 0, (y, row, text)
        col = at + len(label) + 1
        found.append(col)
        field = cells[y - 1][col:col + len(text)]
        assert "".join(c[0] for c in field) == text, (y, field)
        assert len({(f, b) for _, f, b in field}) == 1, (y, text, field)
        rest = row[col + len(text):col + len(text) + 2]
        assert not rest.strip(), (y, row)  # nothing of the marker left after the field
    header = "\n".join(pane.lines()[:6])
    if ascii:
        assert not any(ch in header for ch in BLOCKS), header
    else:
        assert any(ch in header for ch in BLOCKS), header
    assert "!" not in header, header  # every marker was blanked
    if columns:
        assert found == columns, (found, columns)
    else:
        columns.extend(found)


def open_article(run, ctx, row, columns, ascii=False, save_as=None):
    """Enter on a catalogue row: the article under its header, to its end and back."""
    menu, key, title, author, category = row
    p = run.pane
    p.send("Enter")
    p.wait_for(lambda q: title in q.row(2) and author in q.row(3) and category in q.row(4),
               40, f"the header of {title!r}")
    lines = source_lines(ctx.repo, key)
    wait_view(p, lines, 1, 7, ascii)
    check_header(p, title, author, category, ascii, columns)
    files = run.temp_files()
    assert f"{key}.txt" in files and f"{key}_hdr.ans" in files, files
    scroll_end_and_home(p, lines, 7, ascii)
    if save_as:
        page = p.lines()
        p.send("C-s")
        p.wait_for("Enter Filename:", 15)
        p.send_text(save_as)
        p.send("Enter")
        p.wait_for(lambda q: " YES " in q.text() and " NO " in q.text(), 15, "the yes/no prompt")
        p.send("y")
        target = os.path.join(run.prog_dir, save_as)
        p.wait_for(lambda q: "Saved as" in q.text() and target in q.text().replace("\n", ""), 15,
                   "the saved file's path")
        p.send("q")
        p.wait_for(lambda q: q.lines() == page, 15, "the page back after saving")
        with open(target, "rb") as f:
            assert f.read() == expected_save(ctx.repo, key)
    p.send("Escape")


def wait_logo(pane):
    """The logo drawn, and its credit flashed in at column 3 of row 24."""
    credit = "logo by umbra of vora"

    def flashed(q):
        row = screen_cells(q)[23][2:2 + len(credit)]
        # Each letter flashes grey, red, bright red; bright red is where it stays.
        # (A blank shows no foreground, so only the letters' colours count.)
        return "".join(c[0] for c in row) == credit and all(c[1] == "91" for c in row
                                                            if c[0] != " ")

    pane.wait_for(flashed, 60, "the logo's credit")
    cells = screen_cells(pane)
    art = [c for row in cells[:23] for c in row if c[0] in BLOCKS]
    assert len(art) > 400, len(art)
    assert len({f for _, f, _ in art}) >= 3, {f for _, f, _ in art}


def wait_help_and_leave(pane):
    pane.wait_for(lambda q: "press any key" in q.text(), 40, "the help screen")
    assert "in every menu" in pane.text() and "in the viewer" in pane.text(), pane.text()
    # A key pressed while the screen still draws only goes to the player: retry.
    for _ in range(10):
        pane.send("q")
        try:
            pane.wait_for(lambda q: "press any key" not in q.text(), 5, "the help screen to go")
            return
        except AssertionError:
            continue
    raise AssertionError("the help screen stayed:\n" + pane.text())


def open_tracks_and_close(pane, bar):
    """'t' opens the tracks window over the screen; its last row closes it."""
    before = [line.lower() for line in pane.lines()]
    pane.send("t")
    pane.wait_for(lambda q: "Tracks..." in q.row(1), 20, "the tracks window")
    tracks = Bar(["blinded monarch          -  36kb  - 3:12",
                  "chip party               -  87kb  - 4:18",
                  "sparta external remix    -  54kb  - 1:50",
                  "aryx                     -  21kb  - 2:20",
                  "mechanism eight          - 746kb  - 6:25", CLOSE], 6)
    wait_until(pane, lambda p: tracks_problems(p, tracks), "the tracks rows", 20)
    tracks.end()
    pane.send("End")
    wait_until(pane, lambda p: tracks_problems(p, tracks), f"{CLOSE} highlighted", 20)
    pane.send("Enter")
    bar.repainted()
    bar.typed("t")
    pane.wait_for(lambda q: "Tracks..." not in q.row(1), 30, "the tracks window to close")
    return before


def tracks_problems(pane, tracks):
    """The tracks rows: yellow on red for the highlight, bright red on red for the rest."""
    cells = screen_cells(pane)
    problems = []
    for r, (text, lit) in enumerate(tracks.rows()):
        row = cells[1 + r][5:5 + 45]
        shown = "".join(c[0] for c in row).rstrip()
        if shown.lower() != text.lower():
            problems.append(f"row {2 + r}: {shown!r}")
            continue
        fg = "93" if lit else "91"
        if any(ch.strip() and (f, b) != (fg, "41") for ch, f, b in row[:len(text)]):
            problems.append(f"row {2 + r} colours")
    return problems


def same_screen_except(pane, before, skip_rows=()):
    now = [line.lower() for line in pane.lines()]
    return all(now[i] == before[i] for i in range(min(len(now), len(before)))
               if i + 1 not in skip_rows)


# --- the session ---

def session(ctx, binary, env):
    with Run(ctx, binary=binary, env=env) as run:
        p = run.pane
        wait_logo(p)
        menu = Bar(MENU_ROWS, MENU_PAGE)
        wait_menu(p, menu)  # the menu follows the logo by itself
        assert run.temp_files() == ["menu1.ans"]

        # The editorial, to its end and back.
        p.send("Enter")
        editorial = source_lines(ctx.repo, "editorial")
        wait_view(p, editorial, 1, 5)
        assert {"edit.ans", "editorial.txt"} <= set(run.temp_files())
        scroll_end_and_home(p, editorial, 5)
        p.send("Escape")
        menu.run(0)
        wait_menu(p, menu)
        assert run.temp_files() == ["menu1.ans"]

        # The tracks window over the main menu, closed again.
        before = open_tracks_and_close(p, menu)
        wait_menu(p, menu)
        p.wait_for(lambda q: same_screen_except(q, before, range(MENU_Y, MENU_Y + 5)), 20,
                   "the main menu's background back")

        # Every article, one of them saved.
        p.send("Down")
        menu.down()
        wait_menu(p, menu)
        p.send("Enter")
        columns = []
        articles = Bar([a[0] for a in ARTICLES] + [BACK], CAT_PAGE)
        articles.run(0)
        wait_catalogue(p, articles, "articles")
        for i, row in enumerate(ARTICLES):
            if i > 0:
                p.send("Down")
                articles.down()
                wait_catalogue(p, articles, "articles")
            open_article(run, ctx, row, columns, save_as="news-saved.txt" if i == 0 else None)
            articles.run(i)
            wait_catalogue(p, articles, "articles")
            files = run.temp_files()
            assert f"{row[1]}.txt" not in files and f"{row[1]}_hdr.ans" not in files, files

        # Help from the catalogue, and back to its background and rows.
        background = [line.lower() for line in p.lines()[:12]]
        p.send("h")
        wait_help_and_leave(p)
        articles.repainted()
        articles.typed("h")
        wait_catalogue(p, articles, "articles")
        assert [line.lower() for line in p.lines()[:12]] == background
        assert "tmp.ans" not in run.temp_files()

        # The tracks window over the catalogue.
        before = open_tracks_and_close(p, articles)
        wait_catalogue(p, articles, "articles")
        p.wait_for(lambda q: same_screen_except(q, before, range(CAT_Y, ARROWS_Y + 1)), 20,
                   "the catalogue's background back")

        # "a" twice: the next article in plain ASCII, then in blocks again; the
        # open catalogue keeps its own colours.
        for ascii in (True, False):
            p.send("a")
            articles.ascii = ascii  # marks drawn from now on are look-alikes, or not
            articles.typed("a")
            wait_catalogue(p, articles, "articles")
            p.send("Home")
            articles.home()
            wait_catalogue(p, articles, "articles")
            open_article(run, ctx, ARTICLES[0], columns, ascii=ascii)
            articles.run(0)
            wait_catalogue(p, articles, "articles")

        # "[ b a c k ]" leaves; the main menu remembers the articles row.
        p.send("End")
        articles.end()
        wait_catalogue(p, articles, "articles")
        p.send("Enter")
        menu.run(1)
        wait_menu(p, menu)

        # Every tutorial.
        p.send("Down")
        menu.down()
        wait_menu(p, menu)
        p.send("Enter")
        tutors = Bar([t[0] for t in TUTORIALS] + [BACK], CAT_PAGE)
        tutors.run(0)
        wait_catalogue(p, tutors, "tutors")
        assert {"articles.ans", "tutors.ans"} <= set(run.temp_files())
        for i, row in enumerate(TUTORIALS):
            if i > 0:
                p.send("Down")
                tutors.down()
                wait_catalogue(p, tutors, "tutors")
            open_article(run, ctx, row, columns)
            tutors.run(i)
            wait_catalogue(p, tutors, "tutors")
        p.send("Escape")
        menu.run(2)
        wait_menu(p, menu)

        # The pace keys change only how fast screens draw: the menu stays as it is.
        for key in ("+", "-"):
            p.send(key)
            menu.typed(key)
            wait_menu(p, menu)
        p.send("Up")
        menu.up()
        wait_menu(p, menu)

        status = run.exit_with_x()
        assert status == 0, status
        assert_banner_last(p)
        assert p.stty_unchanged()
        assert run.files() == ["news-saved.txt"], run.files()
        return p.text()


def test_full_session(ctx):
    session(ctx, ctx.bin, ENV)


def test_full_session_under_sanitizers(ctx):
    asan_bin = ctx.need_asan_bin()
    with SanitizerLogs() as san:
        env = dict(ENV, **san.env)
        screen = session(ctx, asan_bin, env)
        san.assert_clean(screen)
