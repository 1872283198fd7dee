"""The browser edition driven in a real headless Chromium, and the same steps
replayed on the memory device, for the tests in this folder and bench/web/.

Everything runs on loopback and is started here and stopped by its process id:
a static file server on a port it chose itself, chromedriver, Chromium.
"""

import contextlib
import gzip
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.parse

from selenium import webdriver
from selenium.common.exceptions import JavascriptException, WebDriverException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.keys import Keys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHROMIUM = os.environ.get("VORA_CHROMIUM", "/usr/bin/chromium")
CHROMEDRIVER = os.environ.get("VORA_CHROMEDRIVER", "/usr/bin/chromedriver")
COLS, ROWS = 80, 25

# Keys by name: what selenium types into the page, and the bytes the page's
# terminal (xterm.js, normal cursor mode) sends for it, which the replay feeds
# to the same key decoder. A name of one character is that character.
KEYS = {
    "Enter": (Keys.ENTER, b"\r"),
    "Esc": (Keys.ESCAPE, b"\x1b"),
    "Up": (Keys.UP, b"\x1b[A"),
    "Down": (Keys.DOWN, b"\x1b[B"),
    "Right": (Keys.RIGHT, b"\x1b[C"),
    "Left": (Keys.LEFT, b"\x1b[D"),
    "Home": (Keys.HOME, b"\x1b[H"),
    "End": (Keys.END, b"\x1b[F"),
    "PgUp": (Keys.PAGE_UP, b"\x1b[5~"),
    "PgDn": (Keys.PAGE_DOWN, b"\x1b[6~"),
    "F1": (Keys.F1, b"\x1bOP"),
    "Backspace": (Keys.BACKSPACE, b"\x7f"),
    "C-s": ((Keys.CONTROL, "s"), b"\x13"),
}


def key_bytes(name):
    if name in KEYS:
        return KEYS[name][1]
    if len(name) == 1:
        return name.encode("ascii")
    raise ValueError(f"unknown key {name!r}")


# ---------------------------------------------------------------- processes

def descendants(pid):
    """Process ids whose parent chain leads to pid (from /proc)."""
    parents = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as f:
                stat = f.read()
        except OSError:
            continue
        # The name may hold blanks and parentheses: the fields follow the last ')'.
        fields = stat[stat.rfind(b")") + 2:].split()
        parents[int(entry)] = int(fields[1])
    found, todo = [], [pid]
    while todo:
        p = todo.pop()
        children = [c for c, pp in parents.items() if pp == p]
        found += children
        todo += children
    return found


def kill_pids(pids):
    for p in pids:
        with contextlib.suppress(ProcessLookupError):
            os.kill(p, signal.SIGKILL)


class Server:
    """python3 -m http.server on 127.0.0.1, on a port the server chose (port 0):
    the port is read from the line it prints once it listens."""

    def __init__(self, folder):
        self.folder = folder
        # The server's access log (it writes one line a request to standard error).
        self.log = tempfile.TemporaryFile("w+")
        self.proc = subprocess.Popen(
            [sys.executable, "-u", "-m", "http.server", "--bind", "127.0.0.1",
             "-d", folder, "0"],
            stdout=subprocess.PIPE, stderr=self.log, text=True)
        line = self.proc.stdout.readline()  # "Serving HTTP on 127.0.0.1 port N (...)"
        words = line.split()
        if "port" not in words:
            self.stop()
            raise RuntimeError(f"the file server did not start: {line!r}")
        self.port = int(words[words.index("port") + 1])
        self.origin = f"http://127.0.0.1:{self.port}"

    def served(self):
        """The paths of every request the server has answered, in order."""
        self.log.seek(0)
        paths = []
        for line in self.log.read().splitlines():
            # 127.0.0.1 - - [date] "GET /path HTTP/1.1" 200 -
            if '"' in line:
                request = line.split('"')[1].split()
                if len(request) >= 2:
                    paths.append(urllib.parse.urlsplit(request[1]).path)
        return paths

    def url(self, query=""):
        return f"{self.origin}/{'?' + query if query else ''}"

    def stop(self):
        if self.proc.poll() is None:
            os.kill(self.proc.pid, signal.SIGTERM)
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                os.kill(self.proc.pid, signal.SIGKILL)
                self.proc.wait()
        self.proc.stdout.close()
        self.log.close()


