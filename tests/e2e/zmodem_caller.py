#!/usr/bin/env python3
"""A caller's terminal program that takes ZMODEM downloads, as SyncTERM,
NetRunner or SecureCRT do: it runs in a terminal (a tmux pane), relays the
keys typed there to the other side and what comes back to the screen, and
when the other side starts a ZMODEM download (ZRQINIT) it hands the stream to
the real `rz` until rz ends.

    zmodem_caller.py --dir DIR --connect PORT [--mode MODE] [--events FILE]
    zmodem_caller.py --dir DIR [--mode MODE] [--events FILE] -- COMMAND...

--connect calls a telnet door on a loopback port (the telnet side done here:
window size sent and sent again on every resize, 255 doubled both ways);
otherwise COMMAND runs on a pseudo-terminal of its own, as an SSH session does.
--mode receive (the default) runs rz in DIR; ignore shows the download's
bytes on the screen like a terminal that knows no ZMODEM; cancel runs rz and
stops it after the first few kilobytes, sending the cancel sequence as a
terminal's abort key does. --events gets one line per event: "offer", "rz N"
(rz's exit status), "cancelled".
"""

import argparse
import fcntl
import os
import pty
import select
import signal
import socket
import struct
import subprocess
import sys
import termios
import tty

ZRQINIT = b"**\x18B00"
IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
BINARY, ECHO, SGA, NAWS = 0, 1, 3, 31
CANCEL_AFTER = 4096


def window_size(fd):
    try:
        rows, cols, _, _ = struct.unpack("HHHH", fcntl.ioctl(fd, termios.TIOCGWINSZ, b"\0" * 8))
        return cols or 80, rows or 25
    except OSError:
        return 80, 25


class TelnetClient:
    """The client's side of telnet: takes commands off what comes in, answers them."""

    def __init__(self, send):
        self.send = send
        self.state = "data"
        self.cmd = 0
        self.naws = False
        self.him = set()
        self.us = set()

    def feed(self, data):
        out = bytearray()
        for b in data:
            if self.state == "data":
                if b == IAC:
                    self.state = "iac"
                else:
                    out.append(b)
            elif self.state == "iac":
                if b == IAC:
                    out.append(IAC)
                    self.state = "data"
                elif b in (DO, DONT, WILL, WONT):
                    self.cmd, self.state = b, "opt"
                elif b == SB:
                    self.state = "sb"
                else:
                    self.state = "data"
            elif self.state == "opt":
                self.negotiate(self.cmd, b)
                self.state = "data"
            elif self.state == "sb":
                if b == IAC:
                    self.state = "sbiac"
            elif self.state == "sbiac":
                self.state = "data" if b == SE else "sb"
        return bytes(out)

    def negotiate(self, cmd, opt):
        if cmd == DO:
            if opt in (NAWS, BINARY):
                if opt not in self.us:
                    self.us.add(opt)
                    self.send(bytes([IAC, WILL, opt]))
                if opt == NAWS:
                    self.naws = True
                    self.send_size()
            elif opt not in self.us:
                self.send(bytes([IAC, WONT, opt]))
        elif cmd == WILL:
            if opt in (ECHO, SGA, BINARY):
                if opt not in self.him:
                    self.him.add(opt)
                    self.send(bytes([IAC, DO, opt]))
            else:
                self.send(bytes([IAC, DONT, opt]))
        elif cmd == DONT and opt in self.us:
            self.us.discard(opt)
            self.send(bytes([IAC, WONT, opt]))
        elif cmd == WONT and opt in self.him:
            self.him.discard(opt)
            self.send(bytes([IAC, DONT, opt]))

    def send_size(self):
        if not self.naws:
            return
        cols, rows = window_size(sys.stdin.fileno())
        body = bytes(struct.pack(">HH", cols, rows)).replace(b"\xff", b"\xff\xff")
        self.send(bytes([IAC, SB, NAWS]) + body + bytes([IAC, SE]))

    @staticmethod
    def escape(data):
        return data.replace(b"\xff", b"\xff\xff")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--dir", required=True)
    ap.add_argument("--connect", type=int)
    ap.add_argument("--mode", default="receive", choices=("receive", "ignore", "cancel"))
    ap.add_argument("--events")
    ap.add_argument("command", nargs="*")
    args = ap.parse_args()

    def event(text):
        if args.events:
            with open(args.events, "a") as f:
                f.write(text + "\n")

    stdin = sys.stdin.fileno()
    stdout = sys.stdout.fileno()
    saved = termios.tcgetattr(stdin)
    tty.setraw(stdin)
    child = None
    if args.connect:
        conn = socket.create_connection(("127.0.0.1", args.connect))
        remote = conn.fileno()

        def send(data):
            conn.sendall(data)
        telnet = TelnetClient(send)
        escape = TelnetClient.escape
    else:
        child, remote = pty.fork()
        if child == 0:
            os.execvp(args.command[0], args.command)
        cols, rows = window_size(stdin)
        fcntl.ioctl(remote, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))

        def send(data):
            os.write(remote, data)
        telnet = None

        def escape(data):
            return data

    wake_r, wake_w = os.pipe()
    signal.signal(signal.SIGWINCH, lambda *_: os.write(wake_w, b"w"))

    rz = None
    fed = 0
    tail = b""
    try:
        while True:
            fds = [stdin, remote, wake_r] + ([rz.stdout] if rz else [])
            try:
                ready, _, _ = select.select(fds, [], [])
            except InterruptedError:
                continue
            if wake_r in ready:
                os.read(wake_r, 64)
                if telnet:
                    telnet.send_size()
                else:
                    cols, rows = window_size(stdin)
                    fcntl.ioctl(remote, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
            if stdin in ready:
                keys = os.read(stdin, 4096)
                if not keys:
                    break
                if rz is None:
                    send(escape(keys))
            if rz and rz.stdout in ready:
                data = os.read(rz.stdout.fileno(), 65536)
                if data:
                    send(escape(data))
                else:
                    status = rz.wait()
                    event(f"rz {status}")
                    rz = None
            if remote in ready:
                try:
                    data = os.read(remote, 65536)
                except OSError:
                    data = b""
                if not data:
                    break
                if telnet:
                    data = telnet.feed(data)
                if rz is not None:
                    try:
                        rz.stdin.write(data)
                        rz.stdin.flush()
                    except BrokenPipeError:
                        pass
                    fed += len(data)
                    if args.mode == "cancel" and fed > CANCEL_AFTER:
                        rz.kill()
                        rz.wait()
                        rz = None
                        send(escape(b"\x18" * 10 + b"\b" * 10))
                        event("cancelled")
                    continue
                seen = tail + data
                at = seen.find(ZRQINIT)
                if at >= 0 and args.mode != "ignore":
                    event("offer")
                    start = at - len(tail)
                    os.write(stdout, data[:max(start, 0)])
                    log = open(os.path.join(args.dir, ".rz-log"), "ab")
                    rz = subprocess.Popen(["rz", "-b"], cwd=args.dir, stdin=subprocess.PIPE,
                                          stdout=subprocess.PIPE, stderr=log, bufsize=0)
                    log.close()
                    first = seen[at:]
                    rz.stdin.write(first)
                    rz.stdin.flush()
                    fed = len(first)
                    tail = b""
                    continue
                if at >= 0:
                    event("offer")
                tail = seen[-8:]
                os.write(stdout, data)
    finally:
        termios.tcsetattr(stdin, termios.TCSADRAIN, saved)
        if rz:
            rz.kill()
        if child:
            try:
                os.kill(child, signal.SIGTERM)
            except OSError:
                pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
