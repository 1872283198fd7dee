#!/usr/bin/env python3
"""Bytes on the wire: the magazine beside its peers, in the same run.

    bench/app/wire_vs_peers.py [--wire build/bench/app/wire_bytes] [--pace 30]
                               [--colours 16|256|24] [--moves 5]

For every screen of content/: what the magazine sends to draw it on a fresh
80x25 UTF-8 terminal (the start-up clear, then the screen played at the
reader's starting pace, 30), beside `iconv -f CP437 -t UTF-8` of the same file
up to its Ctrl-Z (the part that is drawn; the SAUCE record after it would only
add to iconv's side). For every article text: what each of --moves lines down
and as many back up in the viewer sends, beside the same moves ("j", then "k")
in `less -R` showing the same lines: the text converted to UTF-8 with its pipe
colour codes as the SGR sequences they stand for, in a pseudo-terminal of 80
columns and one row more than the band the magazine shows the text in (as
wire_bytes reports it: 18 rows for the editorial and the about page, 16 for
the articles, and less's prompt), TERM=xterm-256color, so that each move
brings in the same line on both sides. Prints one table per kind and the worst ratio of each. Python 3
standard library, iconv and less.
"""

import argparse
import fcntl
import glob
import os
import pty
import re
import select
import struct
import subprocess
import sys
import tempfile
import termios
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def iconv_bytes(path):
    with open(path, "rb") as f:
        data = f.read()
    cut = data.find(b"\x1a")
    drawn = data if cut < 0 else data[:cut]
    out = subprocess.run(["iconv", "-f", "CP437", "-t", "UTF-8"], input=drawn,
                         stdout=subprocess.PIPE, check=True).stdout
    return len(out)


def read_until_quiet(fd, quiet=0.4, limit=10.0):
    got = b""
    end = time.monotonic() + limit
    while time.monotonic() < end:
        ready, _, _ = select.select([fd], [], [], quiet)
        if not ready:
            break
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        got += chunk
    return got


PIPE_RE = re.compile(rb"\|([0-9]{2})")
PC_TO_ANSI = (0, 4, 2, 6, 1, 5, 3, 7)


def pipe_to_sgr(text):
    """The text with its pipe codes |00 to |23 as the SGR sequences they mean."""
    def sgr(m):
        n = int(m.group(1))
        if n < 8:
            return b"\x1b[%dm" % (30 + PC_TO_ANSI[n])
        if n < 16:
            return b"\x1b[%dm" % (90 + PC_TO_ANSI[n - 8])
        if n < 24:
            return b"\x1b[%dm" % (40 + PC_TO_ANSI[n - 16])
        return m.group(0)
    return PIPE_RE.sub(sgr, text)


def less_moves(path, moves, band_rows):
    """Bytes less -R sends for each of moves lines down, then as many up, with
    band_rows lines of text on its screen."""
    with open(path, "rb") as f:
        text = subprocess.run(["iconv", "-f", "CP437", "-t", "UTF-8"], input=f.read(),
                              stdout=subprocess.PIPE, check=True).stdout
    with tempfile.NamedTemporaryFile(suffix=".txt") as tmp:
        tmp.write(pipe_to_sgr(text))
        tmp.flush()
        pid, fd = pty.fork()
        if pid == 0:
            env = {"TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
                   "PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LESSHISTFILE": "-"}
            os.execvpe("less", ["less", "-R", tmp.name], env)
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", band_rows + 1, 80, 0, 0))
        sent = []
        try:
            read_until_quiet(fd, quiet=0.6)
            for key in (b"j", b"k"):
                for _ in range(moves):
                    os.write(fd, key)
                    sent.append(len(read_until_quiet(fd, quiet=0.2)))
            os.write(fd, b"q")
            read_until_quiet(fd, quiet=0.2, limit=2)
        finally:
            try:
                os.kill(pid, 9)
            except OSError:
                pass
            os.waitpid(pid, 0)
            os.close(fd)
    return sent[:moves], sent[moves:]


def wire(wire_bin, *args):
    out = subprocess.run([wire_bin, *args], stdout=subprocess.PIPE, check=True, text=True).stdout
    rows = {}
    for line in out.splitlines():
        kind, name, *n = line.split()
        rows[(kind, name)] = [int(v) for v in n] if kind == "band" else int(n[0])
    return rows


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--wire", default=os.path.join(ROOT, "build", "bench", "app", "wire_bytes"))
    ap.add_argument("--pace", type=int, default=30)
    ap.add_argument("--colours", default="16", choices=("16", "256", "24"))
    ap.add_argument("--moves", type=int, default=5)
    args = ap.parse_args()
    colours = ["--colours", args.colours]

    screens = sorted(glob.glob(os.path.join(ROOT, "content", "*.ans")))
    ours = wire(args.wire, *colours, "screen", str(args.pace), *screens)
    print(f"colours: {args.colours}\n")
    print(f"{'screen':<22}{'vora':>8}{'iconv':>8}{'ratio':>8}")
    worst = 0.0
    for path in screens:
        v = ours[("screen", path)]
        i = iconv_bytes(path)
        worst = max(worst, v / i)
        print(f"{os.path.basename(path):<22}{v:>8}{i:>8}{v / i:>8.2f}")
    print(f"worst screen ratio (vora / iconv): {worst:.2f}\n")

    texts = sorted(glob.glob(os.path.join(ROOT, "content", "*.txt")))
    ours = wire(args.wire, *colours, "viewer", "--moves", str(args.moves), *texts)
    print(f"{'text, line moves':<22}{'vora down':>11}{'less j':>8}{'vora up':>9}{'less k':>8}"
          f"{'worst':>7}")
    worst, over = 0.0, 0
    for path in texts:
        first, last = ours[("band", path)]
        down, up = less_moves(path, args.moves, last - first + 1)
        ours_down = [ours.get((f"down-{k + 1}", path)) for k in range(args.moves)]
        ours_up = [ours.get((f"up-{k + 1}", path)) for k in range(args.moves)]
        ratios = []
        for v, l in list(zip(ours_down, down)) + list(zip(ours_up, up)):
            if v is None or not l:
                continue
            ratios.append(v / l)
            over += v > l
        w = max(ratios) if ratios else 0.0
        worst = max(worst, w)
        total = lambda xs: sum(x for x in xs if x is not None)  # noqa: E731
        print(f"{os.path.basename(path):<22}{total(ours_down):>11}{sum(down):>8}"
              f"{total(ours_up):>9}{sum(up):>8}{w:>7.2f}")
    print(f"worst single move (vora / less -R): {worst:.2f}; moves over less: {over}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
