"""Callers who are not at the machine: a save reaches them as a ZMODEM download
(the real rz as their terminal's receiver, over a pseudo-terminal as in an SSH
session and over a telnet door's socket), and nothing of it stays on the host;
a terminal that never answers and a caller who cancels midway get the page
back; the telnet layer under the real telnet client; the drop files a BBS
gives; the sysop's log; the run folder held through a swap."""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from common import Run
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
        assert not any("/send" in f for f in p.run_files()), p.run_files()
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
        assert not any("/send" in f for f in p.run_files()), p.run_files()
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


# --- over a telnet door's socket ---

class TelnetCall:
    """The test launcher standing in for the BBS, and a caller in a tmux pane:
    the real telnet client, or the ZMODEM-taking caller program."""

    def __init__(self, ctx, client="telnet", mode="receive", drop="door32", minutes=60,
                 args=(), cols=80, rows=25, negotiate=True, wait=0):
        self.prog_dir, self.exe = fresh_program_dir(ctx.bin)
        self.dir = tempfile.mkdtemp(prefix="vora-telnetcall-")
        self.runtime = os.path.join(self.dir, "runtime")
        os.mkdir(self.runtime, 0o700)
        self.recv = os.path.join(self.dir, "recv")
        os.mkdir(self.recv)
        self.events = os.path.join(self.dir, "events")
        port_file = os.path.join(self.dir, "port")
        cmd = [sys.executable, os.path.join(HERE, "door_launcher.py"), "--bin", self.exe,
               "--dir", self.dir, "--minutes", str(minutes), "--drop", drop,
               "--port-file", port_file]
        if not negotiate:
            cmd += ["--no-negotiation", "--wait", str(wait)]
        cmd += ["--", *args] if args else []
        self.launcher = subprocess.Popen(cmd, stdout=subprocess.DEVNULL,
                                         env=dict(os.environ, XDG_RUNTIME_DIR=self.runtime))
        end = time.monotonic() + 20
        while not os.path.exists(port_file) and time.monotonic() < end:
            time.sleep(0.05)
        with open(port_file) as f:
            self.port = int(f.read())
        if client == "telnet":
            argv = ["telnet", "127.0.0.1", str(self.port)]
        else:
            argv = [sys.executable, CALLER, "--dir", self.recv, "--mode", mode, "--events",
                    self.events, "--connect", str(self.port)]
        self.pane = Pane(argv, cols=cols, rows=rows, env={"LC_ALL": "C.UTF-8"})
        self.raw = os.path.join(self.dir, "wire")
        self.pane.pipe_output(self.raw)

    def status(self, timeout=60):
        path = os.path.join(self.dir, "status")
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if os.path.exists(path):
                with open(path) as f:
                    return int(f.read())
            time.sleep(0.1)
        raise AssertionError("the magazine did not end; screen:\n" + self.pane.text())

    def stderr(self):
        with open(os.path.join(self.dir, "stderr"), "rb") as f:
            return f.read().decode("utf-8", "replace")

    def close(self):
        try:
            with open(os.path.join(self.dir, "pid")) as f:
                pid = int(f.read())
        except (OSError, ValueError):
            pid = None
        if pid and self.launcher.poll() is None:
            try:
                os.kill(pid, signal.SIGTERM)
            except OSError:
                pass
        if self.launcher.poll() is None:
            self.launcher.terminate()
        self.launcher.wait(10)
        self.pane.close()
        shutil.rmtree(self.prog_dir, ignore_errors=True)
        shutil.rmtree(self.dir, ignore_errors=True)


