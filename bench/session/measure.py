#!/usr/bin/env python3
"""Whole-program figures of the magazine, driven through pseudo-terminals.

    bench/session/measure.py [--vora BINARY] latency [--keys 200] [--music]
    bench/session/measure.py [--vora BINARY] startup [--runs 20] [--music]
    bench/session/measure.py [--vora BINARY] idle    [--seconds 60] [--music]
    bench/session/measure.py [--vora BINARY] memory  [--music]
    bench/session/measure.py [--vora BINARY] crowd   [--readers 50] [--seconds 30] [--music] [--link]

BINARY defaults to build/vora. Every reader runs from a fresh temporary program
directory holding a copy of the binary (it writes its temporary files next to
itself), on its own pseudo-terminal of 80 by 25 with TERM=xterm-256color and a
UTF-8 locale, and the directory is removed afterwards. Without --music the
program gets --silent; with --music a private PulseAudio server with a null
sink is started for the run (pulseaudio and pulseaudio-utils needed).

  latency  time from write() of a cursor key to the read() that brings the
           redraw of the highlight, while the main menu waves; every redraw is
           checked: the new row in bright white, the old one in dark grey.
  startup  time from exec to the read() that brings the first visible byte of
           the logo after the initial clear.
  idle     utime+stime from /proc/PID/stat over a time of idling in the main
           menu, as percent of one core.
  memory   VmHWM while the longest article is open and scrolled to its end.
  crowd    many readers idling in the main menu at once: their CPU, summed
           VmRSS and PSS (/proc/PID/smaps_rollup). --link hard-links one copy
           of the binary into every directory instead of copying it, so the
           readers share its pages as they would share an installed program.
           With --music each reader holds two connections to the sound server
           (SDL's), and PulseAudio takes at most 64: use --readers 30 or fewer.
Python 3 standard library only.
"""

import argparse
import contextlib
import fcntl
import os
import pty
import re
import select
import shutil
import signal
import statistics
import struct
import subprocess
import tempfile
import termios
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TICK = os.sysconf("SC_CLK_TCK")

# Main menu: rows 10 to 14 from column 53; the highlighted row in |15 (bright
# white), the others in |08 (dark grey), 16 colours since COLORTERM is unset.
MENU_ROWS = ["e d i t o r i a l", "a r t i c l e s", "t u t o r s", "a b o u t", "e x i t"]
MENU_X, MENU_Y = 53, 10
FG_HIGHLIGHT, FG_NORMAL = 97, 90
# The 256-colour index the terminal device draws each PC colour with (a
# 256-colour terminal such as TERM=xterm-256color gets these), as the SGR
# number of the same PC colour in the 16.
PC_TO_256 = (16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231)
INDEXED_FG = {n: (30 if pc < 8 else 90) + (0, 4, 2, 6, 1, 5, 3, 7)[pc & 7]
              for pc, n in enumerate(PC_TO_256)}
KEY_DOWN, KEY_UP, KEY_END, KEY_ENTER = b"\x1b[B", b"\x1b[A", b"\x1b[F", b"\r"

CSI_RE = re.compile(rb"\x1b\[([0-9;?]*)([@-~])")


def now_ns():
    return time.monotonic_ns()


class _Placed:
    """A match of text where the terminal puts it at row, col (1-based)."""

    def __init__(self, start, end):
        self._start, self._end = start, end

    def start(self):
        return self._start

    def end(self):
        return self._end


