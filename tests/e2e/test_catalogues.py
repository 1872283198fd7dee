"""The catalogues, the articles under their header, the two pages, help and save."""

import os

from common import Run, assert_clean, assert_drawn_in_lookalikes
from tmuxlib import cells_with_colour

TUTORIALS = [
    ("[avg] hex editing with dd", "ddhex", "hex editing with dd", "https://bytecraft.example",
     "cracking/programming"),
    ("[bgn] assembly lesson #3", "asmtut", "assembly x03 [basic]", "The Asm Grotto", "programming"),
    ("[bgn] floppy memories", "floppies", "floppy memories", "qbit", "dos/vm"),
    ("[avg] cross compiling tips", "cross", "cross compiling tips", "qbit", "programming"),
    ("[bgn] enigma bbs installation in rpi", "enigmain", "enigma bbs installation in rpi", "qbit",
     "enigma/bbs"),
    ("[adv] fire demo", "fire", "fire demo", "emberly", "programming/demo"),
    ("[bgn] lines and circles", "lines", "lines and circles", "arcturus", "programming/demo"),
    ("[avg] framebuffer graphics for rpi", "firepi", "framebuffer graphics for rpi", "qbit",
     "demo/programming"),
    ('[avg] "webapps" with mystic bbs', "webapps", '"webapps" with mystic bbs', "qbit", "bbs/vps"),
]
ARTICLES = [
    ("da news", "news", "news from the scene", "qbit", "info/gossip"),
    ("dos in 2018?", "dosapps", "dos in 2018?", "qbit", "dos/retro"),
    ("interview with guestchat", "guestchat", "Interview with Guestchat", "qbit", "Q&A"),
    ("8bit-ish graphic style", "bitgr", "8bit-ish graphic style", "qbit", "graphics"),
    ("python bbs... when?", "pythonbbs", "python bbs... when?", "qbit", "opinion/bbs"),
    ("dark web? dark bbs?", "fsbbs", "dark web? dark bbs?", "qbit", "opinion/bbs"),
    ("cross compile with dos?", "crossdos", "cross compile with dos?", "qbit",
     "opinion/bbs/programming"),
    ("zipslip and wwiv", "zipslip", "zipslip and wwiv", "qbit", "history/hack/attack"),
    ("beware of colourama", "colorama", "beware of colourama", "Phosphor Wire", "k0da"),
    ("no phreak", "phreak", "no phreak", "Phosphor Wire", "k0da"),
]
BRIGHT = {"articles": "92", "tutors": "91"}  # highlight colours of the block forms


def catalogue_row(pane, i):
    return pane.row(14 + i)[17:61]


def highlighted(pane, kind):
    """Index (on screen, 0-6) of the catalogue row drawn in the highlight colour."""
    esc = pane.escaped().split("\n")
    for i in range(7):
        cells = [c for c in cells_with_colour(esc[13 + i])[17:61] if c[0].strip()]
        if cells and all(fg == BRIGHT[kind] for _, fg, _ in cells):
            return i
    return None


def bar_shown(pane):
    """The viewer's progress bar stands in row 23, columns 37 to 71: the page is
    drawn and the viewer waits for keys (a key sent while the header still
    draws would only stop the drawing; the header's own art may reach row 23)."""
    cells = pane.row(23)[36:71]
    return len(cells) == 35 and (set(cells) <= set("▀") or set(cells) <= set("#="))


def bar_full(pane):
    """The progress bar shows 100 %: no cell left in the rest colour (dark grey)."""
    cells = cells_with_colour(pane.escaped().split("\n")[22])[36:71]
    return len(cells) == 35 and all(fg != "90" for _, fg, _ in cells)


def open_catalogue(run, index):
    """From the main menu, opens main-menu row index (1 articles, 2 tutorials)."""
    p = run.pane
    for _ in range(index):
        p.send("Down")
    p.send("Enter")
    first = (ARTICLES if index == 1 else TUTORIALS)[0][0]
    p.wait_for(lambda q: catalogue_row(q, 0).lower().startswith(first.lower()), 40,
               "the catalogue")


def wait_article(pane, title, author, category):
    pane.wait_for(lambda q: title in q.row(2) and author in q.row(3) and category in q.row(4),
                  30, f"the header of {title!r}")
    # The viewer's progress bar under the text.
    pane.wait_for(bar_shown, 30, "the progress bar")


