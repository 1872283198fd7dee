"""The magazine in different terminals, locales and sizes.

A short session (main menu, articles, the first article, back, exit) in tmux
and in GNU screen; the bytes sent in a locale that is not UTF-8; a terminal too
small, one of 50 rows, and one resized while a screen draws; and xterm on a
virtual X display, photographed.
"""

import fcntl
import os
import pty
import select
import shlex
import shutil
import signal
import struct
import subprocess
import tempfile
import termios
import time

from common import FULL_USAGE, MENU_ROWS, Run, assert_banner_last
from test_catalogues import ARTICLES
from test_session import (BACK, CAT_PAGE, ENV, MENU_PAGE, PIPE_CODE, Bar, open_article,
                          source_lines, wait_catalogue, wait_logo, wait_menu, wait_until)
from tmuxlib import Pane, fresh_program_dir, screen_cells

AFTER = "after-the-program"


class Place:
    """What open_article needs of a run: the pane and the program directory."""

    def __init__(self, pane, prog_dir):
        self.pane, self.prog_dir = pane, prog_dir

    def temp_files(self):
        return sorted(os.listdir(self.pane.run_dir()))


def short_session(ctx, pane, prog_dir):
    """Main menu, the articles, the first article to its end and back, the
    catalogue again; leaves the program in the catalogue."""
    menu = Bar(MENU_ROWS, MENU_PAGE)
    wait_menu(pane, menu, timeout=60)
    pane.send("Down")
    menu.down()
    wait_menu(pane, menu)
    pane.send("Enter")
    articles = Bar([a[0] for a in ARTICLES] + [BACK], CAT_PAGE)
    articles.run(0)
    wait_catalogue(pane, articles, "articles")
    open_article(Place(pane, prog_dir), ctx, ARTICLES[0], [])
    articles.run(0)
    wait_catalogue(pane, articles, "articles")


def test_short_session_in_tmux(ctx):
    with Run(ctx, env=ENV) as run:
        short_session(ctx, run.pane, run.prog_dir)
        assert run.exit_with_x() == 0
        assert_banner_last(run.pane)
        assert run.pane.stty_unchanged()
        assert run.files() == []


