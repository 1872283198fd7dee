#!/usr/bin/env python3
"""Figures of the browser edition in headless Chromium, beside the terminal
edition measured in the same run.

    bench/web/measure.py [--site build-web/site] [--vora build/vora]
                         [--runs 5] [--keys 100] [--seconds 20]

  bytes    every file the page asks for (logo to main menu, then the music
           after the first click), each gzip-compressed as a static server
           would send it; goal at most 3 MB.
  start    navigation to the first drawn cell and to the usable main menu
           (its last row drawn, the highlight on the first), at ?pace=0, timed
           in the page (performance.now() from navigation, at xterm.js's
           render); goal: first cell within 1 s. Beside it: the terminal
           edition from exec to its first logo byte and to its main menu's
           last row, read from a pseudo-terminal. (The pace the page is given
           is the one the "/" key puts back; the logo and menu draw at the
           content pace in both editions.)
  keys     key to redraw in the waving main menu: from the keydown event to
           the xterm.js render that shows the highlight moved (the new row in
           bright white, the old one in dark grey); goal median within 16 ms.
           Beside it: the terminal edition's key to redraw through a
           pseudo-terminal (bench/session/measure.py latency).
  idle     CPU time of all Chromium processes (utime+stime from /proc) over
           a time of idling in the main menu, beside the terminal edition
           idling in the main menu in tmux (the program and the tmux server).
           Both without music (?silent, --silent). The page's figure also
           with WebGL switched off (--disable-webgl: xterm.js's DOM renderer);
           headless Chromium has no GPU here, so its WebGL is software.

Everything runs on loopback; every process is started here and stopped by its
process id. Needs the site (bash scripts/build-web.sh), the CMake build
(build/vora), chromium, chromium-driver, python3-selenium and tmux.
"""

import argparse
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))

import webpage  # noqa: E402
from webpage import wait_until  # noqa: E402

TICK = os.sysconf("SC_CLK_TCK")
# The main menu's rows (1-based row, column of the first letter) and colours.
MENU_X, MENU_Y, MENU_ROWS = 53, 10, 5
BRIGHT_WHITE, DARK_GREY = 0xFFFFFF, 0x555555

# Installed before the page's own scripts: notes, in page time, when the
# terminal first shows a non-blank cell, when the main menu stands ready, and
# for every key the time of its keydown and of the render that shows the
# highlight on the row it asked for.
PROBE_JS = r"""
(() => {
  const probe = window.__probe = {firstCell: null, menu: null, keys: [], want: null};
  const X = %(x)d - 1, Y = %(y)d - 1, ROWS = %(rows)d;
  const fgAt = (t, x, y) => {
    const line = t.buffer.active.getLine(t.buffer.active.viewportY + y);
    const cell = line && line.getCell(x);
    if (!cell) return null;
    return {ch: cell.getChars(), fg: cell.isFgRGB() ? cell.getFgColor() : -1};
  };
  const highlighted = (t) => {
    let bright = -1, grey = 0;
    for (let r = 0; r < ROWS; r++) {
      const c = fgAt(t, X, Y + r);
      if (!c || !c.ch.trim()) return -1;
      if (c.fg === %(white)d) { if (bright >= 0) return -1; bright = r; }
      else if (c.fg === %(grey)d) grey++;
    }
    return grey === ROWS - 1 ? bright : -1;
  };
  const onRender = (t) => {
    const now = performance.now();
    if (probe.firstCell === null) {
      const b = t.buffer.active;
      outer: for (let y = 0; y < t.rows; y++) {
        const line = b.getLine(b.viewportY + y);
        for (let x = 0; line && x < t.cols; x++) {
          const c = line.getCell(x);
          if (c && c.getChars().trim()) { probe.firstCell = now; break outer; }
        }
      }
    }
    const row = highlighted(t);
    if (probe.menu === null && row === 0) probe.menu = now;
    if (probe.want !== null && row === probe.want.row) {
      probe.keys.push(now - probe.want.at);
      probe.want = null;
    }
  };
  window.addEventListener('keydown', (e) => {
    if (probe.next !== undefined) { probe.want = {row: probe.next, at: performance.now()}; }
  }, true);
  const attach = () => {
    const t = window.vora && window.vora.terminal;
    if (!t) { setTimeout(attach, 1); return; }
    t.onRender(() => onRender(t));
    onRender(t);
  };
  attach();
})();
""" % {"x": MENU_X, "y": MENU_Y, "rows": MENU_ROWS, "white": BRIGHT_WHITE, "grey": DARK_GREY}