class Browser:
    """Headless Chromium through chromedriver. Downloads go to a folder of
    its own; the performance log records every network request the page makes.
    Nothing is set about autoplay: sound needs the reader's gesture, as for a
    real reader."""

    def __init__(self, workdir, width=1200, height=900, net_log=False, extra_args=()):
        self.download_dir = os.path.join(workdir, "downloads")
        self.profile = os.path.join(workdir, "profile")
        self.net_log = os.path.join(workdir, "netlog.json") if net_log else None
        os.makedirs(self.download_dir)
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for arg in (
                "--headless=new", f"--window-size={width},{height}",
                f"--user-data-dir={self.profile}",
                # Nothing of the browser's own may leave the machine.
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--disable-default-apps", "--no-first-run",
                "--disable-client-side-phishing-detection", "--disable-domain-reliability",
                "--no-default-browser-check", "--metrics-recording-only",
                "--disable-features=OptimizationHints,MediaRouter,Translate,DnsOverHttps,"
                "AutofillServerCommunication,CertificateTransparencyComponentUpdater",
                # No name resolves but the loopback address: whatever the
                # browser itself would fetch (updates, sign-in) goes nowhere.
                "--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1",
                "--disable-dev-shm-usage", "about:blank"):
            options.add_argument(arg)
        for arg in extra_args:
            options.add_argument(arg)
        if self.net_log:
            # The browser's own record of every request and connection, worklets
            # and the browser's own traffic included (the page's performance
            # log sees only the page's).
            options.add_argument(f"--log-net-log={self.net_log}")
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")  # Chromium refuses root otherwise
        options.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
        options.add_experimental_option("prefs", {
            "download.default_directory": self.download_dir,
            "download.prompt_for_download": False,
            "signin": {"allowed": False},
            "dns_over_https": {"mode": "off"},
            "homepage": "about:blank",
        })
        # The browser's own temporary folders go into a folder of this browser's,
        # removed when it quits: nothing is left in the machine's /tmp. A short
        # path, since the browser puts a socket there (108 bytes at most).
        self.tmp = tempfile.mkdtemp(prefix="vora-cr-")
        self.service = Service(executable_path=CHROMEDRIVER,
                               log_path=os.path.join(workdir, "chromedriver.log"),
                               env=dict(os.environ, TMPDIR=self.tmp))
        self.driver = webdriver.Chrome(service=self.service, options=options)
        self.driver_pid = self.service.process.pid
        self.driver.set_script_timeout(30)
        try:
            self.driver.execute_cdp_cmd("Browser.setDownloadBehavior", {
                "behavior": "allow", "downloadPath": self.download_dir,
                "eventsEnabled": True})
        except WebDriverException:
            self.driver.execute_cdp_cmd("Page.setDownloadBehavior", {
                "behavior": "allow", "downloadPath": self.download_dir})
        self.driver.execute_cdp_cmd("Network.enable", {})

    def browser_pids(self):
        return descendants(self.driver_pid)

    def quit(self):
        left = self.browser_pids()
        with contextlib.suppress(WebDriverException):
            self.driver.quit()
        self.service.stop()
        kill_pids([p for p in left if os.path.exists(f"/proc/{p}")])
        shutil.rmtree(self.tmp, ignore_errors=True)

    def net_log_entries(self):
        """After quit(): the requests ((URL, network isolation key) pairs) and the
        addresses connected to, from the net log."""
        with open(self.net_log) as f:
            text = f.read().rstrip()
        # A log cut short (the browser killed) lacks its closing brackets.
        if not text.endswith("}"):
            text = text.rstrip(",") + "]}"
        log = json.loads(text)
        types = {v: k for k, v in log["constants"]["logEventTypes"].items()}
        urls, addresses = set(), set()
        for event in log.get("events", []):
            params = event.get("params") or {}
            kind = types.get(event.get("type"))
            # Every request made for a page (its frames, workers and worklets)
            # carries the page's site in its network isolation key.
            if kind == "URL_REQUEST_START_JOB" and "url" in params:
                urls.add((params["url"], params.get("network_isolation_key", "")))
            # (A UDP connect sends nothing: the browser uses one to learn its
            # own address. TCP is where traffic would go.)
            if kind == "TCP_CONNECT_ATTEMPT" and "address" in params:
                addresses.add(params["address"])
            if kind == "TCP_CONNECT" and "address_list" in params:
                addresses.update(params["address_list"])
        return urls, addresses

    # --- the page ---

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def requests(self):
        """URLs of every request the page made (Network.requestWillBeSent)."""
        urls = []
        for entry in self.driver.get_log("performance"):
            msg = json.loads(entry["message"])["message"]
            if msg.get("method") == "Network.requestWillBeSent":
                urls.append(msg["params"]["request"]["url"])
        return urls

    def focus(self):
        """The page's keyboard focus: the terminal's input element."""
        return self.driver.switch_to.active_element

    def type(self, name):
        if name in KEYS:
            keys = KEYS[name][0]
        elif len(name) == 1:
            keys = name
        else:
            raise ValueError(f"unknown key {name!r}")
        chain = ActionChains(self.driver)
        if isinstance(keys, tuple):
            modifier, key = keys
            chain.key_down(modifier).send_keys(key).key_up(modifier)
        else:
            chain.send_keys(keys)
        chain.perform()

    def click(self):
        """A real click in the middle of the page (a user gesture)."""
        body = self.driver.find_element("tag name", "body")
        ActionChains(self.driver).move_to_element(body).click().perform()