class _CursorTrack:
    """Follows the cursor through a growing output buffer once, remembering
    where each glyph went: {(row, col): [(offset, lead), ...]}, lead being
    where the controls before the glyph began (None right after a glyph)."""

    CSI = re.compile(rb"\x1b\[([0-9;?]*)([@-~])")

    def __init__(self):
        self.pos = 0
        self.y = self.x = 1
        self.top, self.bottom = 1, 25
        self.lead = None
        self.cells = {}

    def advance(self, out):
        i = self.pos
        while i < len(out):
            b = out[i]
            if b < 0x20 and self.lead is None:
                self.lead = i
            if b == 0x1b:
                if i + 1 >= len(out):
                    break  # the rest of the sequence is still to come
                m = self.CSI.match(out, i)
                if m:
                    self.csi(m)
                    i = m.end()
                    continue
                nxt = out[i + 1]
                if nxt == ord("["):
                    break  # a CSI not complete yet
                if nxt == ord("M"):
                    self.y = self.y if self.y == self.top else self.y - 1
                elif nxt == ord("]"):  # OSC up to BEL
                    end = out.find(b"\x07", i)
                    if end < 0:
                        break
                    i = end - 1
                i += 2
                continue
            if b == 0x0d:
                self.x = 1
            elif b == 0x0a:
                self.y = self.y if self.y == self.bottom else self.y + 1
            elif b >= 0x20:
                if b & 0xC0 != 0x80:
                    self.cells.setdefault((self.y, self.x), []).append((i, self.lead))
                    self.x += 1
                self.lead = None
            i += 1
        self.pos = i

    def csi(self, m):
        params = [int(p) if p.isdigit() else 0 for p in m.group(1).split(b";")]
        n = max(params[0], 1) if params else 1
        final = m.group(2)
        if final == b"H":
            self.y = params[0] if params and params[0] else 1
            self.x = params[1] if len(params) > 1 and params[1] else 1
        elif final == b"A":
            self.y = max(self.y - n, self.top if self.y >= self.top else 1)
        elif final == b"B":
            self.y = min(self.y + n, self.bottom if self.y <= self.bottom else 25)
        elif final == b"C":
            self.x += n
        elif final == b"D":
            self.x = max(self.x - n, 1)
        elif final == b"r":
            self.top = params[0] if params and params[0] else 1
            self.bottom = params[1] if len(params) > 1 and params[1] else 25
            self.y = self.x = 1


_TRACKS = {}  # id of an output buffer -> (the buffer, its _CursorTrack)


class at_row:  # noqa: N801 (used like a compiled pattern)
    """Text written at a cell (1-based), following the cursor through what the
    terminal device sends (CUP, CUU/CUD/CUF/CUB, CR, LF, reverse index, scroll
    margins), so relative moves count as well as absolute ones. search() works
    like a compiled pattern's on the reader's growing output: the first
    placement at or after start, the match starting with the moves and colours
    that lead to the text."""

    def __init__(self, row, col, text):
        self.row, self.col, self.text = row, col, text.encode()
        self.pattern = "%r at %d,%d" % (text, row, col)

    def search(self, out, start=0):
        held = _TRACKS.get(id(out))
        if held is None or held[0] is not out:
            held = (out, _CursorTrack())
            _TRACKS[id(out)] = held
        track = held[1]
        track.advance(out)
        for offset, lead in track.cells.get((self.row, self.col), ()):
            if offset >= start and out.startswith(self.text, offset):
                return _Placed(offset if lead is None else max(lead, start),
                               offset + len(self.text))
        return None


def menu_drawn():
    return at_row(MENU_Y + 4, MENU_X, MENU_ROWS[4])