def open_probed(browser, server, query):
    browser.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": PROBE_JS})
    browser.requests()
    browser.driver.get(server.url(query))


def menu_ready(browser):
    return browser.js("return window.__probe && window.__probe.menu")


def cpu_ticks(pids):
    total = 0
    for p in pids:
        try:
            with open(f"/proc/{p}/stat", "rb") as f:
                stat = f.read()
        except OSError:
            continue
        fields = stat[stat.rfind(b")") + 2:].split()
        total += int(fields[11]) + int(fields[12])
    return total


def header():
    cpu = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo")
                if line.startswith("model name")), "?")
    print("# browser edition beside the terminal edition, %s" % time.strftime("%Y-%m-%d %H:%M"))
    print("# %s, nproc %d, load average %.2f %.2f %.2f" % ((cpu, os.cpu_count()) + os.getloadavg()))
    version = subprocess.run([webpage.CHROMIUM, "--version"], capture_output=True, text=True,
                             check=False).stdout.strip()
    print("# %s, headless" % version)


# --- bytes ---

def measure_bytes(browser, server, site):
    open_probed(browser, server, "")
    wait_until("the main menu", lambda: menu_ready(browser), timeout=60)
    browser.click()  # the sound starts: its files come now
    wait_until("the music", lambda: browser.js(
        "return window.vora.audio !== null && window.vora.audio.context.state === 'running'"),
        timeout=30)
    # The music's files come while it starts (its worklet's requests reach
    # only the server's log): wait until the server has had nothing new for a second.
    seen = []

    def settled():
        now = server.served()
        grown = len(now) != len(seen)
        seen[:] = now
        return not grown
    wait_until("the requests to settle", settled, timeout=30, interval=1.0)
    files = {}
    for url in set(seen):
        path = urllib.parse.unquote(url).lstrip("/") or "index.html"
        full = os.path.join(site, path)
        if os.path.isdir(full):
            full = os.path.join(full, "index.html")
        if os.path.isfile(full):
            with open(full, "rb") as f:
                data = f.read()
            files[path] = (len(data), webpage.gzip_size(data))
    everything = 0
    for dirpath, _, names in os.walk(site):
        everything += sum(os.path.getsize(os.path.join(dirpath, n)) for n in names)
    return files, everything


# --- start ---

def measure_start(site, runs):
    first, menu = [], []
    for _ in range(runs):
        with tempfile.TemporaryDirectory() as tmp:
            server = webpage.Server(site)
            b = webpage.Browser(tmp)
            try:
                open_probed(b, server, "silent&pace=0")
                wait_until("the main menu", lambda: menu_ready(b), timeout=60)
                first.append(b.js("return window.__probe.firstCell"))
                menu.append(b.js("return window.__probe.menu"))
            finally:
                b.quit()
                server.stop()
    return first, menu


# --- keys ---

def measure_keys(browser, server, keys):
    open_probed(browser, server, "silent")
    wait_until("the main menu", lambda: menu_ready(browser), timeout=60)
    time.sleep(1.0)  # let the wave run, as the terminal measure does
    row = 0
    for i in range(keys):
        time.sleep((100 + (i * 37) % 101) / 1000)  # 100 to 200 ms apart, fixed order
        new = 1 if row == 0 else 0
        before = browser.js("return window.__probe.keys.length")
        browser.js("window.__probe.next = arguments[0]", new)
        browser.type("Down" if new == 1 else "Up")
        wait_until("the redraw", lambda: browser.js("return window.__probe.keys.length") > before,
                   timeout=10, interval=0.005)
        row = new
    return browser.js("return window.__probe.keys")


