"""A small driver for running the magazine in a tmux pane and reading the screen back.

Every Pane runs on a tmux server of its own (its own socket), so tests can run
side by side. The command runs under sh, which records the terminal settings
before and after and the exit status, so tests can check that the terminal was
left exactly as it was found.
"""

import os
import re
import shlex
import shutil
import subprocess
import tempfile
import time

TMUX = shutil.which("tmux") or "tmux"


class Timeout(AssertionError):
    pass


class Pane:
    def __init__(self, argv, cols=80, rows=25, env=None, cwd=None, prog_dir=None, name="vora",
                 after=None):
        """after: a shell command run once the program has ended, before the exit
        status is published (e.g. a printf whose colours show what the program
        left the terminal in)."""
        self.work = tempfile.mkdtemp(prefix="vora-e2e-")
        self.socket = os.path.join(self.work, "tmux.sock")
        self.status_file = os.path.join(self.work, "status")
        self.before = os.path.join(self.work, "stty.before")
        self.after = os.path.join(self.work, "stty.after")
        self.cwd = cwd or self.work
        self.prog_dir = prog_dir
        # The program makes its private run folder in here, where a test can
        # find it and see that nothing is left of it afterwards.
        self.runtime = os.path.join(self.work, "runtime")
        os.mkdir(self.runtime, 0o700)
        e = dict(os.environ)
        e.setdefault("TERM", "xterm-256color")
        e.pop("TMUX", None)
        e["XDG_RUNTIME_DIR"] = self.runtime
        if env:
            e.update(env)
            if env.get("XDG_RUNTIME_DIR"):  # a test's own (a sound server's, say)
                self.runtime = env["XDG_RUNTIME_DIR"]
        self.env = e
        cmd = " ".join(shlex.quote(a) for a in argv)
        script = (
            f"stty -g > {shlex.quote(self.before)}; "
            f"{cmd}; echo $? > {shlex.quote(self.status_file)}.part; "
            f"stty -g > {shlex.quote(self.after)}; "
            + (f"{after}; " if after else "") +
            f"mv {shlex.quote(self.status_file)}.part {shlex.quote(self.status_file)}; "
            "sleep 3600"
        )
        # The options go in before the pane starts, so the program finds the
        # pane at its full size from the first moment (no status line).
        conf = os.path.join(self.work, "tmux.conf")
        with open(conf, "w") as f:
            f.write("set -g status off\nset -g escape-time 0\n")
        self._tmux("-f", conf, "new-session", "-d", "-x", str(cols), "-y", str(rows),
                   "-s", name, "-c", self.cwd, "sh", "-c", script)
        self._tmux("set-option", "-g", "status", "off")
        self._tmux("set-option", "-g", "escape-time", "0")
        self.target = name

    def run_dir(self, timeout=30.0):
        """The run's private folder (waits until the program has made it)."""
        end = time.monotonic() + timeout
        while True:
            found = [d for d in os.listdir(self.runtime) if d.startswith("vora-")]
            if len(found) == 1:
                return os.path.join(self.runtime, found[0])
            assert len(found) <= 1, found
            if time.monotonic() > end:
                raise Timeout(f"no run folder in {self.runtime}")
            time.sleep(0.02)

    def run_files(self):
        """What the program's run folders hold now, as 'folder/name' (empty when gone)."""
        out = []
        if not os.path.isdir(self.runtime):
            return out
        for d in sorted(os.listdir(self.runtime)):
            if not d.startswith("vora-"):
                continue
            path = os.path.join(self.runtime, d)
            out.append(d + "/")
            if os.path.isdir(path):
                out += [d + "/" + f for f in sorted(os.listdir(path))]
        return out

    def _tmux(self, *args, check=True):
        return subprocess.run([TMUX, "-S", self.socket, *args], env=self.env, check=check,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    # --- reading the screen ---
    def lines(self):
        out = self._tmux("capture-pane", "-p", "-t", self.target, check=False).stdout
        return out.split("\n")

    def text(self):
        return "\n".join(self.lines())

    def escaped(self):
        """The pane with its colours, as capture-pane -e gives it."""
        return self._tmux("capture-pane", "-p", "-e", "-t", self.target, check=False).stdout

    def row(self, y):
        """Row y (1-based) as text."""
        ls = self.lines()
        return ls[y - 1] if y - 1 < len(ls) else ""

    def cursor(self):
        out = self._tmux("display-message", "-p", "-t", self.target,
                         "#{cursor_x} #{cursor_y}").stdout.split()
        return int(out[0]) + 1, int(out[1]) + 1

    def cursor_visible(self):
        """Whether the terminal shows its cursor (the program may hide it)."""
        out = self._tmux("display-message", "-p", "-t", self.target, "#{cursor_flag}").stdout
        return out.strip() == "1"

    def resize(self, cols, rows):
        """Resizes the window (and so the pane) as a reader dragging its corner would."""
        self._tmux("resize-window", "-t", self.target, "-x", str(cols), "-y", str(rows))

    def size(self):
        out = self._tmux("display-message", "-p", "-t", self.target,
                         "#{pane_width} #{pane_height}").stdout.split()
        return int(out[0]), int(out[1])

    def wait_for(self, predicate, timeout=30.0, what="condition"):
        """Waits until predicate(self) is true (or a text appears on the screen)."""
        if isinstance(predicate, str):
            needle = predicate
            predicate = lambda p: needle in p.text()
            what = repr(needle)
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if predicate(self):
                return
            time.sleep(0.05)
        raise Timeout(f"timed out waiting for {what}; screen was:\n{self.text()}")

    def wait_still(self, quiet=0.5, timeout=30.0):
        """Waits until the screen has not changed for `quiet` seconds."""
        end = time.monotonic() + timeout
        last, since = self.lines(), time.monotonic()
        while time.monotonic() < end:
            time.sleep(0.05)
            now = self.lines()
            if now != last:
                last, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return
        raise Timeout(f"the screen never stood still; it was:\n{self.text()}")

    def wait_row(self, y, pattern, timeout=30.0):
        rx = re.compile(pattern)
        self.wait_for(lambda p: rx.search(p.row(y)) is not None, timeout,
                      f"row {y} to match {pattern!r}")

    def pipe_output(self, path):
        """Appends everything written to the pane from now on to the file at path."""
        self._tmux("pipe-pane", "-t", self.target, f"cat >> {shlex.quote(path)}")

    # --- typing ---
    def send(self, *keys):
        """tmux key names (Up, Down, Enter, Escape, F1, C-s) or literal text."""
        for k in keys:
            self._tmux("send-keys", "-t", self.target, k)

    def send_text(self, text):
        self._tmux("send-keys", "-t", self.target, "-l", text)

    def send_bytes(self, data):
        """Raw bytes straight to the program, as a terminal would send them."""
        hexes = [f"0x{b:02x}" for b in data]
        self._tmux("send-keys", "-t", self.target, "-H", *hexes)

    # --- the end ---
    def pid(self):
        """The pid of the program (the child of the pane's shell)."""
        shell = self._tmux("display-message", "-p", "-t", self.target, "#{pane_pid}").stdout.strip()
        out = subprocess.run(["pgrep", "-P", shell], stdout=subprocess.PIPE, text=True).stdout.split()
        for p in out:
            try:
                with open(f"/proc/{p}/comm") as f:
                    if f.read().strip() != "sleep":
                        return int(p)
            except OSError:
                pass
        return None

    def wait_exit(self, timeout=30.0):
        """The program's exit status (as sh reports it: 128+n for signal n)."""
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if os.path.exists(self.status_file):
                with open(self.status_file) as f:
                    return int(f.read().strip())
            time.sleep(0.05)
        raise Timeout(f"program did not exit; screen was:\n{self.text()}")

    def stty_unchanged(self):
        with open(self.before) as b, open(self.after) as a:
            return b.read().strip() == a.read().strip()

    def kill(self):
        self._tmux("kill-server", check=False)

    def close(self):
        self.kill()
        shutil.rmtree(self.work, ignore_errors=True)


def fresh_program_dir(binary):
    """A fresh folder holding a copy of the binary: the program directory of one run."""
    d = tempfile.mkdtemp(prefix="vora-prog-")
    dst = os.path.join(d, "vora")
    # Copied by a process of its own: a copy open for writing in this process
    # would be inherited by any child forked meanwhile, and executing it then
    # fails with "text file busy" until that child has exec'd. cp's descriptor
    # is closed once cp has ended.
    subprocess.run(["cp", "--preserve=mode,timestamps", binary, dst], check=True)
    return d, dst


SGR_RE = re.compile(r"\x1b\[([0-9;]*)m")

# The 256-colour index the program draws each PC colour with (the cube or grey
# ramp entry that looks nearest the VGA colour), and the 16-colour SGR number
# that names the same PC colour. A 256-colour terminal (tmux's panes are one)
# gets 38;5;N and 48;5;N; the cells read back carry the 16-colour name, so a
# test checks the PC colour whichever form the terminal was sent. An index that
# is not one of these stays as it came ("38;5;N") and matches no PC colour.
PC_TO_256 = (16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231)
_PC_TO_ANSI = (0, 4, 2, 6, 1, 5, 3, 7)
INDEXED_FG = {n: str((30 if pc < 8 else 90) + _PC_TO_ANSI[pc & 7]) for pc, n in enumerate(PC_TO_256)}
INDEXED_BG = {n: str((40 if pc < 8 else 100) + _PC_TO_ANSI[pc & 7]) for pc, n in enumerate(PC_TO_256)}


def cells_with_colour(escaped_line):
    """Splits one captured line (with -e escapes) into (char, fg, bg) cells.

    fg and bg are SGR texts as tmux gives them ("97", "38;2;255;255;255", "" for
    the default), with the program's 256-colour forms of the PC colours read
    as their 16-colour names ("38;5;231" as "97", "48;5;240" as "100"); tmux
    sends only what changes, so the state carries over.
    """
    return _parse_cells(escaped_line, ["", "", False])


def screen_cells(escaped):
    """Every row of a whole capture-pane -e text as (char, fg, bg) cells.

    tmux carries the colours over from one line to the next (a row that goes on
    in the colours the row above ended with has no escape of its own), so the
    rows are read in order with one state.
    """
    state = ["", "", False]
    return [_parse_cells(line, state) for line in escaped.split("\n")]


def _parse_cells(escaped_line, state):
    cells = []
    fg, bg, bold = state
    i = 0
    while i < len(escaped_line):
        m = SGR_RE.match(escaped_line, i)
        if not m:
            shown_fg = fg
            if bold and fg.isdigit() and 30 <= int(fg) <= 37:
                shown_fg = str(int(fg) + 60)
            cells.append((escaped_line[i], shown_fg, bg))
            i += 1
            continue
        params = (m.group(1) or "0").split(";")
        j = 0
        while j < len(params):
            v = int(params[j] or 0)
            if v == 0:
                fg = bg = ""
                bold = False
            elif v == 1:
                bold = True
            elif v == 22:
                bold = False
            elif 30 <= v <= 37 or 90 <= v <= 97:
                fg = str(v)
            elif v == 39:
                fg = ""
            elif 40 <= v <= 47 or 100 <= v <= 107:
                bg = str(v)
            elif v == 49:
                bg = ""
            elif v in (38, 48) and j + 1 < len(params):
                n = 3 if params[j + 1] == "5" else 5
                val = ";".join(params[j:j + n])
                if n == 3 and j + 2 < len(params) and params[j + 2].isdigit():
                    named = (INDEXED_FG if v == 38 else INDEXED_BG).get(int(params[j + 2]))
                    val = named or val
                if v == 38:
                    fg = val
                else:
                    bg = val
                j += n - 1
            j += 1
        i = m.end()
    state[:] = [fg, bg, bold]
    return cells