def test_save_reaches_the_caller_over_telnet(ctx):
    call = TelnetCall(ctx, client="zmodem")
    try:
        p = call.pane
        wait_menu(p)
        open_fire(p)
        page = start_save(p, "fire.txt")
        p.wait_for(lambda q: "Sent" in q.text() and "fire.txt, " in q.text(), 60, "sent")
        with open(os.path.join(call.recv, "fire.txt"), "rb") as f:
            got = f.read()
        # The caller's terminal answered UTF-8 (tmux decodes it): the text is UTF-8 too.
        assert got == expected_save(ctx.repo, "fire", utf8=True)
        assert events(call.events) == ["offer", "rz 0"], events(call.events)
        p.send("q")
        p.wait_for(lambda q: q.lines() == page, 20, "the page back")
        leave(p)
        assert call.status() == 0
        assert os.listdir(call.runtime) == [] and sorted(os.listdir(call.prog_dir)) == ["vora"]
        # The sysop's line: standard error is the BBS's here, not the caller's.
        lines = [l for l in call.stderr().split("\n") if l]
        assert len(lines) == 1, lines
        line = lines[0]
        assert line.startswith('vora: call node=1 alias="ada" start=') and line.endswith(
            " end=exit key"), line
        sent = int(line.split(" sent=")[1].split()[0])
        assert sent > len(got), line
    finally:
        call.close()


def field_shows(pane, text):
    """The input line of the save prompt holds exactly text (then its blank cells)."""
    return re.search(r"[ █]" + re.escape(text) + "░", pane.text()) is not None


def test_telnet_resize_mid_save_is_a_resize_not_keys(ctx):
    call = TelnetCall(ctx, client="telnet")
    try:
        p = call.pane
        wait_menu(p)
        open_fire(p)
        page = p.lines()
        p.send("C-s")
        p.wait_for("Enter Filename:", 15)
        p.send_text("ab")
        p.wait_for(lambda q: field_shows(q, "ab"), 10, "ab typed")
        # The client's window shrinks: its NAWS reaches the door as the size,
        # which then asks for room on the first row.
        p.resize(70, 20)
        p.wait_for(lambda q: "Needs 80x25, terminal is 70x20" in q.row(1), 20, "the size notice")
        p.resize(80, 25)
        p.wait_for(lambda q: "Needs 80x" not in q.text(), 20, "the notice gone")
        p.wait_still(0.5, 20)
        p.send_text("c")
        # Nothing of the window size was read as keys (Ctrl+Y, "P", "√", "÷"):
        # the field holds exactly what was typed.
        p.wait_for(lambda q: field_shows(q, "abc"), 10, "abc in the field")
        p.send("Enter")
        p.wait_for(lambda q: " YES " in q.text() and " NO " in q.text(), 15, "the yes/no prompt")
        p.send("y")
        # The telnet client takes no downloads: the transfer is given up.
        p.wait_for(lambda q: "your terminal did not accept the file" in q.text().lower(), 30,
                   "the refusal")
        p.send("q")
        p.wait_for(lambda q: q.lines() == page, 20, "the page restored")
        leave(p)
        assert call.status() == 0
        assert os.listdir(call.runtime) == []
    finally:
        call.close()


def test_the_telnet_client_in_character_mode_and_left_to_the_door(ctx):
    """The BBS offers nothing: the door's own offer puts the client in
    character mode; or the client asks for it first (mode character, typed at
    its prompt before the door starts), and the door's offer crosses that."""
    for first in (False, True):
        call = TelnetCall(ctx, client="telnet", negotiate=False, wait=4 if first else 0)
        try:
            p = call.pane
            if first:
                p.wait_for("Escape character is", 20)
                p.send("C-]")
                p.wait_for("telnet>", 10)
                p.send_text("mode character")
                p.send("Enter")
            wait_menu(p)
            open_fire(p)
            page = p.lines()
            p.send("C-s")
            p.wait_for("Enter Filename:", 15)
            p.send_text("abc")
            # Each key went at once, and nothing of the negotiation was typed.
            p.wait_for(lambda q: field_shows(q, "abc"), 10, "abc in the field")
            p.send("Enter")
            p.wait_for(lambda q: " YES " in q.text() and " NO " in q.text(), 15, "the yes/no")
            p.send("n")
            p.wait_for(lambda q: q.lines() == page, 20, "the page back")
            leave(p)
            assert call.status() == 0, call.stderr()
            assert os.listdir(call.runtime) == []
        finally:
            call.close()