def session_measure():
    """bench/session/measure.py as a module: its pseudo-terminal reader."""
    import runpy
    import types
    names = runpy.run_path(os.path.join(ROOT, "bench", "session", "measure.py"),
                           run_name="session_measure")
    return types.SimpleNamespace(**names)


def terminal_start(vora, runs):
    """The terminal edition on a pseudo-terminal: exec to its first output and
    to the main menu drawn (its last row), as the page is timed."""
    m = session_measure()
    first, menu = [], []
    for _ in range(runs):
        r = m.Reader(vora, ["--silent"], m.child_env())
        try:
            found = r.wait_for(m.menu_drawn(), timeout=60)
            first.append((r.time_of(m.first_logo_byte(r.out)) - r.exec_ns) / 1e6)
            menu.append((r.time_of(found.end()) - r.exec_ns) / 1e6)
        finally:
            r.stop()
    return first, menu


def terminal_keys(vora, keys):
    out = subprocess.run([sys.executable, os.path.join(ROOT, "bench", "session", "measure.py"),
                          "--vora", vora, "latency", "--keys", str(keys)],
                         capture_output=True, text=True, timeout=600, check=True).stdout
    m = re.search(r"latency ms: median ([\d.]+)\s+p99 ([\d.]+)\s+min ([\d.]+)\s+max ([\d.]+)", out)
    return tuple(float(v) for v in m.groups())


# --- idle ---

def measure_idle(browser, server, seconds):
    open_probed(browser, server, "silent")
    wait_until("the main menu", lambda: menu_ready(browser), timeout=60)
    time.sleep(1.0)
    pids = browser.browser_pids()
    c0, t0 = cpu_ticks(pids), time.monotonic()
    time.sleep(seconds)
    c1, t1 = cpu_ticks(pids), time.monotonic()
    return 100.0 * (c1 - c0) / TICK / (t1 - t0), len(pids)


def terminal_idle(vora, seconds):
    """The terminal edition idling in its main menu inside tmux (a private server)."""
    tmp = tempfile.mkdtemp(prefix="vora-idle-")
    sock = os.path.join(tmp, "tmux.sock")
    exe = os.path.join(tmp, "vora")
    shutil.copy2(vora, exe)
    tmux = ["tmux", "-S", sock, "-f", "/dev/null"]
    env = dict(os.environ, LC_ALL="C.UTF-8", TERM="xterm-256color")
    env.pop("TMUX", None)
    subprocess.run(tmux + ["new-session", "-d", "-x", "80", "-y", "25", "-c", tmp,
                           exe, "--silent"], env=env, check=True)
    server = None
    try:
        pane = int(subprocess.run(tmux + ["display-message", "-p", "#{pane_pid}"],
                                  capture_output=True, text=True, check=True).stdout)
        server = int(subprocess.run(tmux + ["display-message", "-p", "#{pid}"],
                                    capture_output=True, text=True, check=True).stdout)

        def menu():
            shown = subprocess.run(tmux + ["capture-pane", "-p"], capture_output=True,
                                   text=True, check=True).stdout
            return "e x i t" in shown
        wait_until("the terminal edition's main menu", menu, timeout=60, interval=0.2)
        time.sleep(1.0)
        c0, s0, t0 = cpu_ticks([pane]), cpu_ticks([server]), time.monotonic()
        time.sleep(seconds)
        c1, s1, t1 = cpu_ticks([pane]), cpu_ticks([server]), time.monotonic()
    finally:
        if server is not None:
            os.kill(server, signal.SIGTERM)  # the private server, by its id
        else:
            subprocess.run(tmux + ["kill-server"], check=False)
        shutil.rmtree(tmp, ignore_errors=True)
    wall = t1 - t0
    return 100.0 * (c1 - c0) / TICK / wall, 100.0 * (s1 - s0) / TICK / wall


