"""Shared steps of the end-to-end tests."""

import os
import shutil

from tmuxlib import Pane, fresh_program_dir

USAGE = [
    "[]  v o r a   m a g a z i n e",
    "",
    "  use the following switches if you are having problem with music",
    "  or ansi graphics display.",
    "",
    "  --help, /h, -h  : this screen... obviously.",
    "  --silent        : no music for you :p",
    "  --ascii         : no special chars for you, only ascii chars",
    "",
    "  Lantern BBS -> telnet://lantern.example:2323",
    "",
]
# The switches for doors, remote sessions and character sets, after the lines above.
MORE_USAGE = [
    "  --door FILE     : run as a bbs door (DOOR32.SYS, DOOR.SYS, DORINFO1.DEF)",
    "                    or - : on stdin/out without a drop file",
    "  --telnet        : the door's connection speaks telnet",
    "  --log FILE      : the door's call log to FILE (else stderr or syslog)",
    "  --idle MINUTES  : leave after so long without a key (door: 10, 0 never)",
    "  --cp437, --utf8 : send code page 437 or utf-8 (else ask; a door: 437)",
    "  --music         : music even in a door or over ssh (it plays on the host)",
    "",
]
FULL_USAGE = USAGE + MORE_USAGE
BANNER = ["", ">  VORA emag.", "   https://vora.example", ""]
MENU_ROWS = ["e d i t o r i a l", "a r t i c l e s", "t u t o r s", "a b o u t", "e x i t"]
TEMP_NAMES = ["bassmod.so", "music.mod", "articles.ans", "tutors.ans", "menu1.ans", "edit.ans",
              "editorial.txt", "about.ans", "about.txt"]


class Run:
    """One run of the magazine in its own program directory and working directory."""

    def __init__(self, ctx, args=("--silent",), binary=None, cols=80, rows=25, env=None,
                 prepare=None, prefix=(), after=None):
        """prefix: words put before the program (a wrapper it is started under);
        after: a shell command the pane runs once the program has ended."""
        self.prog_dir, self.exe = fresh_program_dir(binary or ctx.bin)
        if prepare:
            prepare(self.prog_dir)
        self.pane = Pane([*prefix, self.exe, *args], cols=cols, rows=rows, env=env, after=after)
        self.cwd = self.pane.cwd

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.pane.close()
        # The folder holds a copy of the binary: a suite run would leave hundreds.
        shutil.rmtree(self.prog_dir, ignore_errors=True)

    def files(self):
        """Files left in the program directory and the working directory, except our own."""
        left = sorted(f for f in os.listdir(self.prog_dir) if f != "vora")
        left += sorted("cwd:" + f for f in os.listdir(self.cwd)
                       if f not in ("tmux.sock", "tmux.conf", "status", "stty.before",
                                    "stty.after", "status.part", "runtime"))
        left += ["run:" + f for f in self.pane.run_files()]
        return left

    def run_dir(self):
        return self.pane.run_dir()

    def temp(self, name):
        """The path of one of the run's temporary files (one that does not exist
        when the run has no folder: before it starts, or once it has ended)."""
        found = [d for d in self.pane.run_files() if d.count("/") == 1 and d.endswith("/")]
        folder = found[0][:-1] if len(found) == 1 else "vora-none"
        return os.path.join(self.pane.runtime, folder, name)

    def temp_files(self):
        """The names in the run's folder now."""
        return sorted(os.listdir(self.pane.run_dir()))

    def to_main_menu(self, timeout=60):
        """Skips the logo with ESC and waits for the main menu's rows."""
        p = self.pane
        p.wait_for(lambda q: q.pid() is not None, timeout, "the program to start")
        p.send("Escape")
        p.wait_for(lambda q: all(r in q.row(10 + i) for i, r in enumerate(MENU_ROWS[:1])) and
                   "e x i t" in q.row(14), timeout, "the main menu")

    def exit_with_x(self, timeout=30):
        self.pane.send("x")
        return self.pane.wait_exit(timeout)

    def signal(self, sig):
        pid = self.pane.pid()
        assert pid, "program not running"
        os.kill(pid, sig)


# What the ASCII mode draws for the block glyphs of the art (the shades and the
# full block as a density ramp, half blocks as bands and bars).
LOOKALIKES = {"█": "#", "▓": "%", "▒": ":", "░": ".", "▄": "_", "▀": '"', "▌": "|", "▐": "|"}


def lookalike_problem(was, now):
    """None when the row now is the row was drawn in the ASCII mode: its plain
    characters in the same places, each block glyph as its look-alike, every
    other glyph as some printable ASCII character; else where it differs."""
    width = max(len(was), len(now))
    for x, (a, b) in enumerate(zip(was.ljust(width), now.ljust(width))):
        want = a if a.isascii() else LOOKALIKES.get(a)
        if want is not None and b != want:
            return f"column {x + 1}: {b!r} for {a!r}"
        if not (b.isascii() and b.isprintable()):
            return f"column {x + 1}: {b!r} is not ASCII"
    return None


def assert_drawn_in_lookalikes(before, after):
    """after is the screen before drawn again in the ASCII mode."""
    assert len(after) == len(before), (before, after)
    for y, (was, now) in enumerate(zip(before, after)):
        problem = lookalike_problem(was, now)
        assert problem is None, f"row {y + 1}, {problem}\n{now}"


def key_until_main_menu(pane, key="q", tries=10):
    """A key to leave a screen (the help screen) for the main menu. A key that
    arrives while the screen still draws only speeds the drawing up: retried."""
    for _ in range(tries):
        pane.send(key)
        try:
            pane.wait_for(lambda q: "e x i t" in q.row(14), 3, "the main menu again")
            return
        except AssertionError:
            continue
    pane.wait_for(lambda q: "e x i t" in q.row(14), 30, "the main menu again")


def menu_wiped(pane):
    """True while a screen wipe has taken part of the main menu away.

    The row wipe blanks only the odd rows and clears the rest at its end, and the
    menu's background then draws in a few milliseconds: "e x i t" on row 14 is
    gone only for a moment, so "a b o u t" on row 13 (odd) is looked at too.
    """
    return "e x i t" not in pane.row(14) or "a b o u t" not in pane.row(13)


def assert_banner_last(pane):
    lines = pane.lines()
    # The banner on a cleared screen: rows 1 to 4, then nothing but the shell's
    # cursor row (the pane keeps running a sleep after the program).
    assert [l.rstrip() for l in lines[:4]] == BANNER, lines[:6]
    assert all(not l.strip() for l in lines[4:]), lines


def assert_clean(run):
    assert run.files() == [], f"files left: {run.files()}"