def test_short_session_in_gnu_screen(ctx):
    """screen runs in the tmux pane and the program runs in screen: what the
    pane shows is screen's rendering of the program."""
    assert shutil.which("screen"), \
        "GNU screen is not installed (scripts/install-deps.sh --test)"
    prog_dir, exe = fresh_program_dir(ctx.bin)
    work = tempfile.mkdtemp(prefix="vora-screen-")
    sockets = os.path.join(work, "sockets")
    os.mkdir(sockets, 0o700)
    rc = os.path.join(work, "screenrc")
    with open(rc, "w") as f:
        f.write("startup_message off\nvbell off\nhardstatus off\n")
    q = {name: shlex.quote(os.path.join(work, name)) for name in ("status", "before", "after")}
    # Inside screen: the program between two stty records, then a plain line,
    # then the shell waits so the screen stays to be read.
    inner = (f"stty -g > {q['before']}; {shlex.quote(exe)} --silent; echo $? > {q['status']}.part;"
             f" stty -g > {q['after']}; printf '%s\\n' {AFTER};"
             f" mv {q['status']}.part {q['status']}; exec sleep 600")
    env = dict(ENV, SCREENDIR=sockets)
    name = f"vora-e2e-{os.getpid()}-{id(work)}"
    pane = Pane(["screen", "-U", "-c", rc, "-S", name, "sh", "-c", inner], env=env)
    try:
        short_session(ctx, pane, prog_dir)
        pane.send("x")
        status_file = os.path.join(work, "status")
        pane.wait_for(lambda p: os.path.exists(status_file), 30, "the program to end")
        with open(status_file) as f:
            assert f.read().strip() == "0"
        pane.wait_for(AFTER, 10)
        lines = [l.rstrip() for l in pane.lines()]
        assert lines[:5] == ["", ">  VORA emag.", "   https://vora.example", "", AFTER], lines[:6]
        row = screen_cells(pane.escaped())[4]
        assert all(fg == "" and bg == "" for _, fg, bg in row[:len(AFTER)]), row[:len(AFTER)]
        assert pane.cursor_visible()
        with open(os.path.join(work, "before")) as b, open(os.path.join(work, "after")) as a:
            assert b.read() == a.read()
        assert sorted(os.listdir(prog_dir)) == ["vora"], os.listdir(prog_dir)
    finally:
        subprocess.run(["screen", "-S", name, "-X", "quit"], env=dict(os.environ, **env),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        pane.close()
        shutil.rmtree(work, ignore_errors=True)
        shutil.rmtree(prog_dir, ignore_errors=True)


# --- a locale that is not UTF-8 ---

class PtyRun:
    """The program on a pseudo-terminal of our own, every byte it sends kept."""

    def __init__(self, binary, env, rows=25, cols=80, args=("--silent",)):
        self.prog_dir, exe = fresh_program_dir(binary)
        self.cwd = tempfile.mkdtemp(prefix="vora-pty-")
        self.out = bytearray()
        self.mark = 0
        self.pid, self.fd = pty.fork()
        if self.pid == 0:  # the child: the pty is its terminal
            try:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
                os.chdir(self.cwd)
                os.execve(exe, [exe, *args], env)
            finally:
                os._exit(127)

    def read_until(self, needle, timeout=40):
        """Reads until needle has come after the last key sent and the last needle found."""
        end = time.monotonic() + timeout
        while True:
            at = self.out.find(needle, self.mark)
            if at >= 0:
                self.mark = at + len(needle)
                return
            if time.monotonic() >= end:
                break
            ready, _, _ = select.select([self.fd], [], [], 0.1)
            if ready:
                try:
                    data = os.read(self.fd, 65536)
                except OSError:
                    data = b""
                if not data:
                    break
                self.out.extend(data)
        raise AssertionError(f"{needle!r} never came; last bytes: {bytes(self.out[-300:])!r}")

    def send(self, data):
        self.mark = len(self.out)
        os.write(self.fd, data)

    def wait_exit(self, timeout=30):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            pid, status = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                # Whatever was still on its way.
                while select.select([self.fd], [], [], 0.2)[0]:
                    try:
                        data = os.read(self.fd, 65536)
                    except OSError:
                        break
                    if not data:
                        break
                    self.out.extend(data)
                return os.waitstatus_to_exitcode(status)
            time.sleep(0.05)
        raise AssertionError("the program did not end")

    def close(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        except (ProcessLookupError, ChildProcessError):
            pass
        os.close(self.fd)
        shutil.rmtree(self.prog_dir, ignore_errors=True)
        shutil.rmtree(self.cwd, ignore_errors=True)


def first_words(ctx, key):
    """A run of plain words from the first page of an article, as its page sends them."""
    best = b""
    for line in source_lines(ctx.repo, key)[:16]:
        for part in PIPE_CODE.split(line):
            for words in part.split(b"  "):
                if all(32 <= b < 127 for b in words) and len(words.strip()) > len(best):
                    best = words.strip()
    assert len(best) >= 15, best
    return best


def test_c_locale_sends_code_page_437_bytes(ctx):
    env = {"PATH": "/usr/bin:/bin", "HOME": ctx.repo, "TERM": "xterm-256color",
           "LANG": "C", "LC_ALL": "C"}
    run = PtyRun(ctx.bin, env)
    try:
        run.read_until(b"e x i t", 60)  # the main menu, after the logo
        run.send(b"\x1b[B")
        run.read_until(b"a r t i c l e s")  # the row redrawn: highlighted
        run.send(b"\r")
        run.read_until(b"da news")
        run.send(b"\r")
        run.read_until(b"news from the scene")
        run.read_until(first_words(ctx, "news"))  # the viewer's page, after the header
        run.send(b"\x1b")
        run.read_until(b"da news")
        run.send(b"x")
        assert run.wait_exit() == 0
        out = bytes(run.out)
        assert b"VORA emag." in out
        # Block characters go out as the code page's own bytes ...
        blocks = (("█", 0xDB), ("▓", 0xB2), ("▒", 0xB1), ("░", 0xB0), ("▄", 0xDC),
                  ("▀", 0xDF))
        for glyph, byte in blocks:
            assert bytes([byte]) in out, f"{glyph} (0x{byte:02X}) never sent"
            assert glyph.encode() not in out, f"{glyph} sent as UTF-8"
        # ... and never as a C1 control (0x9B would start a sequence in some terminals).
        c1 = sorted({b for b in out if 0x80 <= b <= 0x9F})
        assert not c1, [hex(b) for b in c1]
        assert sorted(os.listdir(run.prog_dir)) == ["vora"]
        assert os.listdir(run.cwd) == []
    finally:
        run.close()


# --- sizes ---

def snapshot(pane):
    """The whole screen, cell by cell with colours; letters without case (the
    highlighted row's wave changes them as it runs), blanks by their background
    alone (their foreground shows nowhere, and it is whatever the random screen
    wipe before the menu left in the cells the menu's art steps over)."""
    return [[(ch.lower(), fg if ch != " " else None, bg) for ch, fg, bg in row]
            for row in screen_cells(pane.escaped())]


def snapshot_difference(got, want):
    # The end of a row that tmux leaves out is blank; a black blank (the
    # console's, after the start-up clear) shows the same as one.
    def same(ca, cb):
        blank = lambda c: c is None or (c[0] == " " and c[2] in ("40", ""))
        return ca == cb or (blank(ca) and blank(cb))

    for y in range(max(len(got), len(want))):
        a = got[y] if y < len(got) else []
        b = want[y] if y < len(want) else []
        if a != b:
            for x in range(max(len(a), len(b))):
                ca = a[x] if x < len(a) else None
                cb = b[x] if x < len(b) else None
                if not same(ca, cb):
                    return f"row {y + 1} column {x + 1}: {ca} instead of {cb}"
    return None


def wait_same(pane, want, what, timeout):
    wait_until(pane, lambda p: [d for d in [snapshot_difference(snapshot(p), want)] if d], what,
               timeout)


def test_terminal_too_small_shows_a_notice_until_resized(ctx):
    with Run(ctx, rows=24, env=ENV) as run, Run(ctx, env=ENV) as reference:
        p = run.pane
        p.wait_for(lambda q: q.row(1).startswith("Needs 80x25, terminal is 80x24"), 30,
                   "the size notice")
        notice = screen_cells(p.escaped())[0]
        assert all((fg, bg) == ("97", "41") for _, fg, bg in notice[:60]), notice[:60]
        # The reference is not hurried with ESC either: a logo stopped half-way
        # leaves other colours for the wipe to clear the screen with.
        wait_menu(reference.pane, Bar(MENU_ROWS, MENU_PAGE), timeout=60)
        want = snapshot(reference.pane)
        # The magazine goes on beneath the notice, clipped to the rows there are.
        p.wait_for(lambda q: "e x i t" in q.row(14), 60, "the main menu under the notice")
        assert p.row(1).startswith("Needs 80x25"), p.row(1)
        p.resize(80, 25)
        wait_same(p, want, "the whole main menu after the resize", 30)
        assert run.exit_with_x() == 0
        assert_banner_last(p)
        assert run.files() == []


def test_a_key_takes_the_size_notice_away(ctx):
    with Run(ctx, rows=24, env=ENV) as run:
        p = run.pane
        p.wait_for(lambda q: q.row(1).startswith("Needs 80x25"), 30, "the size notice")
        p.send("Space")
        p.wait_for(lambda q: "Needs" not in q.row(1), 20, "the notice to go")
        # The key only answered the notice: the magazine runs on in 24 rows.
        p.wait_for(lambda q: "e x i t" in q.row(14), 60, "the main menu")
        assert run.exit_with_x() == 0
        assert [l.rstrip() for l in p.lines()[:4]] == ["", ">  VORA emag.",
                                                        "   https://vora.example", ""]


def test_fifty_rows(ctx):
    # A terminal of exactly 50 rows is used at 50 rows: the screens keep to the
    # top 25, and text written from the top (usage, banner) lands there.
    with Run(ctx, args=("--help",), rows=50) as run:
        assert run.pane.wait_exit() == 0
        lines = [l.rstrip() for l in run.pane.lines()]
        n = len(FULL_USAGE)
        assert lines[:n] == [u.rstrip() for u in FULL_USAGE], lines[:n + 1]
        assert not any(lines[n:]), lines
    with Run(ctx, rows=50, env=ENV) as run:
        p = run.pane
        short_session(ctx, p, run.prog_dir)
        assert not any(l.strip() for l in p.lines()[25:50]), p.lines()[25:]
        assert run.exit_with_x() == 0
        assert_banner_last(p)
        assert run.files() == []


def test_resizes_while_the_logo_draws(ctx):
    with Run(ctx, env=ENV) as run, Run(ctx, env=ENV) as reference:
        p = run.pane
        p.wait_for(lambda q: any(ch in q.text() for ch in "█▓▒░"), 30, "the logo drawing")
        for _ in range(8):
            p.send("-")  # the player's pace 30 down to 6: the logo takes a while
        for cols, rows in ((100, 30), (60, 20), (120, 40), (80, 25)):
            p.resize(cols, rows)
            p.wait_for(lambda q: q.size() == (cols, rows), 10, f"the pane at {cols}x{rows}")
        assert "tmp.ans" in run.temp_files(), "the logo ended before the resizes did"
        p.send("*")  # back to the normal pace
        wait_logo(reference.pane)
        logo = snapshot(reference.pane)
        wait_logo(p)
        wait_same(p, logo, "the same logo as undisturbed", 10)
        menu = Bar(MENU_ROWS, MENU_PAGE)
        wait_menu(reference.pane, menu, timeout=60)
        wait_menu(p, menu, timeout=60)
        want = snapshot(reference.pane)
        wait_same(p, want, "the same main menu as undisturbed", 10)
        assert run.exit_with_x() == 0
        assert_banner_last(p)
        assert run.files() == []


# --- xterm on a virtual display ---

X_TOOLS = ("Xvfb", "xterm", "xdotool", "import", "convert", "fc-list")
# The face xterm draws with (Debian's fonts-dejavu-core, installed by the test
# set-up): it has the block elements and shades the art is made of. xterm's
# default bitmap font does not, and draws most of them as blanks.
XTERM_FACE = "DejaVu Sans Mono"
ART_GLYPHS = "2580 2584 2588 258c 2590 2591 2592 2593 25a0"
# Without COLORTERM xterm answers the program's palette query, so the PC
# colours come as the 256-colour cube and grey-ramp entries nearest the VGA
# palette (not xterm's own 16, where light grey is 229 and green 205).
XTERM_WHITE, XTERM_GREY, XTERM_DARK_GREY = (255, 255, 255), (168, 168, 168), (88, 88, 88)
XTERM_GREEN, XTERM_BRIGHT_GREEN = (0, 175, 0), (95, 255, 95)


class Shot:
    """One screenshot of the xterm window, read back as pixels."""

    def __init__(self, display, window, path):
        env = dict(os.environ, DISPLAY=display)
        subprocess.run(["import", "-window", window, path], env=env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        size = subprocess.run(["identify", "-format", "%w %h", path], check=True,
                              stdout=subprocess.PIPE, text=True).stdout.split()
        self.w, self.h = int(size[0]), int(size[1])
        self.rgb = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                                  stdout=subprocess.PIPE).stdout
        self.path = path
        # xterm draws 80 by 25 cells inside a border of 2 pixels.
        self.cw, self.ch = (self.w - 4) // 80, (self.h - 4) // 25

    def colours_in(self, col, row, width=1):
        """The pixel colours of cells col..col+width-1 of row (1-based)."""
        found = set()
        y0, x0 = 2 + (row - 1) * self.ch, 2 + (col - 1) * self.cw
        for y in range(y0, y0 + self.ch):
            for x in range(x0, x0 + width * self.cw):
                i = (y * self.w + x) * 3
                found.add(tuple(self.rgb[i:i + 3]))
        return found

    def distinct(self):
        out = subprocess.run(["identify", "-format", "%k", self.path], check=True,
                             stdout=subprocess.PIPE, text=True).stdout
        return int(out)


BLACK = (0, 0, 0)


def _text_in(s, col, row, text, colour):
    """Each letter's cell drawn in colour on black, each blank all black."""
    for i, ch in enumerate(text):
        want = {BLACK} if ch == " " else {BLACK, colour}
        if s.colours_in(col + i, row) != want:
            return False
    return True


def _main_menu_shown(s, lit=0):
    return all(_text_in(s, 53, 10 + i, text, XTERM_WHITE if i == lit else XTERM_DARK_GREY)
               for i, text in enumerate(MENU_ROWS))


def _catalogue_shown(s):
    return (_text_in(s, 18, 14, ARTICLES[0][0], XTERM_BRIGHT_GREEN) and
            all(_text_in(s, 18, 14 + i, ARTICLES[i][0], XTERM_GREEN) for i in range(1, 7)))


def _article_shown(s):
    # The progress bar: its filled start in grey, its rest in dark grey.
    return (XTERM_GREY in s.colours_in(37, 23) and XTERM_DARK_GREY in s.colours_in(71, 23) and
            XTERM_GREY not in s.colours_in(71, 23))


def test_xterm_on_a_virtual_display(ctx):
    missing = [t for t in X_TOOLS if not shutil.which(t)]
    assert not missing, f"{', '.join(missing)} not installed (scripts/install-deps.sh --test)"
    faces = subprocess.run(["fc-list", f":charset={ART_GLYPHS}", "family"], check=True,
                           stdout=subprocess.PIPE, text=True).stdout
    assert XTERM_FACE in {f.strip() for line in faces.splitlines() for f in line.split(",")}, \
        f"{XTERM_FACE} with the block glyphs is not installed: {faces!r}"
    screens = os.path.join(ctx.repo, "build-e2e", "screens")
    os.makedirs(screens, exist_ok=True)
    prog_dir, exe = fresh_program_dir(ctx.bin)
    work = tempfile.mkdtemp(prefix="vora-x-")
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "800x600x24",
                             "-nolisten", "tcp"], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    xterm = None
    try:
        ready, _, _ = select.select([read_end], [], [], 30)
        assert ready, "Xvfb did not start"
        display = ":" + os.read(read_end, 32).decode().strip()
        env = dict(os.environ, DISPLAY=display, LANG="C.UTF-8", LC_ALL="C.UTF-8", COLORTERM="")
        status = os.path.join(work, "status")
        inner = f"{shlex.quote(exe)} --silent; echo $? > {shlex.quote(status)}; exec sleep 600"
        # Without antialiasing every pixel of a cell is its foreground or its background.
        xterm = subprocess.Popen(["xterm", "-fa", XTERM_FACE + ":antialias=false", "-fs", "9",
                                  "-geometry", "80x25+0+0", "-e", "sh", "-c", inner],
                                 env=env, cwd=work, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        window = subprocess.run(["timeout", "30", "xdotool", "search", "--sync", "--onlyvisible",
                                 "--class", "xterm"], env=env, stdout=subprocess.PIPE,
                                text=True).stdout.split()
        assert window, "no xterm window"
        window = window[0]
        # Keys go where the pointer is: put it over the window.
        subprocess.run(["xdotool", "mousemove", "--window", window, "50", "50"], env=env,
                       check=True)

        def shot_when(shown, name, what, timeout=60):
            path = os.path.join(screens, name)
            end = time.monotonic() + timeout
            while time.monotonic() < end:
                s = Shot(display, window, path)
                if shown(s):
                    return s
                time.sleep(0.2)
            raise AssertionError(f"xterm never showed {what}; last shot in {path}")

        def key(name):
            subprocess.run(["xdotool", "key", name], env=env, check=True)

        menu = shot_when(_main_menu_shown, "xterm-main-menu.png", "the main menu")
        key("Down")
        shot_when(lambda s: _main_menu_shown(s, lit=1), "xterm-step.png",
                  "the articles row highlighted", 20)
        key("Return")
        shot_when(_catalogue_shown, "xterm-articles.png", "the articles catalogue")
        key("Return")
        article = shot_when(_article_shown, "xterm-article.png", "the first article")
        for s in (menu, article):
            assert s.distinct() >= 6, (s.path, s.distinct())
        key("Escape")
        shot_when(_catalogue_shown, "xterm-articles.png", "the catalogue again")
        key("x")
        end = time.monotonic() + 30
        while not os.path.exists(status) and time.monotonic() < end:
            time.sleep(0.1)
        with open(status) as f:
            assert f.read().strip() == "0"
        assert sorted(os.listdir(prog_dir)) == ["vora"]
        os.remove(os.path.join(screens, "xterm-step.png"))
    finally:
        if xterm:
            xterm.kill()
            xterm.wait()
        xvfb.kill()
        xvfb.wait()
        os.close(read_end)
        shutil.rmtree(work, ignore_errors=True)
        shutil.rmtree(prog_dir, ignore_errors=True)