def spread(values):
    return "median %.0f (%.0f-%.0f)" % (statistics.median(values), min(values), max(values))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--site", default=os.path.join(ROOT, "build-web", "site"))
    ap.add_argument("--vora", default=os.path.join(ROOT, "build", "vora"))
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--keys", type=int, default=100)
    ap.add_argument("--seconds", type=float, default=20)
    args = ap.parse_args()
    header()
    server = webpage.Server(args.site)
    try:
        with tempfile.TemporaryDirectory() as tmp:
            b = webpage.Browser(tmp)
            try:
                files, everything = measure_bytes(b, server, args.site)
            finally:
                b.quit()
        first, menu = measure_start(args.site, args.runs)
        with tempfile.TemporaryDirectory() as tmp:
            b = webpage.Browser(tmp)
            try:
                web_keys = measure_keys(b, server, args.keys)
            finally:
                b.quit()
        with tempfile.TemporaryDirectory() as tmp:
            b = webpage.Browser(tmp)
            try:
                web_idle, nprocs = measure_idle(b, server, args.seconds)
            finally:
                b.quit()
        # The same without WebGL: the page falls back to xterm.js's DOM renderer.
        with tempfile.TemporaryDirectory() as tmp:
            b = webpage.Browser(tmp, extra_args=["--disable-webgl"])
            try:
                dom_idle, _ = measure_idle(b, server, args.seconds)
            finally:
                b.quit()
    finally:
        server.stop()
    term_first, term_menu = terminal_start(args.vora, args.runs)
    term_keys = terminal_keys(args.vora, args.keys)
    term_idle, tmux_idle = terminal_idle(args.vora, args.seconds)

    raw = sum(r for r, _ in files.values())
    packed = sum(g for _, g in files.values())
    print()
    print("files the page asked for (bytes, gzip -6):")
    for path, (r, g) in sorted(files.items(), key=lambda kv: -kv[1][1]):
        print("  %-40s %10d %10d" % (path, r, g))
    print()
    print("%-44s %-26s %s" % ("figure", "browser edition", "terminal edition"))
    print("%-44s %-26s %s" % ("bytes downloaded, gzip (goal <= 3 MB)",
                              "%.2f MB (%.2f MB raw)" % (packed / 1e6, raw / 1e6),
                              "-"))
    print("%-44s %-26s %s" % ("site folder, raw", "%.2f MB" % (everything / 1e6), "-"))
    print("%-44s %-26s %s" % ("start to first cell, ms (goal < 1000)", spread(first),
                              spread(term_first)))
    print("%-44s %-26s %s" % ("start to usable main menu, ms", spread(menu),
                              spread(term_menu)))
    print("%-44s %-26s %s" % ("key to redraw, ms median / p99 (goal <= 16)",
                              "%.1f / %.1f" % (statistics.median(web_keys),
                                               sorted(web_keys)[int(0.99 * (len(web_keys) - 1))]),
                              "%.2f / %.2f" % term_keys[:2]))
    print("%-44s %-26s %s" % ("CPU idle in the main menu, % of one core",
                              "%.1f (%d processes)" % (web_idle, nprocs),
                              "%.2f (+ tmux server %.2f)" % (term_idle, tmux_idle)))
    print("%-44s %-26s %s" % ("the same without WebGL (DOM renderer)", "%.1f" % dom_idle, ""))
    print("goal bytes <= 3 MB: %s; first cell < 1 s: %s; key median <= 16 ms: %s" % (
        "met" if packed <= 3e6 else "NOT met",
        "met" if statistics.median(first) < 1000 else "NOT met",
        "met" if statistics.median(web_keys) <= 16 else "NOT met"))


if __name__ == "__main__":
    main()