def wait_until(what, condition, timeout=30.0, interval=0.05):
    """condition() until it gives something true; fails naming what after timeout."""
    end = time.monotonic() + timeout
    last = None
    while True:
        try:
            last = condition()
        except JavascriptException as e:
            last = None
            error = e
        else:
            error = None
        if last:
            return last
        if time.monotonic() > end:
            raise AssertionError(f"timed out after {timeout:.0f} s waiting for {what}"
                                 + (f" ({error.msg})" if error else ""))
        time.sleep(interval)


# ---------------------------------------------------------------- the screen

# Reads the 80 x 25 cells the page's terminal shows: [chars, fg, bg] each, the
# colours as 0xRRGGBB, -1 for the terminal's default, -2 - n for palette index n
# (the page should never use those). Inverse cells are given swapped.
READ_SCREEN_JS = r"""
const v = window.vora;
if (!v || !v.terminal) return null;
const t = v.terminal, b = t.buffer.active, cell = b.getNullCell();
const theme = (t.options && t.options.theme) || {};
const out = {cells: [], fg: theme.foreground || '#ffffff', bg: theme.background || '#000000',
             rows: t.rows, cols: t.cols};
const colour = (rgb, def, pal, value) => rgb ? value : (def ? -1 : -2 - value);
for (let y = 0; y < 25; y++) {
  const line = b.getLine(b.viewportY + y);
  for (let x = 0; x < 80; x++) {
    if (!line || !line.getCell(x, cell)) { out.cells.push(['', -1, -1]); continue; }
    let fg = colour(cell.isFgRGB(), cell.isFgDefault(), cell.isFgPalette(), cell.getFgColor());
    let bg = colour(cell.isBgRGB(), cell.isBgDefault(), cell.isBgPalette(), cell.getBgColor());
    if (cell.isInverse()) { const s = fg; fg = bg; bg = s; }
    out.cells.push([cell.getChars(), fg, bg]);
  }
}
return out;
"""

BLANKS = ("", " ", "\u00a0", "\x00")


def parse_hex(colour):
    colour = colour.lstrip("#")
    if len(colour) == 3:
        colour = "".join(c * 2 for c in colour)
    return int(colour[:6], 16)


class Screen:
    """What the page shows: cells of (glyph, fg, bg) with the defaults resolved."""

    def __init__(self, raw):
        self.size = (raw["cols"], raw["rows"])
        default_fg, default_bg = parse_hex(raw["fg"]), parse_hex(raw["bg"])
        self.cells = []
        for chars, fg, bg in raw["cells"]:
            self.cells.append((chars, default_fg if fg == -1 else fg,
                               default_bg if bg == -1 else bg))

    def text(self, y):
        return "".join(c[0] if c[0] not in BLANKS else " " for c in self.cells[y * COLS:(y + 1) * COLS])

    def all_text(self):
        return "\n".join(self.text(y) for y in range(ROWS))


def read_screen(browser):
    raw = browser.js(READ_SCREEN_JS)
    return Screen(raw) if raw else None


def describe_colour(c):
    return f"#{c:06x}" if c >= 0 else f"palette {-2 - c}"


class Expected:
    """One marked screen of the replay: for each cell the looks it may have
    ((glyph, attribute), several where a menu's wave passes), in the exact VGA
    colours the replay printed."""

    def __init__(self, mark, palette):
        self.kind = mark["kind"]
        self.palette = palette
        self.cells = [[(g, a) for g, a in looks] for looks in mark["cells"]]

    def colours(self, attr):
        return self.palette[attr & 15], self.palette[(attr >> 4) & 15]

    def cell_matches(self, i, got):
        chars, fg, bg = got
        for glyph, attr in self.cells[i]:
            want_fg, want_bg = self.colours(attr)
            if glyph in BLANKS:
                # A blank shows only its background.
                if chars in BLANKS and bg == want_bg:
                    return True
            elif chars == glyph and fg == want_fg and bg == want_bg:
                return True
        return False

    def mismatches(self, screen):
        if screen is None:
            return ["the page has no window.vora.terminal"]
        if screen.size != (COLS, ROWS):
            return [f"the terminal is {screen.size[0]}x{screen.size[1]}, not 80x25"]
        return [i for i in range(COLS * ROWS) if not self.cell_matches(i, screen.cells[i])]

    def text(self, y):
        return "".join(looks[0][0] if looks[0][0] not in BLANKS else " "
                       for looks in self.cells[y * COLS:(y + 1) * COLS])

    def report(self, screen, bad):
        if not bad or isinstance(bad[0], str):
            return "; ".join(bad)
        lines = [f"{len(bad)} cells differ; first ones (column, row 1-based):"]
        for i in bad[:12]:
            x, y = i % COLS + 1, i // COLS + 1
            chars, fg, bg = screen.cells[i]
            want = ", ".join(
                f"{g!r} fg {describe_colour(self.colours(a)[0])} bg {describe_colour(self.colours(a)[1])}"
                for g, a in self.cells[i][:3])
            lines.append(f"  {x},{y}: page {chars!r} fg {describe_colour(fg)} "
                         f"bg {describe_colour(bg)}; memory device {want}")
        lines.append("memory device:")
        lines += ["  |" + self.text(y) + "|" for y in range(ROWS)]
        lines.append("page:")
        lines += ["  |" + screen.text(y) + "|" for y in range(ROWS)]
        return "\n".join(lines)