def back_to_catalogue(run, kind, expect_row_text):
    p = run.pane
    p.send("Escape")
    p.wait_for(lambda q: any(catalogue_row(q, i).lower().startswith(expect_row_text.lower())
                             for i in range(7)), 40, "the catalogue again")
    p.wait_for(lambda q: highlighted(q, kind) is not None and
               catalogue_row(q, highlighted(q, kind)).lower().startswith(expect_row_text.lower()),
               20, f"{expect_row_text!r} highlighted")


def run_catalogue(ctx, index, rows, kind):
    with Run(ctx) as run:
        run.to_main_menu()
        open_catalogue(run, index)
        for i, (menu, key, title, author, category) in enumerate(rows):
            if i > 0:
                run.pane.send("Down")
                run.pane.wait_for(lambda q: highlighted(q, kind) is not None and
                                  catalogue_row(q, highlighted(q, kind)).lower()
                                  .startswith(menu.lower()), 20, f"{menu!r} highlighted")
            run.pane.send("Enter")
            wait_article(run.pane, title, author, category)
            files = run.temp_files()
            assert f"{key}.txt" in files and f"{key}_hdr.ans" in files, files
            # To the end and back.
            run.pane.send("End")
            run.pane.wait_for(bar_full, 10, "the bar full at the end")
            run.pane.send("Home")
            back_to_catalogue(run, kind, menu)
            files = run.temp_files()
            assert f"{key}.txt" not in files and f"{key}_hdr.ans" not in files, files
        # The last row leaves the catalogue.
        run.pane.send("End")
        run.pane.send("Enter")
        run.pane.wait_for(lambda q: "e x i t" in q.row(14), 40, "the main menu")
        assert run.exit_with_x() == 0
        assert_clean(run)


def test_every_tutorial_opens_under_its_header(ctx):
    run_catalogue(ctx, 2, TUTORIALS, "tutors")


def test_every_article_opens_under_its_header(ctx):
    run_catalogue(ctx, 1, ARTICLES, "articles")


def test_third_tutorial_comes_back_highlighted_and_escape_leaves(ctx):
    with Run(ctx) as run:
        run.to_main_menu()
        open_catalogue(run, 2)
        run.pane.send("Down", "Down", "Enter")
        wait_article(run.pane, *TUTORIALS[2][2:])
        back_to_catalogue(run, "tutors", "[bgn] floppy memories")
        run.pane.send("Escape")
        run.pane.wait_for(lambda q: "e x i t" in q.row(14), 40, "the main menu")
        # The main menu remembers the tutorials row; entering again starts on the first row.
        run.pane.send("Enter")
        run.pane.wait_for(lambda q: catalogue_row(q, 0).startswith(TUTORIALS[0][0]), 40,
                          "the tutorials again")
        run.pane.wait_for(lambda q: highlighted(q, "tutors") == 0, 20, "the first row")
        assert run.exit_with_x() == 0


def test_pages_open_and_leave_no_files(ctx):
    with Run(ctx) as run:
        run.to_main_menu()
        p = run.pane
        for down, names in ((0, ("edit.ans", "editorial.txt")), (3, ("about.ans", "about.txt"))):
            for _ in range(down):
                p.send("Down")
            p.send("Enter")
            p.wait_for(lambda q: bar_shown(q) and "e x i t" not in q.row(14),
                       40, "the page")
            files = run.temp_files()
            assert all(n in files for n in names), files
            p.send("Escape")
            p.wait_for(lambda q: "e x i t" in q.row(14), 40, "the main menu")
            files = run.temp_files()
            assert not any(n in files for n in names), files
            p.send("Home")
        assert run.exit_with_x() == 0
        assert_clean(run)


