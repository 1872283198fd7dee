"""Every way the program ends, and the terminal and the folders it leaves behind.

Whatever the way out, the terminal must be as it was found: the same stty
settings, the cursor shown, no colour left switched on (the shell's next line
is printed plain), and no temporary file left in the program directory or the
working directory.
"""

import fcntl
import os
import shutil
import signal
import struct
import subprocess
import tempfile
import termios
import time

from common import BANNER, Run
from test_catalogues import ARTICLES, open_catalogue, wait_article
from tmuxlib import fresh_program_dir, screen_cells

AFTER = "after-the-program"
ENV = {"COLORTERM": ""}
TERMINATION = (signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT)


def start(ctx, **kw):
    kw.setdefault("env", ENV)
    # From a fresh line: a program ended by a signal leaves the cursor anywhere.
    return Run(ctx, after=f"printf '\\n%s\\n' {AFTER}", **kw)


def assert_terminal_restored(run):
    """The stty settings, the cursor and the colours as they were before the run."""
    p = run.pane
    assert p.stty_unchanged(), "stty settings changed"
    p.wait_for(AFTER, 10)
    assert p.cursor_visible(), "cursor left hidden"
    rows = screen_cells(p.escaped())
    for row in rows:
        text = "".join(c[0] for c in row)
        if AFTER in text:
            at = text.index(AFTER)
            cells = row[at:at + len(AFTER)]
            assert all(fg == "" and bg == "" for _, fg, bg in cells), cells
            return
    raise AssertionError(f"{AFTER!r} not on the screen:\n{p.text()}")


def assert_banner_then_shell(run):
    """The exit banner on a cleared screen, then only the shell's own line."""
    lines = [l.rstrip() for l in run.pane.lines()]
    assert lines[:4] == BANNER, lines[:7]
    assert lines[4:6] == ["", AFTER], lines[:7]
    assert not any(lines[6:]), lines


def assert_no_files(run):
    assert run.files() == [], f"files left: {run.files()}"


def test_exit_row_ends_with_banner(ctx):
    with start(ctx) as run:
        run.to_main_menu()
        p = run.pane
        p.send("End")
        p.wait_for(lambda q: "E X I T" in q.row(14).upper() and
                   screen_cells(q.escaped())[13][52][1] == "97", 20, "e x i t highlighted")
        p.send("Enter")
        assert p.wait_exit() == 0
        assert_terminal_restored(run)
        assert_banner_then_shell(run)
        assert_no_files(run)


def _in_main_menu(run):
    """to_main_menu has brought the reader here already."""


def _in_articles(run):
    open_catalogue(run, 1)


def _in_tutorials(run):
    open_catalogue(run, 2)


def _in_tracks_over_articles(run):
    open_catalogue(run, 1)
    run.pane.send("t")
    run.pane.wait_for(lambda q: "Tracks..." in q.row(1) and "[ c l o s e ]" in q.row(7), 30,
                      "the tracks menu")


def _in_tracks_over_main_menu(run):
    run.pane.send("t")
    run.pane.wait_for(lambda q: "Tracks..." in q.row(1) and "[ c l o s e ]" in q.row(7), 30,
                      "the tracks menu")


def test_x_from_every_kind_of_menu(ctx):
    # "x" and "X" both end the program from any light-bar menu.
    for where, key in ((_in_main_menu, "x"), (_in_articles, "X"), (_in_tutorials, "x"),
                       (_in_tracks_over_articles, "x"), (_in_tracks_over_main_menu, "X")):
        with start(ctx) as run:
            run.to_main_menu()
            where(run)
            run.pane.send(key)
            assert run.pane.wait_exit() == 0, where.__name__
            assert_terminal_restored(run)
            assert_banner_then_shell(run)
            assert_no_files(run)


# --- signals while a screen plays ---

def _slow_down(pane, times):
    # "-" while a screen draws lowers the player's pace by 3: more pauses, so
    # the screen is still drawing when the test acts.
    for _ in range(times):
        pane.send("-")


def _while_logo_draws(run):
    p = run.pane
    p.wait_for(lambda q: any(ch in q.text() for ch in "█▓▒░"), 30, "the logo drawing")
    _slow_down(p, 9)  # 30 down to 3
    assert "tmp.ans" in run.temp_files()  # the logo is still being played