class Reader:
    """One running magazine on its own pseudo-terminal and program directory."""

    def __init__(self, vora, args, env, link_from=None):
        self.dir = tempfile.mkdtemp(prefix="vora-session-")
        exe = os.path.join(self.dir, "vora")
        if link_from:
            os.link(link_from, exe)
        else:
            shutil.copy2(vora, exe)
        rfd, wfd = os.pipe()
        pid, fd = pty.fork()
        if pid == 0:
            try:
                os.close(rfd)
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
                os.chdir(self.dir)
                os.write(wfd, struct.pack("q", now_ns()))
                os.execve(exe, [exe] + args, env)
            finally:
                os._exit(127)
        os.close(wfd)
        stamp = os.read(rfd, 8)
        os.close(rfd)
        self.exec_ns = struct.unpack("q", stamp)[0]
        self.pid, self.fd = pid, fd
        os.set_blocking(fd, False)
        self.out = bytearray()
        self.chunks = []  # (time of the read, offset of its first byte in out)
        self.closed = False
        self.status = None

    def read_some(self):
        try:
            data = os.read(self.fd, 65536)
        except BlockingIOError:
            return 0
        except OSError:  # EIO: the program has closed the terminal
            data = b""
        t = now_ns()
        if not data:
            self.closed = True
            return 0
        self.chunks.append((t, len(self.out)))
        self.out += data
        return len(data)

    def time_of(self, offset):
        """Time of the read() that delivered the byte at offset."""
        lo, hi = 0, len(self.chunks) - 1
        while lo < hi:
            mid = (lo + hi + 1) // 2
            if self.chunks[mid][1] <= offset:
                lo = mid
            else:
                hi = mid - 1
        return self.chunks[lo][0]

    def send(self, data):
        t = now_ns()
        os.write(self.fd, data)
        return t

    def wait_for(self, pattern, start=0, timeout=15.0):
        """Reads until pattern occurs at or after start; returns the match."""
        found = []

        def seen():
            m = pattern.search(self.out, start)
            if m:
                found.append(m)
            return m is not None

        if not pump([self], timeout, seen):
            tail = bytes(self.out[-300:])
            raise RuntimeError("no %r within %.0f s; output ends %r" %
                               (pattern.pattern, timeout, tail))
        return found[-1]

    def stop(self, timeout=10.0):
        """Exits with the "x" hot key (falls back to SIGTERM) and removes the directory."""
        if self.status is None:
            with contextlib.suppress(OSError):
                self.send(b"x")
            deadline = time.monotonic() + timeout
            while self.status is None and time.monotonic() < deadline:
                pump([self], 0.05)
                if self.closed:
                    time.sleep(0.01)
                pid, status = os.waitpid(self.pid, os.WNOHANG)
                if pid:
                    self.status = status
            if self.status is None:
                os.kill(self.pid, signal.SIGTERM)
                self.status = os.waitpid(self.pid, 0)[1]
        with contextlib.suppress(OSError):
            os.close(self.fd)
        shutil.rmtree(self.dir, ignore_errors=True)


def pump(readers, seconds, until=None):
    """Reads every reader's output for the given time, or until until() holds."""
    deadline = time.monotonic() + seconds
    by_fd = {r.fd: r for r in readers if not r.closed}
    poller = select.poll()
    for fd in by_fd:
        poller.register(fd, select.POLLIN)
    while by_fd:
        if until is not None and until():
            return True
        left = max(0.0, deadline - time.monotonic())
        events = poller.poll(left * 1000)
        for fd, _ in events:
            r = by_fd[fd]
            r.read_some()
            if r.closed:
                poller.unregister(fd)
                del by_fd[fd]
        if time.monotonic() >= deadline:
            break
    return until is not None and until()


def wait_all(readers, pattern, timeout):
    """Reads all readers' output until pattern has occurred in each."""
    if not pump(readers, timeout, lambda: all(pattern.search(r.out) for r in readers)):
        late = [r for r in readers if not pattern.search(r.out)]
        raise RuntimeError("%d readers without %r after %.0f s" %
                           (len(late), pattern.pattern, timeout))


def child_env(extra=None):
    env = {k: v for k, v in os.environ.items() if not k.startswith("LC_")}
    env.pop("COLORTERM", None)
    env.update(TERM="xterm-256color", LANG="C.UTF-8")
    if extra:
        env.update(extra)
    return env


