"""The magazine as a BBS door: drop files that are refused before anything
starts, and the switches a door is run with."""

import os
import re
import shutil
import signal as sig
import subprocess
import sys
import tempfile
import time

from tmuxlib import Pane, fresh_program_dir

GOOD = ["2", "7", "115200", "Lantern BBS", "1", "Ada Lovelace", "ada", "20", "30", "1", "1"]


def run_refused(ctx, args, drop_text=None):
    """Runs the magazine with args (DROP stands for a drop file holding
    drop_text) without a terminal; returns (status, stderr, files left)."""
    prog_dir, exe = fresh_program_dir(ctx.bin)
    work = tempfile.mkdtemp(prefix="vora-door-")
    try:
        drop = os.path.join(work, "DOOR32.SYS")
        if drop_text is not None:
            with open(drop, "w", newline="") as f:
                f.write(drop_text)
        argv = [exe] + [drop if a == "DROP" else a for a in args]
        r = subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, cwd=work, timeout=30,
                           env=dict(os.environ, TMPDIR=work, XDG_RUNTIME_DIR=work))
        left = sorted(os.listdir(prog_dir)) + sorted(
            "cwd:" + f for f in os.listdir(work) if f != "DOOR32.SYS")
        return r.returncode, r.stderr.decode(), r.stdout, left
    finally:
        shutil.rmtree(prog_dir, ignore_errors=True)
        shutil.rmtree(work, ignore_errors=True)


def test_bad_drop_files_end_with_one_line_and_status_1(ctx):
    def lines(fields):
        return "".join(f + "\r\n" for f in fields)

    with_time = GOOD[:8] + ["soon"] + GOOD[9:]
    cases = [
        (["--door", "DROP"], None, "cannot be read"),
        (["--door", "DROP"], "", "has 0 lines"),
        (["--door", "DROP"], lines(GOOD[:6]), "has 6 lines"),
        (["--door", "DROP"], lines(with_time), "line 9 (time left)"),
        (["--door", "DROP"], lines(["5"] + GOOD[1:]), "line 1 (comm type)"),
        # A handle the magazine was not given: descriptor 77 is not open.
        (["--door", "DROP"], lines(GOOD[:1] + ["77"] + GOOD[2:]), "handle 77 is not open"),
        (["--door"], None, "--door needs"),
        (["--idle", "soon"], None, "--idle takes"),
    ]
    for args, text, message in cases:
        status, err, out, left = run_refused(ctx, args, text)
        assert status == 1, (args, text, status, err)
        assert err.count("\n") == 1 and err.startswith("vora: ") and message in err, (args, err)
        assert out == b"", (args, out)
        assert left == ["vora"], (args, left)


def test_help_wins_over_a_bad_drop_file(ctx):
    status, err, out, left = run_refused(ctx, ["--door", "DROP", "--help"], "nonsense")
    assert status == 0, err
    assert out.decode().startswith("[]  v o r a   m a g a z i n e\n")
    assert left == ["vora"]


# --- through the real telnet client, the way a BBS caller comes in ---

HERE = os.path.dirname(os.path.abspath(__file__))
MENU_ROWS = ["e d i t o r i a l", "a r t i c l e s", "t u t o r s", "a b o u t", "e x i t"]


class DoorCall:
    """The test launcher standing in for the BBS, and the real telnet client in
    a tmux pane calling it."""

    def __init__(self, ctx, emulation=1, minutes=60, stdio=False, args=()):
        self.prog_dir, self.exe = fresh_program_dir(ctx.bin)
        self.dir = tempfile.mkdtemp(prefix="vora-doorcall-")
        self.runtime = os.path.join(self.dir, "runtime")
        os.mkdir(self.runtime, 0o700)
        port_file = os.path.join(self.dir, "port")
        cmd = [sys.executable, os.path.join(HERE, "door_launcher.py"), "--bin", self.exe,
               "--dir", self.dir, "--emulation", str(emulation), "--minutes", str(minutes),
               "--port-file", port_file]
        if stdio:
            cmd.append("--stdio")
        cmd += ["--", *args] if args else []
        self.launcher = subprocess.Popen(cmd, stdout=subprocess.DEVNULL,
                                         env=dict(os.environ, XDG_RUNTIME_DIR=self.runtime))
        end = time.monotonic() + 20
        while not os.path.exists(port_file) and time.monotonic() < end:
            time.sleep(0.05)
        with open(port_file) as f:
            self.port = int(f.read())
        self.raw = os.path.join(self.dir, "wire")
        self.pane = Pane(["telnet", "127.0.0.1", str(self.port)], env={"LC_ALL": "C.UTF-8"})
        self.pane.pipe_output(self.raw)

    def magazine_pid(self):
        try:
            with open(os.path.join(self.dir, "pid")) as f:
                return int(f.read())
        except (OSError, ValueError):
            return None

    def status(self, timeout=60):
        path = os.path.join(self.dir, "status")
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if os.path.exists(path):
                with open(path) as f:
                    return int(f.read())
            time.sleep(0.1)
        raise AssertionError("the magazine did not end; screen:\n" + self.pane.text())

    def clock(self):
        """The launcher's monotonic clock when it started the magazine and when the
        magazine had ended."""
        with open(os.path.join(self.dir, "clock")) as f:
            return tuple(float(v) for v in f.read().split())

    def wire(self):
        with open(self.raw, "rb") as f:
            return f.read()

    def close(self):
        pid = self.magazine_pid()
        if pid and self.launcher.poll() is None:
            try:
                os.kill(pid, sig.SIGTERM)
            except OSError:
                pass
        if self.launcher.poll() is None:
            self.launcher.terminate()
        self.launcher.wait(10)
        self.pane.close()
        shutil.rmtree(self.prog_dir, ignore_errors=True)
        shutil.rmtree(self.dir, ignore_errors=True)