def _while_help_draws(run):
    p = run.pane
    run.to_main_menu()
    p.send("-")  # the reader's pace 30 down to 10
    p.send("h")
    p.wait_for(lambda q: "e x i t" not in q.row(14), 30, "the help screen")
    _slow_down(p, 3)  # 10 down to 1: a pause after every byte
    p.wait_for(lambda q: "in every menu" in q.text(), 30, "the help screen drawing")
    # The help screen is played from tmp.ans in the run's folder.
    assert "tmp.ans" in run.temp_files()
    assert "press any key" not in p.text()


def _in_article_view(run):
    run.to_main_menu()
    open_catalogue(run, 1)
    run.pane.send("Enter")
    wait_article(run.pane, *ARTICLES[0][2:])
    assert {"news.txt", "news_hdr.ans"} <= set(run.temp_files())


def _in_main_menu_ready(run):
    run.to_main_menu()


def _signals_at(ctx, moment):
    for sig in TERMINATION:
        with start(ctx) as run:
            moment(run)
            run.signal(sig)
            status = run.pane.wait_exit()
            assert status == 128 + sig, (moment.__name__, sig, status)
            assert_terminal_restored(run)
            assert_no_files(run)


def test_signals_while_the_logo_draws(ctx):
    _signals_at(ctx, _while_logo_draws)


def test_signals_while_the_help_screen_draws(ctx):
    _signals_at(ctx, _while_help_draws)


def test_signals_in_an_article(ctx):
    _signals_at(ctx, _in_article_view)


# --- the terminal going away ---