def test_door_sys_and_dorinfo_doors(ctx):
    for drop in ("doorsys", "dorinfo"):
        call = TelnetCall(ctx, client="telnet", drop=drop)
        try:
            p = call.pane
            wait_menu(p)
            # The run folder carries the node: 2 in both files (DORINFO1.DEF has
            # none: node 0 makes no label).
            folders = os.listdir(call.runtime)
            assert len(folders) == 1, folders
            if drop == "doorsys":
                assert folders[0].startswith("vora-node2-"), folders
                p.send("x")
                assert call.status() == 0, call.stderr()
                p.wait_for(">  VORA emag.", 30)
                end, want = "end=exit key", 'node=2 alias="ada"'
            else:
                # The sysop's kill: the line says so, and the files go all the same.
                with open(os.path.join(call.dir, "pid")) as f:
                    os.kill(int(f.read()), signal.SIGTERM)
                assert call.status() == -signal.SIGTERM, call.stderr()
                end, want = "end=signal 15", 'node=0 alias="ada"'
            assert os.listdir(call.runtime) == []
            line = call.stderr().strip()
            assert "\n" not in line and want in line and line.endswith(end), (drop, line)
        finally:
            call.close()


def test_handles_that_carry_no_caller_are_refused_at_once(ctx):
    import socket

    listening = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listening.bind(("127.0.0.1", 0))
    listening.listen(1)
    udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    r, w = os.pipe()
    work = tempfile.mkdtemp(prefix="vora-handles-")
    try:
        cases = [(listening.fileno(), "is a listening socket"),
                 (udp.fileno(), "not a stream socket"), (r, "is a pipe, not a socket")]
        for fd, why in cases:
            os.set_inheritable(fd, True)
            drop = os.path.join(work, "DOOR32.SYS")
            with open(drop, "w", newline="") as f:
                f.write("".join(x + "\r\n" for x in
                                ["2", str(fd), "115200", "BBS", "1", "Ada", "ada", "20", "30",
                                 "1", "1"]))
            start = time.monotonic()
            out = subprocess.run([ctx.bin, "--door", drop], stdin=subprocess.DEVNULL,
                                 capture_output=True, pass_fds=(fd,), timeout=30,
                                 env=dict(os.environ, XDG_RUNTIME_DIR=work))
            err = out.stderr.decode()
            assert out.returncode == 1 and err.count("\n") == 1, (fd, err)
            assert f"line 2 (comm handle): handle {fd} " in err and why in err, err
            assert time.monotonic() - start < 5
        # --telnet on standard streams: they must be a caller's socket too.
        out = subprocess.run([ctx.bin, "--door", "-", "--telnet"], stdin=r,
                             capture_output=True, timeout=30)
        err = out.stderr.decode()
        assert out.returncode == 1 and "standard input is a pipe, not a socket" in err, err
        assert sorted(os.listdir(work)) == ["DOOR32.SYS"]
    finally:
        listening.close()
        udp.close()
        os.close(r)
        os.close(w)
        shutil.rmtree(work, ignore_errors=True)


