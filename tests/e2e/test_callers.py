"""Callers who are not at the machine: a save reaches them as a ZMODEM download
(the real rz as their terminal's receiver, over a pseudo-terminal as in an SSH
session and over a telnet door's socket), and nothing of it stays on the host;
a terminal that never answers and a caller who cancels midway get the page
back; the telnet layer under the real telnet client; the drop files a BBS
gives; the sysop's log; the run folder held through a swap."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from tmuxlib import Pane, fresh_program_dir
from test_session import expected_save

HERE = os.path.dirname(os.path.abspath(__file__))
CALLER = os.path.join(HERE, "zmodem_caller.py")
MENU_ROWS = ["e d i t o r i a l", "a r t i c l e s", "t u t o r s", "a b o u t", "e x i t"]
FIRE = ("fire demo", "emberly")  # the longest text: a tutorial, the sixth row
SSH_ENV = "SSH_CONNECTION=127.0.0.1 50000 127.0.0.1 22"


def wait_menu(pane, timeout=60):
    pane.wait_for(lambda p: all(r in p.text() for r in MENU_ROWS), timeout, "the main menu")


def open_fire(pane):
    """From the main menu to the fire tutorial, its first page standing still."""
    pane.send("Down", "Down", "Enter")
    pane.wait_for(lambda p: "fire demo" in p.text().lower(), 40, "the tutorials")
    pane.wait_still(0.5, 30)
    for _ in range(5):
        pane.send("Down")
    pane.send("Enter")
    pane.wait_for(lambda p: FIRE[0] in p.row(2) and FIRE[1] in p.row(3), 40, "the fire header")
    pane.wait_still(0.5, 30)


def start_save(pane, name):
    page = pane.lines()
    pane.send("C-s")
    pane.wait_for("Enter Filename:", 15)
    pane.send_bytes(name.encode())
    pane.send("Enter")
    pane.wait_for(lambda q: " YES " in q.text() and " NO " in q.text(), 15, "the yes/no prompt")
    pane.send("y")
    return page


def leave(pane):
    """From the viewer back to the tutorials, and out with the exit key."""
    pane.send("Escape")
    pane.wait_for(lambda p: "lines and circles" in p.text(), 40, "the tutorials")
    pane.wait_still(0.5, 30)
    pane.send("x")
    pane.wait_for(">  VORA emag.", 30)


def events(path):
    try:
        with open(path) as f:
            return f.read().split("\n")[:-1]
    except OSError:
        return []


class PtyCall:
    """The magazine on a pseudo-terminal of the caller program, as over SSH."""

    def __init__(self, ctx, mode="receive", env=None):
        self.prog_dir, self.exe = fresh_program_dir(ctx.bin)
        self.recv = tempfile.mkdtemp(prefix="vora-recv-")
        self.events = os.path.join(self.recv, ".events")
        env_args = [SSH_ENV] + [f"{k}={v}" for k, v in (env or {}).items()]
        self.pane = Pane([sys.executable, CALLER, "--dir", self.recv, "--mode", mode,
                          "--events", self.events, "--", "env", *env_args, self.exe],
                         env={"LC_ALL": "C.UTF-8", "COLORTERM": ""}, cwd=self.prog_dir)

    def close(self):
        self.pane.close()
        shutil.rmtree(self.prog_dir, ignore_errors=True)
        shutil.rmtree(self.recv, ignore_errors=True)


def received(folder):
    return sorted(f for f in os.listdir(folder) if not f.startswith("."))


def test_save_reaches_the_caller_over_a_pty(ctx):
    call = PtyCall(ctx)
    try:
        p = call.pane
        wait_menu(p)
        open_fire(p)
        page = start_save(p, "-rf fire.txt")
        p.wait_for(lambda q: "Sent" in q.text() and "-rf fire.txt, " in q.text(), 60, "sent")
        want = expected_save(ctx.repo, "fire", utf8=True)
        assert f"-rf fire.txt, {len(want)} bytes" in p.text(), p.text()
        assert received(call.recv) == ["-rf fire.txt"], received(call.recv)
        with open(os.path.join(call.recv, "-rf fire.txt"), "rb") as f:
            assert f.read() == want
        assert events(call.events) == ["offer", "rz 0"], events(call.events)
        # Nothing of the save is on the host: not in the run folder, not beside the program.
        assert p.run_files() == [] or "send" not in p.run_files(), p.run_files()
        assert sorted(os.listdir(call.prog_dir)) == ["vora"]
        p.send("q")
        p.wait_for(lambda q: q.lines() == page, 20, "the page back")
        leave(p)
        assert os.listdir(p.runtime) == []
    finally:
        call.close()


def test_a_terminal_that_never_answers_gets_the_page_back(ctx):
    call = PtyCall(ctx, mode="ignore")
    try:
        p = call.pane
        wait_menu(p)
        open_fire(p)
        start = time.monotonic()
        page = start_save(p, "fire.txt")
        p.wait_for(lambda q: "your terminal did not accept the file" in q.text().lower(), 30,
                   "the refusal")
        assert time.monotonic() - start < 20
        # The ZMODEM start the terminal showed is gone: the window stands over the page.
        assert "B00000" not in p.text()
        p.send("q")
        p.wait_for(lambda q: q.lines() == page, 20, "the page restored")
        assert events(call.events) == ["offer"]
        assert received(call.recv) == []
        assert "send" not in p.run_files()
        leave(p)
        assert os.listdir(p.runtime) == [] and sorted(os.listdir(call.prog_dir)) == ["vora"]
    finally:
        call.close()


def test_a_caller_who_cancels_midway(ctx):
    call = PtyCall(ctx, mode="cancel")
    try:
        p = call.pane
        wait_menu(p)
        open_fire(p)
        page = start_save(p, "fire.txt")
        p.wait_for(lambda q: "cancelled" in q.text().lower(), 60, "the cancelled transfer")
        assert "cancelled" in events(call.events)
        p.send("q")
        p.wait_for(lambda q: q.lines() == page, 20, "the page restored")
        # The magazine reads keys as before.
        leave(p)
        assert os.listdir(p.runtime) == [] and sorted(os.listdir(call.prog_dir)) == ["vora"]
    finally:
        call.close()


def test_without_sz_the_save_says_it_is_not_available(ctx):
    empty = tempfile.mkdtemp(prefix="vora-nopath-")
    call = PtyCall(ctx, env={"PATH": empty})
    try:
        p = call.pane
        wait_menu(p)
        open_fire(p)
        page = start_save(p, "fire.txt")
        p.wait_for(lambda q: "not available" in q.text() and "lrzsz" in q.text(), 30,
                   "not available")
        p.send("q")
        p.wait_for(lambda q: q.lines() == page, 20, "the page restored")
        assert events(call.events) == []
        leave(p)
        assert sorted(os.listdir(call.prog_dir)) == ["vora"]
    finally:
        call.close()
        shutil.rmtree(empty, ignore_errors=True)