def _gone(pid, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            with open(f"/proc/{pid}/stat") as f:
                if f.read().split(") ")[1].startswith("Z"):
                    return True
        except (OSError, IndexError):
            return True
        time.sleep(0.05)
    return False


def _cpu_seconds(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().split(") ")[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    except (OSError, IndexError):
        return None


def _terminal_closes(ctx, moment, prefix=()):
    with start(ctx, prefix=prefix) as run:
        moment(run)
        pid = run.pane.pid()
        assert pid, "program not running"
        run.pane._tmux("kill-pane", "-t", run.pane.target, check=False)
        if not _gone(pid, 5):
            before = _cpu_seconds(pid)
            time.sleep(1)
            after = _cpu_seconds(pid)
            os.kill(pid, signal.SIGKILL)
            raise AssertionError(f"{moment.__name__}: still running 5 s after the terminal "
                                 f"closed, using {after - before:.2f} s of CPU a second")
        assert_no_files(run)


def test_terminal_closing_ends_the_program(ctx):
    # Closing the terminal hangs it up: the program gets SIGHUP.
    for moment in (_while_logo_draws, _in_main_menu_ready, _in_article_view):
        _terminal_closes(ctx, moment)


def test_terminal_closing_ends_the_program_that_ignores_hangups(ctx):
    # Started under nohup-like conditions the program never sees SIGHUP: it must
    # notice the terminal has gone from reading it, and shut down.
    prefix = ("sh", "-c", "trap '' HUP; exec \"$@\"", "sh")
    for moment in (_while_logo_draws, _in_main_menu_ready, _while_help_draws, _in_article_view):
        _terminal_closes(ctx, moment, prefix)


# --- a resource file that cannot be written ---

def test_article_file_that_cannot_be_written_ends_with_message(ctx):
    # news.txt in the run's folder is a folder with something in it: the
    # article's text cannot be put there. The program ends at once with status
    # 1, names the file with its full path on a line of its own below the art,
    # and removes every file it wrote; only the planted folder stays.
    with start(ctx) as run:
        run.to_main_menu()
        folder = run.run_dir()
        blocked = os.path.join(folder, "news.txt")
        os.mkdir(blocked)
        with open(os.path.join(blocked, "keep"), "w") as f:
            f.write("not the magazine's\n")
        open_catalogue(run, 1)
        run.pane.send("Enter")
        status = run.pane.wait_exit(60)
        assert status == 1, status
        lines = run.pane.lines()
        message = [i for i, l in enumerate(lines) if l.startswith("vora: cannot write ")]
        assert message, lines
        # On a line of its own below the art: the catalogue's bottom row (its
        # credit) stands above it, and nothing of the art below.
        assert any("umbra" in l for l in lines[:message[0]]), lines
        assert all(l.strip() in ("", "after-the-program") for l in lines[message[0] + 2:]), lines
        assert blocked in "".join(lines[message[0]:]), lines
        assert_terminal_restored(run)
        name = os.path.basename(folder)
        assert run.files() == ["run:" + name + "/", "run:" + name + "/news.txt"], run.files()
        assert os.listdir(blocked) == ["keep"]


# --- a terminal that stops reading ---

def _in_write(pid):
    """True while the process sleeps in a write system call."""
    numbers = {"x86_64": 1, "aarch64": 64}
    try:
        with open(f"/proc/{pid}/syscall") as f:
            first = f.read().split()[0]
    except (OSError, IndexError):
        return False
    return first.isdigit() and int(first) == numbers.get(os.uname().machine, 1)


def _run_files(runtime):
    """The files in the run's folder under runtime (none before it is made)."""
    folder = [d for d in os.listdir(runtime) if d.startswith("vora-")]
    return os.listdir(os.path.join(runtime, folder[0])) if folder else []


def test_signal_while_the_terminal_stops_reading(ctx):
    # The magazine on a pty that nobody reads and whose output is stopped, as
    # a terminal's XOFF stops it: ESC skips the logo and then redraws the main
    # menu again and again until the program is held in a write. (A redraw sends
    # too few bytes to fill the pty's buffer within the test's time.) A
    # termination signal still ends it within a moment, its files and folder
    # gone, the terminal's settings given back.
    for sig in (signal.SIGTERM, signal.SIGHUP):
        prog_dir, exe = fresh_program_dir(ctx.bin)
        work = tempfile.mkdtemp(prefix="vora-e2e-")
        runtime = os.path.join(work, "runtime")
        os.mkdir(runtime, 0o700)
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        before = termios.tcgetattr(master)
        env = dict(os.environ, TERM="xterm-256color", XDG_RUNTIME_DIR=runtime, COLORTERM="")
        env.pop("TMUX", None)

        def controlling_terminal():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        proc = subprocess.Popen([exe, "--silent"], stdin=slave, stdout=slave, stderr=slave,
                                cwd=work, env=env, preexec_fn=controlling_terminal)
        try:
            end = time.monotonic() + 60
            while not _run_files(runtime) and time.monotonic() < end:
                time.sleep(0.1)
            assert _run_files(runtime), "no files to remove"
            # Everything the program writes from here on waits, however little.
            termios.tcflow(slave, termios.TCOOFF)
            held = 0
            end = time.monotonic() + 60
            while time.monotonic() < end:
                assert proc.poll() is None, f"ended early with {proc.returncode}"
                held = held + 1 if _in_write(proc.pid) else 0
                if held >= 10 and _run_files(runtime):
                    break
                if held >= 10:
                    # Held between one screen's file and the next: let it out of
                    # that write and hold it again where it has files to remove.
                    termios.tcflow(slave, termios.TCOON)
                    out_by = time.monotonic() + 10
                    while _in_write(proc.pid) and time.monotonic() < out_by:
                        time.sleep(0.01)
                    termios.tcflow(slave, termios.TCOOFF)
                    held = 0
                if not held:
                    os.write(master, b"\x1b")
                time.sleep(0.1)
            assert held >= 10, "the program was never held in a write"
            assert _run_files(runtime), "no files to remove"
            os.kill(proc.pid, sig)
            try:
                proc.wait(5)
            except subprocess.TimeoutExpired:
                raise AssertionError(f"signal {sig}: still running 5 s later")
            assert proc.returncode == -sig, proc.returncode
            assert os.listdir(runtime) == [], os.listdir(runtime)
            assert os.listdir(prog_dir) == ["vora"], os.listdir(prog_dir)
            assert os.listdir(work) == ["runtime"], os.listdir(work)
            assert termios.tcgetattr(master) == before, "terminal settings not given back"
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
            os.close(slave)
            os.close(master)
            shutil.rmtree(prog_dir, ignore_errors=True)
            shutil.rmtree(work, ignore_errors=True)
