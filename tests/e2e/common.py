"""Shared steps of the end-to-end tests."""

import os
import signal
import time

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
BANNER = ["", ">  VORA emag.", "   https://vora.example", ""]
MENU_ROWS = ["e d i t o r i a l", "a r t i c l e s", "t u t o r s", "a b o u t", "e x i t"]
TEMP_NAMES = ["bassmod.so", "music.mod", "articles.ans", "tutors.ans", "menu1.ans", "edit.ans",
              "editorial.txt", "about.ans", "about.txt"]


class Run:
    """One run of the magazine in its own program directory and working directory."""

    def __init__(self, ctx, args=("--silent",), binary=None, cols=80, rows=25, env=None,
                 prepare=None):
        self.prog_dir, self.exe = fresh_program_dir(binary or ctx.bin)
        if prepare:
            prepare(self.prog_dir)
        self.pane = Pane([self.exe, *args], cols=cols, rows=rows, env=env)
        self.cwd = self.pane.cwd

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.pane.close()

    def files(self):
        """Files left in the program directory and the working directory, except our own."""
        left = sorted(f for f in os.listdir(self.prog_dir) if f != "vora")
        left += sorted("cwd:" + f for f in os.listdir(self.cwd)
                       if f not in ("tmux.sock", "status", "stty.before", "stty.after",
                                    "status.part"))
        return left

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


def assert_banner_last(pane):
    lines = pane.lines()
    # The banner on a cleared screen: rows 1 to 4, then nothing but the shell's
    # cursor row (the pane keeps running a sleep after the program).
    assert [l.rstrip() for l in lines[:4]] == BANNER, lines[:6]
    assert all(not l.strip() for l in lines[4:]), lines


def assert_clean(run):
    assert run.files() == [], f"files left: {run.files()}"