class PulseServer:
    """A private headless PulseAudio with a null sink, as the music notes show."""

    def __enter__(self):
        self.dir = tempfile.mkdtemp(prefix="vora-pulse-")
        os.mkdir(os.path.join(self.dir, "xdg"), 0o700)
        self.env = {"XDG_RUNTIME_DIR": os.path.join(self.dir, "xdg"),
                    "PULSE_SERVER": "unix:" + os.path.join(self.dir, "pa.sock")}
        env = dict(os.environ, **self.env)
        self.penv = env
        subprocess.run(
            ["pulseaudio", "--daemonize=yes", "--exit-idle-time=-1", "--disallow-exit", "-n",
             "--load=module-null-sink sink_name=t rate=44100 channels=2",
             "--load=module-native-protocol-unix socket=%s auth-anonymous=1"
             % os.path.join(self.dir, "pa.sock"),
             "--log-target=file:" + os.path.join(self.dir, "pa.log")],
            env=env, check=True, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if subprocess.run(["pactl", "info"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                break
            time.sleep(0.1)
        else:
            raise RuntimeError("PulseAudio did not come up")
        # A new stream on an idle null sink stalls 1 to 2 s unless it is woken first.
        for state in ("1", "0"):
            subprocess.run(["pactl", "suspend-sink", "t", state], env=env, check=True)
        self.pid = int(open(os.path.join(self.env["XDG_RUNTIME_DIR"], "pulse", "pid")).read())
        return self

    def streams(self):
        """Number of playback streams the server has."""
        out = subprocess.run(["pactl", "list", "short", "sink-inputs"], env=self.penv,
                             check=True, capture_output=True, text=True).stdout
        return len(out.splitlines())

    def __exit__(self, *exc):
        if os.environ.get("VORA_KEEP_PULSE_LOG"):
            shutil.copy(os.path.join(self.dir, "pa.log"), os.environ["VORA_KEEP_PULSE_LOG"])
        subprocess.run(["pulseaudio", "-k"], env=self.penv, stderr=subprocess.DEVNULL)
        for _ in range(50):
            if not os.path.exists("/proc/%d" % self.pid):
                break
            time.sleep(0.1)
        shutil.rmtree(self.dir, ignore_errors=True)


@contextlib.contextmanager
def sound(music):
    if not music:
        yield None
        return
    with PulseServer() as server:
        yield server


def music_failures(readers):
    return sum(1 for r in readers if b"Init failed" in r.out or b"Error loading" in r.out)


def check_music(readers, server):
    """With music, every reader must be playing: no failure message, one stream each."""
    if server is None:
        return
    failed, n = music_failures(readers), server.streams()
    if failed or n != len(readers):
        raise RuntimeError("%d readers show a music failure; %d playback streams for %d readers"
                           % (failed, n, len(readers)))


def start(args, server, **kw):
    program_args = [] if server else ["--silent"]
    env = child_env(server.env if server else None)
    return Reader(args.vora, program_args, env, **kw)


def cpu_ticks(pid):
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime


def status_kb(pid, key):
    for line in open("/proc/%d/status" % pid):
        if line.startswith(key + ":"):
            return int(line.split()[1])
    raise KeyError(key)


def rollup_kb(pid, key):
    for line in open("/proc/%d/smaps_rollup" % pid):
        if line.startswith(key + ":"):
            return int(line.split()[1])
    raise KeyError(key)


def percentile(values, p):
    """Nearest-rank percentile."""
    s = sorted(values)
    k = max(0, min(len(s) - 1, -(-len(s) * p // 100) - 1))
    return s[int(k)]


def header(args, what):
    cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo")
                if l.startswith("model name")), "?")
    print("# %s, %s, %s" % (what, "music" if args.music else "--silent",
                            time.strftime("%Y-%m-%d %H:%M")))
    print("# %s, nproc %d, load average %.2f %.2f %.2f" %
          ((cpu, os.cpu_count()) + os.getloadavg()))
    print("# binary %s" % os.path.realpath(args.vora))


# --- key latency ---

class ForegroundTracker:
    """Follows the foreground colour through the SGR sequences of the output."""

    def __init__(self):
        self.pos = 0
        self.fg = 37

    def at(self, out, offset):
        for m in CSI_RE.finditer(out, self.pos, offset):
            if m.group(2) != b"m":
                continue
            params = m.group(1).split(b";") if m.group(1) else [b"0"]
            j = 0
            while j < len(params):
                n = int(params[j] or b"0")
                if n in (0, 39):
                    self.fg = 37
                elif 30 <= n <= 37 or 90 <= n <= 97:
                    self.fg = n
                elif n == 38 and j + 2 < len(params) and params[j + 1] == b"5":
                    # The 256-colour form of a PC colour, named as the 16-colour SGR.
                    self.fg = INDEXED_FG.get(int(params[j + 2] or b"0"), -1)
                    j += 2
                elif n in (38, 48) and j + 1 < len(params):
                    j += 2 if params[j + 1] == b"5" else 4
                j += 1
        self.pos = max(self.pos, offset)
        return self.fg


def cmd_latency(args):
    header(args, "key latency in the waving main menu")
    gaps = [100 + (i * 37) % 101 for i in range(args.keys)]  # 100 to 200 ms, fixed order
    with sound(args.music) as server:
        r = start(args, server)
        try:
            r.wait_for(menu_drawn(), timeout=30)
            check_music([r], server)
            pump([r], 1.0)  # let the wave run
            fg = ForegroundTracker()
            lat, wave_first, row = [], 0, 0
            for i, gap in enumerate(gaps):
                pump([r], gap / 1000)
                while r.read_some():  # nothing may be left unread before the key
                    pass
                key, new = (KEY_DOWN, 1) if row == 0 else (KEY_UP, 0)
                mark = len(r.out)
                chunks_before = len(r.chunks)
                t0 = r.send(key)
                old_pat = at_row(MENU_Y + row, MENU_X, MENU_ROWS[row])
                new_pat = at_row(MENU_Y + new, MENU_X, MENU_ROWS[new])
                m_new = r.wait_for(new_pat, mark, timeout=5)
                m_old = r.wait_for(old_pat, mark, timeout=5)
                first = min(m_new.start(), m_old.start())
                # The colour each row is drawn in, taken in the order they were sent.
                colours = {}
                for what, m in sorted((("new", m_new), ("old", m_old)), key=lambda x: x[1].end()):
                    colours[what] = fg.at(r.out, m.end())
                if colours != {"new": FG_HIGHLIGHT, "old": FG_NORMAL}:
                    raise RuntimeError("key %d: rows drawn in %r" % (i, colours))
                if r.chunks[chunks_before][1] < first:
                    wave_first += 1  # a wave step was on its way before the redraw
                lat.append((r.time_of(first) - t0) / 1e6)
                row = new
        finally:
            r.stop()
    print("keys %d (alternating Down/Up, 100 to 200 ms apart)" % len(lat))
    print("latency ms: median %.3f  p99 %.3f  min %.3f  max %.3f" %
          (statistics.median(lat), percentile(lat, 99), min(lat), max(lat)))
    print("keys whose first read after the write was a wave step: %d" % wave_first)
    print("goal median < 5 ms: %s" % ("met" if statistics.median(lat) < 5 else "NOT met"))


# --- start-up ---

def first_logo_byte(out):
    """Offset of the first visible byte drawn after the initial clear, or None."""
    clear = out.find(b"\x1b[2J")
    if clear < 0:
        return None
    i = clear + 4
    n = len(out)
    while i < n:
        b = out[i]
        if b == 0x1B:
            m = CSI_RE.match(out, i)
            if m:
                i = m.end()
                continue
            if i + 1 >= n:
                return None
            i += 2
            continue
        if b > 0x20:
            return i
        i += 1
    return None


def cmd_startup(args):
    header(args, "exec to the first byte of the logo")
    to_logo, to_first = [], []
    with sound(args.music) as server:
        for _ in range(args.runs):
            r = start(args, server)
            try:
                if not pump([r], 15, lambda: first_logo_byte(r.out) is not None):
                    raise RuntimeError("no logo; output %r" % bytes(r.out[:300]))
                to_first.append((r.chunks[0][0] - r.exec_ns) / 1e6)
                to_logo.append((r.time_of(first_logo_byte(r.out)) - r.exec_ns) / 1e6)
                # ESC ends the logo; "x" in the main menu ends the program.
                r.send(b"\x1b")
                r.wait_for(menu_drawn(), timeout=30)
                check_music([r], server)
            finally:
                r.stop()
            if not (os.WIFEXITED(r.status) and os.WEXITSTATUS(r.status) == 0):
                raise RuntimeError("exit status %r" % r.status)
    print("runs %d" % len(to_logo))
    print("exec to first output byte ms: median %.1f  min %.1f  max %.1f" %
          (statistics.median(to_first), min(to_first), max(to_first)))
    print("exec to first logo byte ms:   median %.1f  min %.1f  max %.1f" %
          (statistics.median(to_logo), min(to_logo), max(to_logo)))
    print("all, ms: " + " ".join("%.1f" % v for v in to_logo))


# --- idle CPU ---

def cmd_idle(args):
    header(args, "CPU while idling in the main menu")
    with sound(args.music) as server:
        r = start(args, server)
        try:
            r.wait_for(menu_drawn(), timeout=30)
            check_music([r], server)
            pump([r], 1.0)
            c0, t0 = cpu_ticks(r.pid), time.monotonic()
            p0 = cpu_ticks(server.pid) if server else 0
            sw0 = status_kb(r.pid, "voluntary_ctxt_switches")
            b0 = len(r.out)
            pump([r], args.seconds)
            c1, t1 = cpu_ticks(r.pid), time.monotonic()
            p1 = cpu_ticks(server.pid) if server else 0
            sw1 = status_kb(r.pid, "voluntary_ctxt_switches")
            threads = status_kb(r.pid, "Threads")
            sent = len(r.out) - b0
        finally:
            r.stop()
    wall = t1 - t0
    pct = 100.0 * (c1 - c0) / TICK / wall
    print("idled %.1f s: utime+stime %d ticks (%d/s) = %.2f %% of one core" %
          (wall, c1 - c0, TICK, pct))
    print("threads %d, voluntary context switches of the main thread %.1f/s, "
          "bytes sent %.0f/s" % (threads, (sw1 - sw0) / wall, sent / wall))
    if server:
        print("PulseAudio server meanwhile: %.2f %% of one core" %
              (100.0 * (p1 - p0) / TICK / wall))
    else:
        print("goal < 1 %%: %s" % ("met" if pct < 1 else "NOT met"))


# --- peak memory reading the longest article ---

def longest_article():
    best = None
    for name in sorted(os.listdir(os.path.join(ROOT, "content"))):
        if name.endswith(".txt"):
            with open(os.path.join(ROOT, "content", name), "rb") as f:
                lines = f.read().count(b"\n")
            if best is None or lines > best[1]:
                best = (name[:-4], lines)
    return best


def catalogue_rows():
    """Article name -> (main menu index, row in the catalogue, title, text of the first row),
    from the built-in issue's description."""
    import tomllib
    with open(os.path.join(ROOT, "content", "issue.toml"), "rb") as f:
        issue = tomllib.load(f)
    opens = [item["opens"] for item in issue["main_menu"]["items"]]
    where = {}
    for table in ("articles", "tutorials"):
        rows = issue[table]["rows"]
        for n, row in enumerate(rows):
            where[row["key"]] = (opens.index(table), n, row["title"], rows[0]["menu"])
    return where


def cmd_memory(args):
    header(args, "peak memory reading the longest article")
    name, lines = longest_article()
    menu_index, row, title, first_row = catalogue_rows()[name]
    text = open(os.path.join(ROOT, "content", name + ".txt"), "rb").read()
    # Lines of plain words (no colour change inside, which would put SGRs between
    # the words): the first of them shows when the article opens, the last after End.
    plain = [re.sub(rb"^(?:\|[0-9][0-9])+", b"", l.rstrip(b"\r")).strip()
             for l in text.split(b"\n")]
    words = [l for l in plain if re.fullmatch(rb"[A-Za-z0-9 ,.:;'()/-]{24,}", l)]
    first_words, last_words = words[0].decode(), words[-1].decode()
    with sound(args.music) as server:
        r = start(args, server)
        try:
            r.wait_for(menu_drawn(), timeout=30)
            check_music([r], server)
            menu_hwm = status_kb(r.pid, "VmHWM")
            for i in range(menu_index):
                mark = len(r.out)
                r.send(KEY_DOWN)
                r.wait_for(at_row(MENU_Y + i + 1, MENU_X, MENU_ROWS[i + 1]), mark)
            mark = len(r.out)
            r.send(KEY_ENTER)
            r.wait_for(re.compile(re.escape(first_row.encode())), mark, timeout=30)
            for i in range(row):
                mark = len(r.out)
                r.send(KEY_DOWN)
                pump([r], 0.15)
            pump([r], 0.5)
            mark = len(r.out)
            r.send(KEY_ENTER)
            r.wait_for(re.compile(re.escape(first_words.encode())), mark, timeout=30)
            if title.encode() not in r.out[mark:]:
                raise RuntimeError("the article header does not show %r" % title)
            mark = len(r.out)
            r.send(KEY_END)
            r.wait_for(re.compile(re.escape(last_words.encode())), mark, timeout=30)
            pump([r], 1.0)
            hwm = status_kb(r.pid, "VmHWM")
            rss = status_kb(r.pid, "VmRSS")
        finally:
            r.stop()
    print("longest article: %s.txt, %d lines (%r)" % (name, lines, title))
    print("seen on opening: %r; after End: %r" % (first_words, last_words))
    print("VmHWM in the main menu %d kB; at the article's end VmHWM %d kB, VmRSS %d kB" %
          (menu_hwm, hwm, rss))
    if not args.music:
        print("goal < 16 MB: %s" % ("met" if hwm < 16 * 1024 else "NOT met"))


# --- many readers ---

def cmd_crowd(args):
    header(args, "%d readers idling in the main menu" % args.readers)
    readers = []
    with sound(args.music) as server:
        shared = None
        if args.link:
            shared = os.path.join(tempfile.mkdtemp(prefix="vora-shared-"), "vora")
            shutil.copy2(args.vora, shared)
        try:
            for _ in range(args.readers):
                readers.append(start(args, server, link_from=shared))
                pump(readers, 0)
            wait_all(readers, menu_drawn(), 120)
            if server:  # how many the sound server took
                failed, streams = music_failures(readers), server.streams()
            pump(readers, 1.0)
            c0 = [cpu_ticks(r.pid) for r in readers]
            p0 = cpu_ticks(server.pid) if server else 0
            t0 = time.monotonic()
            pump(readers, args.seconds)
            t1 = time.monotonic()
            c1 = [cpu_ticks(r.pid) for r in readers]
            p1 = cpu_ticks(server.pid) if server else 0
            rss = sum(status_kb(r.pid, "VmRSS") for r in readers)
            pss = sum(rollup_kb(r.pid, "Pss") for r in readers)
            hwm = max(status_kb(r.pid, "VmHWM") for r in readers)
            alive = sum(1 for r in readers if not r.closed)
        finally:
            for r in readers:
                r.stop()
            if shared:
                shutil.rmtree(os.path.dirname(shared), ignore_errors=True)
    wall = t1 - t0
    total = 100.0 * (sum(c1) - sum(c0)) / TICK / wall
    print("readers %d (%s), all alive at the end: %s" %
          (len(readers), "one hard-linked binary" if args.link else "each its own copy",
           alive == len(readers)))
    print("over %.1f s: all readers together %.2f %% of one core (%.3f %% each)" %
          (wall, total, total / len(readers)))
    if server:
        print("music: %d readers showed a failure, the server had %d playback streams" %
              (failed, streams))
        print("PulseAudio server meanwhile: %.2f %% of one core" %
              (100.0 * (p1 - p0) / TICK / wall))
    print("sum of VmRSS %.1f MB, sum of PSS %.1f MB (%.2f MB each), largest VmHWM %.1f MB" %
          (rss / 1024, pss / 1024, pss / 1024 / len(readers), hwm / 1024))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--vora", default=os.path.join(ROOT, "build", "vora"))
    sub = ap.add_subparsers(dest="cmd", required=True)
    p = sub.add_parser("latency")
    p.add_argument("--keys", type=int, default=200)
    p = sub.add_parser("startup")
    p.add_argument("--runs", type=int, default=20)
    p = sub.add_parser("idle")
    p.add_argument("--seconds", type=float, default=60)
    p = sub.add_parser("memory")
    p = sub.add_parser("crowd")
    p.add_argument("--readers", type=int, default=50)
    p.add_argument("--seconds", type=float, default=30)
    p.add_argument("--link", action="store_true")
    for p in sub.choices.values():
        p.add_argument("--music", action="store_true")
    args = ap.parse_args()
    args.vora = os.path.abspath(args.vora)
    {"latency": cmd_latency, "startup": cmd_startup, "idle": cmd_idle,
     "memory": cmd_memory, "crowd": cmd_crowd}[args.cmd](args)


if __name__ == "__main__":
    main()