def wait_menu(pane, timeout=60):
    pane.wait_for(lambda p: all(r in p.text() for r in MENU_ROWS), timeout, "the main menu")


def test_door_call_in_utf8(ctx):
    call = DoorCall(ctx)
    try:
        wait_menu(call.pane)
        # The terminal decodes UTF-8 (tmux does): the blocks come as UTF-8.
        assert "█" in call.pane.text()
        call.pane.send("Down")
        call.pane.wait_for(lambda p: "A R T I C L E S" in p.text().upper(), 30, "the highlight")
        call.pane.send("x")
        assert call.status() == 0
        call.pane.wait_for(">  VORA emag.", 30)
        assert os.listdir(call.runtime) == []
        # Started silent: a door never plays music on the BBS's machine.
        assert "bassmod" not in call.wire().decode("utf-8", "replace")
    finally:
        call.close()


def test_door_call_in_cp437_and_ascii(ctx):
    # --cp437: the code page's own bytes go down the line, as a BBS terminal wants.
    call = DoorCall(ctx, args=("--cp437",))
    try:
        wait_menu(call.pane)
        wire = call.wire()
        assert b"\xdb" in wire and "█".encode() not in wire
        # A BBS terminal in code page 437 shows bright backgrounds for blink
        # once asked: no 100 to 107 go out.
        assert b"\x1b[?33h" in wire and not re.search(rb"\x1b\[[0-9;]*\b10[0-7]\b", wire)
        call.pane.send("x")
        assert call.status() == 0
        assert os.listdir(call.runtime) == []
    finally:
        call.close()
    # A caller whose drop file says ASCII gets the plain screens.
    call = DoorCall(ctx, emulation=0)
    try:
        wait_menu(call.pane)
        assert not any(ch in call.pane.text() for ch in "█▓▒░▄▀")
        call.pane.send("x")
        assert call.status() == 0
    finally:
        call.close()


def test_door_on_standard_streams(ctx):
    call = DoorCall(ctx, stdio=True)
    try:
        wait_menu(call.pane)
        call.pane.send("x")
        assert call.status() == 0
        assert os.listdir(call.runtime) == []
    finally:
        call.close()


def test_dropped_connection_mid_screen_ends_cleanly(ctx):
    call = DoorCall(ctx)
    try:
        wait_menu(call.pane)
        call.pane.send("Down", "Down", "Down", "Enter")  # the about page draws at reading pace
        call.pane.wait_for(lambda p: "a b o u t" not in p.text(), 30, "the about screen")
        # The caller's client goes away: the connection drops under the screen.
        telnet = call.pane.pid()
        os.kill(telnet, sig.SIGKILL)
        assert call.status() == 0
        assert os.listdir(call.runtime) == [], os.listdir(call.runtime)
        assert sorted(os.listdir(call.prog_dir)) == ["vora"]
    finally:
        call.close()


def test_time_up_and_idle_end_the_call(ctx):
    # One minute granted: the call ends then although the caller keeps typing.
    timed = DoorCall(ctx, minutes=1)
    # Plenty of time, but an idle limit of one minute and no key after the menu.
    idle = DoorCall(ctx, minutes=60, args=("--idle", "1"))
    try:
        wait_menu(timed.pane)
        wait_menu(idle.pane)
        # A minute granted is a minute left from the start: the notice says so
        # on the first row, over the art, without taking a key.
        timed.pane.wait_for(lambda p: "One minute left" in p.row(1), 30, "the time notice")
        # A key every five seconds until the call ends (two minutes at most).
        for _ in range(24):
            try:
                timed.launcher.wait(5)
                break
            except subprocess.TimeoutExpired:
                timed.pane.send("Down")
        assert timed.status(10) == 0
        # Not before the minute was up: the launcher's clock, read before it
        # started the magazine and once the magazine had ended.
        started, ended = timed.clock()
        assert ended - started >= 60, ended - started
        timed.pane.wait_for(">  VORA emag.", 30)
        # Why the call ended stands right before the banner.
        text = timed.pane.text()
        assert text.index("Your time is up: the call ends here.") < text.index(">  VORA emag.")
        assert idle.status(60) == 0
        idle.pane.wait_for(">  VORA emag.", 30)
        text = idle.pane.text()
        assert text.index("No key for 1 minute: the call ends here.") < text.index(">  VORA emag.")
        # The sysop's lines, one per call, on the BBS's standard error.
        for call, end in ((timed, "end=time up"), (idle, "end=idle")):
            with open(os.path.join(call.dir, "stderr")) as f:
                lines = [l for l in f.read().split("\n") if l]
            assert len(lines) == 1 and lines[0].endswith(end), lines
        assert os.listdir(timed.runtime) == [] and os.listdir(idle.runtime) == []
    finally:
        timed.close()
        idle.close()