def test_a_run_folder_swapped_mid_run_neither_receives_nor_loses_files(ctx):
    with Run(ctx) as run:
        run.to_main_menu()
        folder = run.run_dir()
        held = os.path.join(run.pane.runtime, "moved-away")
        os.rename(folder, held)
        # Another folder under the same name, of another owner, with a file of its own.
        os.mkdir(folder, 0o700)
        with open(os.path.join(folder, "theirs"), "w") as f:
            f.write("theirs")
        os.chown(os.path.join(folder, "theirs"), 65534, 65534)
        os.chown(folder, 65534, 65534)
        # The articles menu writes its background and reads it back: from the
        # folder the run made.
        p = run.pane
        p.send("Down", "Enter")
        p.wait_for(lambda q: "da news" in q.text().lower(), 40, "the articles")
        assert "not found" not in p.text()
        assert "articles.ans" in os.listdir(held), os.listdir(held)
        assert os.listdir(folder) == ["theirs"]
        p.send("Escape")
        p.wait_for(lambda q: "e x i t" in q.row(14), 40, "the main menu")
        assert run.exit_with_x() == 0
        # The other folder is as it was; the run's own lost every file.
        assert os.listdir(folder) == ["theirs"] and os.stat(folder).st_uid == 65534
        assert os.listdir(held) == [], os.listdir(held)


def silent_call(ctx, args=()):
    """A caller's terminal that answers nothing (no cursor report, no telnet)
    calls the door and hangs up at the main menu: what came down the line,
    the log file's lines, the door's standard error, what is left."""
    import socket

    prog_dir, exe = fresh_program_dir(ctx.bin)
    work = tempfile.mkdtemp(prefix="vora-silent-")
    runtime = os.path.join(work, "runtime")
    os.mkdir(runtime, 0o700)
    log = os.path.join(work, "calls.log")
    port_file = os.path.join(work, "port")
    launcher = subprocess.Popen(
        [sys.executable, os.path.join(HERE, "door_launcher.py"), "--bin", exe, "--dir", work,
         "--port-file", port_file, "--alias", "Grace Hopper", "--", "--log", log, *args],
        stdout=subprocess.DEVNULL, env=dict(os.environ, XDG_RUNTIME_DIR=runtime))
    try:
        end = time.monotonic() + 20
        while not os.path.exists(port_file) and time.monotonic() < end:
            time.sleep(0.05)
        with open(port_file) as f:
            port = int(f.read())
        conn = socket.create_connection(("127.0.0.1", port))
        conn.settimeout(1)
        wire = b""
        end = time.monotonic() + 40
        while b"e x i t" not in wire and time.monotonic() < end:
            try:
                wire += conn.recv(65536)
            except socket.timeout:
                pass
        assert b"e x i t" in wire, wire[-400:]
        conn.close()
        assert launcher.wait(60) == 0
        with open(os.path.join(work, "status")) as f:
            assert int(f.read()) == 0
        with open(log) as f:
            lines = f.read().split("\n")
        assert os.stat(log).st_mode & 0o777 == 0o600
        with open(os.path.join(work, "stderr")) as f:
            err = f.read()
        return wire, lines, err, os.listdir(runtime)
    finally:
        if launcher.poll() is None:
            launcher.terminate()
            launcher.wait(10)
        shutil.rmtree(prog_dir, ignore_errors=True)
        shutil.rmtree(work, ignore_errors=True)


def test_a_silent_caller_gets_code_page_437_and_the_call_is_logged(ctx):
    wire, lines, err, left = silent_call(ctx)
    # On a BBS a terminal that answers nothing is a code page 437 terminal.
    assert b"\xdb" in wire and "█".encode() not in wire
    # The door's own greeting names the caller and what it sends.
    assert b"vora door, node 1, for Grace Hopper: code page 437 (terminal silent)" in wire, \
        wire[:600]
    # One line for the call, in the --log file and not on standard error.
    assert len(lines) == 2 and lines[1] == "", lines
    assert lines[0].startswith('vora: call node=1 alias="Grace Hopper" start=')
    assert lines[0].endswith(" end=dropped"), lines[0]
    assert err == "" and left == []
    # --utf8 still forces UTF-8.
    wire, lines, err, left = silent_call(ctx, ("--utf8",))
    assert "█".encode() in wire and b"for Grace Hopper: UTF-8" in wire, wire[:600]
    assert len(lines) == 2 and lines[0].endswith(" end=dropped") and left == []
