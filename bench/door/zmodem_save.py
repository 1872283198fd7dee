#!/usr/bin/env python3
"""Bytes and time of a save sent to a door's caller as a ZMODEM download, over a
loopback telnet socket, beside lrzsz's sz run by hand on the same file over a
loopback TCP socket.

    bench/door/zmodem_save.py [--vora BINARY] [--runs 5]

The door: the magazine started with a DOOR32.SYS of comm type 2 on the
accepted end of a loopback connection. The caller: the telnet side done here
(window size 80x25), keys to the longest text (the fire tutorial), Ctrl+S,
its name, Enter and Y; when the download starts, the real rz takes it. The
figures run from the first byte of the offer (ZRQINIT) to rz's exit: the bytes
the door sent meanwhile (telnet-escaped ZMODEM) and the time.

The peer: the same text saved as the magazine saves it, sent by `sz -q -b`
with its standard input and output on one end of a loopback TCP connection and
rz on the other: the bytes sz sent and the time from its first byte to rz's
exit.
Both rz runs receive into fresh folders and their files are compared.
"""

import argparse
import os
import select
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(REPO, "tests", "e2e"))
from zmodem_caller import ZRQINIT, TelnetClient  # noqa: E402

DOWN, ESC = b"\x1b[B", b"\x1b"


class Door:
    def __init__(self, vora, work):
        server = socket.socket()
        server.bind(("127.0.0.1", 0))
        server.listen(1)
        self.conn = socket.create_connection(server.getsockname())
        self.conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)  # as for the peer
        door_end, _ = server.accept()
        server.close()
        drop = os.path.join(work, "DOOR32.SYS")
        with open(drop, "w", newline="") as f:
            f.write("".join(l + "\r\n" for l in ["2", str(door_end.fileno()), "115200", "bench",
                                                  "1", "Bench", "bench", "20", "60", "1", "1"]))
        runtime = os.path.join(work, "runtime")
        os.mkdir(runtime, 0o700)
        self.proc = subprocess.Popen([vora, "--door", drop], pass_fds=(door_end.fileno(),),
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, cwd=work,
                                     env=dict(os.environ, XDG_RUNTIME_DIR=runtime))
        door_end.close()
        self.telnet = TelnetClient(self.conn.sendall)
        self.seen = b""

    def read(self, timeout):
        ready, _, _ = select.select([self.conn], [], [], timeout)
        if not ready:
            return None
        data = self.conn.recv(65536)
        if not data:
            raise RuntimeError("the door hung up")
        return data

    def quiet(self, seconds=0.6, limit=60):
        """Reads until nothing has come for so long."""
        end = time.monotonic() + limit
        while time.monotonic() < end:
            data = self.read(seconds)
            if data is None:
                return
            self.seen += self.telnet.feed(data)
        raise RuntimeError("the door never stood still")

    def until(self, marker, limit=60):
        end = time.monotonic() + limit
        while marker not in self.seen:
            if time.monotonic() > end:
                raise RuntimeError(f"no {marker!r} from the door")
            data = self.read(1)
            if data is not None:
                self.seen += self.telnet.feed(data)

    def keys(self, *keys):
        for k in keys:
            self.conn.sendall(TelnetClient.escape(k))