def test_help_window_and_save(ctx):
    with Run(ctx) as run:
        run.to_main_menu()
        open_catalogue(run, 1)
        p = run.pane
        p.send("Enter")
        wait_article(p, *ARTICLES[0][2:])
        p.wait_for(bar_shown, 30, "the page")
        p.wait_still()
        page = p.lines()
        p.send("F1")
        p.wait_for("CTRL + S : Save file to disk", 10)
        p.send("q")
        p.wait_for(lambda q: q.lines() == page, 10, "the page restored")
        # Save under a new name, answering YES.
        p.send("C-s")
        p.wait_for("Enter Filename:", 10)
        p.send_text("saved.txt")
        p.send("Enter")
        p.send("y")
        target = os.path.join(run.prog_dir, "saved.txt")
        p.wait_for(lambda q: "Saved as" in q.text() and target in q.text(), 10, "the saved path")
        p.send("q")
        p.wait_for(lambda q: q.lines() == page, 10, "the page after saving")
        with open(target, "rb") as f:
            data = f.read()
        assert b"\x1b" not in data and data.endswith(b"\r\n") and b"\n" not in data.replace(
            b"\r\n", b""), data[:200]
        assert b"|07" not in data and b"|15" not in data
        # The same name again leaves the file as it was.
        os.utime(target, (1, 1))
        p.send("C-s")
        p.wait_for("Enter Filename:", 10)
        p.send_text("saved.txt")
        p.send("Enter")
        p.send("y")
        p.wait_for(lambda q: "Not saved" in q.text() and "exists already" in q.text(), 10,
                   "the reason nothing was saved")
        p.send("q")
        p.wait_for(lambda q: q.lines() == page, 10, "the page after the second save")
        assert os.stat(target).st_mtime == 1
        with open(target, "rb") as f:
            assert f.read() == data
        # A name with a path in it writes nothing anywhere.
        p.send("C-s")
        p.wait_for("Enter Filename:", 10)
        p.send_text("../escaped.txt")
        p.send("Enter")
        p.send("y")
        p.wait_for(lambda q: "Not saved" in q.text() and "cannot be a file name" in q.text(), 10,
                   "the refused name")
        p.send("q")
        p.wait_for(lambda q: q.lines() == page, 10, "the page after a refused name")
        assert not os.path.exists(os.path.join(os.path.dirname(run.prog_dir), "escaped.txt"))
        back_to_catalogue(run, "articles", ARTICLES[0][0])
        assert run.exit_with_x() == 0
        assert sorted(os.listdir(run.prog_dir)) == ["saved.txt", "vora"]


def test_ascii_switch_inside_a_catalogue(ctx):
    with Run(ctx) as run:
        run.to_main_menu()
        open_catalogue(run, 1)
        p = run.pane
        art_before = [l[:17] for l in p.lines()[:25]]  # the art left of the rows
        assert any(ch in "".join(art_before) for ch in "█▓▒░▄▀"), art_before
        p.send("a")
        # Read after "a": the highlight moves once "a" has been handled. The open
        # catalogue keeps its colours (the rows are redrawn the same), and the art
        # already on the screen stays as it was drawn.
        p.send("Down")
        p.wait_for(lambda q: highlighted(q, "articles") == 1, 10,
                   "the block-form highlight on the second row")
        assert [l[:17] for l in p.lines()[:25]] == art_before
        p.send("Up")
        p.wait_for(lambda q: highlighted(q, "articles") == 0, 10, "the block-form highlight")
        p.send("Enter")
        wait_article(p, *ARTICLES[0][2:])
        # The header is now the plain-ASCII one: no code-page-437 blocks in it.
        header = "\n".join(p.lines()[:6])
        assert not any(ch in header for ch in "█▓▒░▄▀"), header
        back_to_catalogue(run, "articles", ARTICLES[0][0])
        # Back in the catalogue: its background is still the block form chosen at
        # entry, now drawn in plain-ASCII look-alikes.
        p.wait_for(lambda q: all(l[:17].isascii() for l in q.lines()[:25]), 20,
                   "the catalogue in look-alikes")
        assert_drawn_in_lookalikes(art_before, [l[:17] for l in p.lines()[:25]])
        assert run.exit_with_x() == 0


def test_save_name_longer_than_the_field_is_limited_in_sight(ctx):
    # A 300-character paste into the save prompt: the field takes 49, and the
    # prompt says so while it refuses the rest; the text is saved under the 49.
    with Run(ctx) as run:
        run.to_main_menu()
        open_catalogue(run, 1)
        p = run.pane
        p.send("Enter")
        wait_article(p, *ARTICLES[0][2:])
        p.send("C-s")
        p.wait_for("Enter Filename:", 10)
        assert "at most" not in p.text()
        p.send_text("n" * 296 + ".txt")
        p.wait_for(lambda q: "Enter Filename: (49 at most)" in q.row(13), 10, "the limit note")
        p.wait_for(lambda q: "n" * 49 in q.row(14), 10, "the full field")
        p.send("Enter")
        p.send("y")
        target = os.path.join(run.prog_dir, "n" * 49)
        p.wait_for(lambda q: "Saved as" in q.text(), 10, "the saved path")
        assert os.path.isfile(target), os.listdir(run.prog_dir)
        p.send("q")
        back_to_catalogue(run, "articles", ARTICLES[0][0])
        assert run.exit_with_x() == 0
