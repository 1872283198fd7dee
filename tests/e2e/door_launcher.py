#!/usr/bin/env python3
"""A small stand-in for a bulletin-board system starting a DOOR32.SYS door.

It listens on a loopback port, accepts one telnet connection, does the telnet
side as a BBS does (the server echoes, go-ahead suppressed, so the client sends
every key at once; the client's answers are read and dropped), writes a
DOOR32.SYS into its folder and starts the magazine with the connection as an
inherited descriptor, as a BBS on a POSIX system hands it over. The magazine's
exit status goes into the file "status" of the folder, its standard error into
"stderr", and the launcher's monotonic clock when it started the magazine and
when the magazine had ended into "clock" (written before "status").

    door_launcher.py --bin VORA --dir FOLDER [--emulation N] [--minutes N]
                     [--stdio] [--drop door32|doorsys|dorinfo] [--alias NAME]
                     [--no-negotiation [--wait SECONDS]]
                     [--port-file FILE] [-- more magazine arguments]

--stdio hands the connection over as standard input and output instead
(--door -, as an inetd-style BBS does). --drop doorsys or dorinfo writes a
DOOR.SYS or DORINFO1.DEF instead and hands the connection over as standard
input and output with --telnet, as a BBS starting such a door does. The port
is printed on standard output (and written to --port-file) once the launcher
listens.
"""

import argparse
import os
import select
import socket
import subprocess
import sys
import time

IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
ECHO, SGA = 1, 3


def drop_telnet_answers(conn, seconds):
    """Reads what the client says for a moment and drops it: its answers to the
    options offered. Whatever else it typed meanwhile is dropped too, as a BBS
    that has not started the door yet would."""
    end = time.monotonic() + seconds
    while True:
        left = end - time.monotonic()
        if left <= 0:
            return
        ready, _, _ = select.select([conn], [], [], left)
        if ready and not conn.recv(4096):
            return


def write_drop_file(folder, handle, emulation, minutes, alias="ada"):
    path = os.path.join(folder, "DOOR32.SYS")
    lines = ["2", str(handle), "115200", "Lantern BBS (test launcher)", "7", "Ada Lovelace",
             alias, "20", str(minutes), str(emulation), "1"]
    with open(path, "w", newline="") as f:
        f.write("".join(l + "\r\n" for l in lines))
    return path


def write_old_drop_file(folder, kind, emulation, minutes, alias):
    """A DOOR.SYS (52 lines) or a DORINFO1.DEF (13 lines) for node 2 on COM1."""
    if kind == "doorsys":
        lines = ["COM1:", "115200", "8", "2", "115200", "Y", "Y", "Y", "Y", "Ada Lovelace",
                 "London", "", "", "", "20", "7", "01/02/27", str(minutes * 60), str(minutes),
                 "GR" if emulation else "NG", "25", "Y", "1", "1", "12/31/99", "7", "Z", "0",
                 "0", "0", "9999", "12/10/15", "/bbs", "/bbs", "Sysop", alias, "00:00", "Y",
                 "N", "Y", "7", "0", "01/02/27", "00:00", "00:00", "0", "0", "0", "0", "", "0",
                 "0"]
        name = "DOOR.SYS"
    else:
        lines = ["Lantern BBS", "Grace", "Hopper", "COM1", "115200 BAUD,N,8,1", "0", alias, "",
                 "London", "1" if emulation else "0", "20", str(minutes), "-1"]
        name = "DORINFO1.DEF"
    path = os.path.join(folder, name)
    with open(path, "w", newline="") as f:
        f.write("".join(l + "\r\n" for l in lines))
    return path


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--dir", required=True)
    ap.add_argument("--emulation", type=int, default=1)
    ap.add_argument("--minutes", type=int, default=60)
    ap.add_argument("--stdio", action="store_true")
    ap.add_argument("--drop", default="door32", choices=("door32", "doorsys", "dorinfo"))
    ap.add_argument("--alias", default="ada")
    # A BBS that leaves telnet to the door: nothing is offered before it
    # starts, which is so many seconds after the call comes in.
    ap.add_argument("--no-negotiation", action="store_true")
    ap.add_argument("--wait", type=float, default=0)
    ap.add_argument("--port-file")
    ap.add_argument("rest", nargs="*")
    args = ap.parse_args()

    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    port = server.getsockname()[1]
    if args.port_file:
        with open(args.port_file + ".part", "w") as f:
            f.write(f"{port}\n")
        os.rename(args.port_file + ".part", args.port_file)
    print(port, flush=True)

    conn, _ = server.accept()
    server.close()
    if not args.no_negotiation:
        conn.sendall(bytes([IAC, WILL, ECHO, IAC, WILL, SGA, IAC, DO, SGA]))
        drop_telnet_answers(conn, 0.5)
    else:
        time.sleep(args.wait)  # what the client sends meanwhile waits for the door

    fd = conn.fileno()
    os.set_inheritable(fd, True)
    stderr = open(os.path.join(args.dir, "stderr"), "wb")
    started = time.monotonic()
    if args.drop != "door32":
        drop = write_old_drop_file(args.dir, args.drop, args.emulation, args.minutes, args.alias)
        cmd = [args.bin, "--door", drop, "--telnet", *args.rest]
        proc = subprocess.Popen(cmd, stdin=fd, stdout=fd, stderr=stderr, cwd=args.dir)
    elif args.stdio:
        cmd = [args.bin, "--door", "-", *args.rest]
        proc = subprocess.Popen(cmd, stdin=fd, stdout=fd, stderr=stderr, cwd=args.dir)
    else:
        drop = write_drop_file(args.dir, fd, args.emulation, args.minutes, args.alias)
        cmd = [args.bin, "--door", drop, *args.rest]
        proc = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=stderr, pass_fds=(fd,), cwd=args.dir)
    with open(os.path.join(args.dir, "pid"), "w") as f:
        f.write(f"{proc.pid}\n")
    status = proc.wait()
    ended = time.monotonic()
    stderr.close()
    # The BBS takes the caller back; here the call simply ends.
    try:
        conn.shutdown(socket.SHUT_RDWR)
    except OSError:
        pass
    conn.close()
    with open(os.path.join(args.dir, "clock"), "w") as f:
        f.write(f"{started} {ended}\n")
    with open(os.path.join(args.dir, "status.part"), "w") as f:
        f.write(f"{status}\n")
    os.rename(os.path.join(args.dir, "status.part"), os.path.join(args.dir, "status"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