def door_save(vora, work, recv):
    door = Door(vora, work)
    try:
        door.until(b"e x i t")
        door.quiet()
        door.keys(DOWN, DOWN, b"\r")
        door.until(b"lines and circles")
        door.quiet()
        door.keys(*([DOWN] * 5), b"\r")
        door.until(b"emberly")
        door.quiet()
        door.seen = b""
        door.keys(b"\x13")
        door.until(b"Enter Filename:")
        door.quiet(0.3)
        door.keys(b"fire.txt", b"\r")
        door.until(b" NO ")
        door.quiet(0.3)
        door.seen = b""
        door.keys(b"y")
        # The offer: everything from ZRQINIT on is the transfer's.
        raw = b""
        while ZRQINIT not in door.seen:
            data = door.read(10)
            if data is None:
                raise RuntimeError("no offer")
            raw += data
            door.seen += door.telnet.feed(data)
        start = time.monotonic()
        first = door.seen[door.seen.index(ZRQINIT):]
        wire = len(first)  # a close count of the bytes from the offer on
        rz = subprocess.Popen(["rz", "-b", "-q"], cwd=recv, stdin=subprocess.PIPE,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, bufsize=0)
        rz.stdin.write(first)
        while True:
            ready, _, _ = select.select([door.conn, rz.stdout], [], [], 30)
            if not ready:
                raise RuntimeError("the transfer stalled")
            if rz.stdout in ready:
                out = os.read(rz.stdout.fileno(), 65536)
                if not out:
                    break
                door.conn.sendall(TelnetClient.escape(out))
            if door.conn in ready:
                data = door.conn.recv(65536)
                wire += len(data)
                try:
                    rz.stdin.write(door.telnet.feed(data))
                except BrokenPipeError:
                    pass
        rz.wait()
        return wire, time.monotonic() - start
    finally:
        door.conn.close()
        door.proc.wait(30)


def sz_by_hand(path, recv):
    server = socket.socket()
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    a = socket.create_connection(server.getsockname())
    b, _ = server.accept()
    server.close()
    # sz writes in small pieces: without TCP_NODELAY, Nagle's wait on each
    # unacknowledged piece would be measured instead of ZMODEM.
    for s in (a, b):
        s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    sz = subprocess.Popen(["sz", "-q", "-b", "--", os.path.basename(path)],
                          cwd=os.path.dirname(path), stdin=a.fileno(), stdout=a.fileno(),
                          stderr=subprocess.DEVNULL)
    a.close()
    # rz on the other end, its bytes counted through a relay.
    rz = subprocess.Popen(["rz", "-b", "-q"], cwd=recv, stdin=subprocess.PIPE,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, bufsize=0)
    wire = 0
    start = None  # from sz's first byte, as for the door
    while True:
        ready, _, _ = select.select([b, rz.stdout], [], [], 30)
        if not ready:
            raise RuntimeError("sz by hand stalled")
        if rz.stdout in ready:
            out = os.read(rz.stdout.fileno(), 65536)
            if not out:
                break
            b.sendall(out)
        if b in ready:
            data = b.recv(65536)
            if start is None:
                start = time.monotonic()
            wire += len(data)
            try:
                rz.stdin.write(data)
            except BrokenPipeError:
                pass
    rz.wait()
    took = time.monotonic() - start
    sz.wait(30)
    b.close()
    return wire, took


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vora", default=os.path.join(REPO, "build", "vora"))
    ap.add_argument("--runs", type=int, default=5)
    args = ap.parse_args()
    door_runs, hand_runs = [], []
    size = 0
    for _ in range(args.runs):
        work = tempfile.mkdtemp(prefix="vora-bench-zmodem-")
        try:
            recv_door = os.path.join(work, "door")
            recv_hand = os.path.join(work, "hand")
            os.mkdir(recv_door)
            os.mkdir(recv_hand)
            door_runs.append(door_save(args.vora, work, recv_door))
            with open(os.path.join(recv_door, "fire.txt"), "rb") as f:
                sent = f.read()
            size = len(sent)
            # The same bytes, sent by sz run by hand.
            src = os.path.join(work, "src")
            os.mkdir(src)
            with open(os.path.join(src, "fire.txt"), "wb") as f:
                f.write(sent)
            hand_runs.append(sz_by_hand(os.path.join(src, "fire.txt"), recv_hand))
            with open(os.path.join(recv_hand, "fire.txt"), "rb") as f:
                assert f.read() == sent
        finally:
            shutil.rmtree(work, ignore_errors=True)
    print(f"file: fire.txt as saved, {size} bytes; {args.runs} runs, median")
    for label, runs in (("door over telnet", door_runs), ("sz by hand over tcp", hand_runs)):
        wire = statistics.median(r[0] for r in runs)
        ms = statistics.median(r[1] for r in runs) * 1000
        print(f"{label:22} {int(wire):8d} bytes on the wire  {ms:7.1f} ms")


if __name__ == "__main__":
    main()