# ---------------------------------------------------------------- the replay

def replay_binary():
    return os.environ.get("VORA_REPLAY", os.path.join(ROOT, "build", "tools", "replay", "vora-replay"))


def replay(steps, args=(), check=True):
    """Runs the steps on the memory device: a list of "pause", key names and a
    closing "end"; returns (palette, marks, note)."""
    lines = []
    for s in steps:
        if s in ("pause", "end"):
            lines.append(s)
        else:
            lines.append("key " + key_bytes(s).hex())
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        f.write("\n".join(lines) + "\n")
        script = f.name
    try:
        run = subprocess.run([replay_binary(), script, *args], capture_output=True, timeout=120)
    finally:
        os.unlink(script)
    if check and run.returncode != 0:
        raise AssertionError(f"vora-replay failed ({run.returncode}): {run.stderr.decode()}")
    out = json.loads(run.stdout)
    return out["palette"], [Expected(m, out["palette"]) for m in out["marks"]], out


def query_args(query):
    """The replay's options for the page's query string."""
    q = urllib.parse.parse_qs(query, keep_blank_values=True)
    args = []
    if "silent" in q:
        args.append("--silent")
    if "ascii" in q:
        args.append("--ascii")
    if "pace" in q:
        args += ["--pace", q["pace"][0]]
    return args


class Session:
    """The page and the memory device taken through the same steps; every
    screen compared cell for cell."""

    def __init__(self, browser, server, query=""):
        self.browser, self.server, self.query = browser, server, query

    def open(self):
        self.browser.driver.get(self.server.url(self.query))

    def wait_for(self, expected, timeout=60.0, label=""):
        """Until the page shows the expected screen on two reads in a row (the
        screen has come to stand as the memory device has it)."""
        state = {"bad": None, "screen": None, "streak": 0}

        def matches():
            screen = read_screen(self.browser)
            bad = expected.mismatches(screen)
            state["screen"], state["bad"] = screen, bad
            state["streak"] = state["streak"] + 1 if not bad else 0
            return state["streak"] >= 2

        try:
            wait_until(f"the screen {label}", matches, timeout=timeout)
        except AssertionError as e:
            raise AssertionError(f"{e}\n{expected.report(state['screen'], state['bad'])}") from None
        return state["screen"]

    def run(self, steps, timeout=60.0):
        """Plays steps (see replay) in the page, comparing each marked screen."""
        _, marks, _ = replay(steps, query_args(self.query))
        assert len(marks) == len(steps), f"{len(marks)} screens for {len(steps)} steps"
        self.open()
        screens = []
        for i, (step, mark) in enumerate(zip(steps, marks)):
            screens.append(self.wait_for(mark, timeout, label=f"before step {i + 1} ({step})"))
            if step not in ("pause", "end"):
                self.browser.type(step)
        return screens


def find_download(folder, timeout=30.0):
    """The one finished file in the download folder."""
    def done():
        names = [n for n in os.listdir(folder) if not n.endswith(".crdownload")]
        partial = [n for n in os.listdir(folder) if n.endswith(".crdownload")]
        return names if names and not partial else None
    names = wait_until("the download to finish", done, timeout=timeout)
    assert len(names) == 1, f"several downloads: {names}"
    with open(os.path.join(folder, names[0]), "rb") as f:
        return names[0], f.read()


def gzip_size(data):
    return len(gzip.compress(data, compresslevel=6))


def copy_site(site, dest, leave_out=lambda name: False):
    """A copy of the site without the files leave_out names."""
    shutil.copytree(site, dest, ignore=lambda d, names: [n for n in names if leave_out(n)])
    return dest
