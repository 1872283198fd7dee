"""The browser edition in a real headless Chromium: every screen the page's
terminal shows is compared, cell for cell (glyph, colour and background), with
what the memory device shows for the same keys (tools/replay)."""

import pytest

import webpage
from webpage import wait_until

# The catalogue's footer: the reader is back in the list of articles.
CATALOGUE_FOOTER = "enter read  esc back"
BANNER = [">  VORA emag.", "   https://vora.example"]
# Level of the music output (RMS of the analyser's time-domain samples) that
# counts as heard, and below which the output counts as silent.
HEARD_RMS = 0.01
SILENT_RMS = 0.0005

LEVEL_JS = r"""
const a = window.vora && window.vora.audio;
if (!a) return -1;
const buf = new Float32Array(a.analyser.fftSize);
a.analyser.getFloatTimeDomainData(buf);
let sum = 0;
for (const v of buf) sum += v * v;
return Math.sqrt(sum / buf.length);
"""


def ended(session, status=0):
    b = session.browser
    wait_until("window.vora.exited", lambda: b.js("return window.vora.exited === true"))
    assert b.js("return window.vora.status") == status
    screen = webpage.read_screen(b)
    assert [screen.text(1).rstrip(), screen.text(2).rstrip()] == BANNER


def enters_to_leave(prefix, args=()):
    """How many Enters page through the article the prefix opens and leave it
    (Enter on the last page leaves): found on the memory device."""
    steps = prefix + ["Enter"] * 80 + ["end"]
    _, marks, _ = webpage.replay(steps, args, check=False)
    for n in range(1, 80):
        mark = marks[len(prefix) + n]
        if any(CATALOGUE_FOOTER in mark.text(y) for y in range(webpage.ROWS)):
            return n
    raise AssertionError("the article did not end within 80 pages")


@pytest.mark.parametrize("again_by", ["button", "Enter"])
def test_logo_main_menu_and_exit_banner_then_read_again(session, again_by):
    s = session("silent")
    steps = ["pause", "Down", "Down", "Up", "x", "end"]
    s.run(steps)
    ended(s)
    b = s.browser
    assert b.js("return window.vora.audio") is None, "?silent made a sound"
    assert "press a key or click for sound" not in b.js("return document.body.innerText")
    # The banner stays, with a way to start reading again.
    again = b.driver.find_element("id", "again")
    assert again.is_displayed()
    if again_by == "button":
        again.click()
    else:
        b.type("Enter")
    _, marks, _ = webpage.replay(steps, ["--silent"])
    s.wait_for(marks[0], label="the logo, read again")
    s.wait_for(marks[1], label="the main menu, read again")
    assert b.js("return window.vora.exited") is False


@pytest.mark.parametrize("query", ["silent", "silent&pace=0"])
def test_article_read_to_its_end(session, query):
    prefix = ["pause", "Down", "Enter", "Down", "Enter"]
    n = enters_to_leave(prefix, webpage.query_args(query))
    assert n >= 2, "the article should take more than one page"
    s = session(query)
    s.run(prefix + ["Enter"] * n + ["Esc", "x", "end"])
    ended(s)


def test_every_moving_key_in_the_menus_and_the_viewer(session):
    s = session("silent")
    s.run(["pause", "End", "Home", "Down", "Enter", "End", "PgUp", "Home", "PgDn", "Up", "Enter",
           "PgDn", "PgDn", "PgUp", "End", "Home", "Down", "Down", "Up", "Right", "Left", "Esc",
           "Esc", "x", "end"])
    ended(s)


def test_help_screens_f1_in_the_viewer_and_h_in_the_menu(session):
    s = session("silent")
    s.run(["pause", "Down", "Enter", "Enter", "F1", "Esc", "Esc", "Esc", "h", " ", "x", "end"])
    ended(s)


def test_save_offers_the_text_as_a_utf8_crlf_download(session):
    steps = ["pause", "Down", "Enter", "Enter", "C-s", "n", "o", "t", "e", "x", "Backspace", "s",
             "Enter", "y", "Enter", "Esc", "Esc", "x", "end"]
    _, _, replayed = webpage.replay(steps, ["--silent"])
    saved = [f for f in replayed["saved"] if f["name"] == "notes"]
    assert saved, "the memory device run saved nothing"
    want = bytes.fromhex(saved[0]["hex"])

    s = session("silent")
    s.run(steps)
    ended(s)
    name, got = webpage.find_download(s.browser.download_dir)
    # The page offers the name typed; Chromium adds ".txt" to a text/plain
    # download whose name has no extension of its own.
    assert name in ("notes", "notes.txt")
    assert got == want, "the download differs from what the program saves elsewhere"
    text = got.decode("utf-8")  # plain UTF-8
    assert {"█", "─", "░"} <= set(text), "the code page's glyphs, in UTF-8"
    assert "\x1b" not in text and "|" not in text.replace("||", "")
    assert got.count(b"\n") == got.count(b"\r\n") > 10, "every line ends in CR LF"
    offered = s.browser.js("return window.vora.downloads.map(d => [d.name, Array.from(d.bytes)])")
    assert [(n, bytes(b)) for n, b in offered] == [("notes", want)]


def test_ascii_key_switches_to_plain_screens(session):
    s = session("silent")
    s.run(["pause", "a", "Down", "Enter", "Enter", "Esc", "Esc", "x", "end"])
    ended(s)


def test_ascii_query_starts_in_plain_ascii(session):
    s = session("silent&ascii")
    screens = s.run(["pause", "Down", "Enter", "Esc", "x", "end"])
    for screen in screens[:-1]:
        assert all(ord(c[0]) < 128 for c in screen.cells if c[0]), "a block glyph in plain ASCII"
    ended(s)


def level(browser):
    return browser.js(LEVEL_JS)


def wait_heard(browser):
    wait_until("the music to be heard", lambda: level(browser) > HEARD_RMS, timeout=30)


def wait_silent(browser):
    # Silent on ten reads in a row (half a second of output each read).
    quiet = {"n": 0}

    def silent():
        quiet["n"] = quiet["n"] + 1 if 0 <= level(browser) < SILENT_RMS else 0
        return quiet["n"] >= 10
    wait_until("the music to stop", silent, timeout=30)


def test_music_starts_on_the_first_key_and_stops_after_p(session):
    s = session("")
    b = s.browser
    _, marks, _ = webpage.replay(["pause", "Down", "p", "p", "x", "end"])
    s.open()
    wait_until("the page to ask for a key or click",
               lambda: "press a key or click for sound" in b.js("return document.body.innerText"))
    s.wait_for(marks[0], label="logo")
    s.wait_for(marks[1], label="main menu")
    assert b.js("return window.vora.audio") is None, "sound before any gesture"
    b.type("Down")  # the first key: a real gesture
    s.wait_for(marks[2], label="after Down")
    wait_heard(b)
    wait_until("the sound notice to go",
               lambda: "press a key or click for sound" not in b.js("return document.body.innerText"))
    b.type("p")
    s.wait_for(marks[3], label="after p")
    wait_silent(b)
    b.type("p")
    s.wait_for(marks[4], label="after the second p")
    wait_heard(b)
    b.type("x")
    s.wait_for(marks[5], label="exit banner")
    ended(s)
    wait_silent(b)


def test_tracks_menu_and_a_track_switch_keep_the_music(session):
    s = session("")
    b = s.browser
    # The second track, then down to the close row.
    steps = ["pause", "t", "Down", "Enter", "Down", "Down", "Down", "Down", "Enter", "x", "end"]
    _, marks, _ = webpage.replay(steps)
    s.open()
    s.wait_for(marks[0], label="logo")
    b.click()  # a click is a gesture too: the sound starts before any key
    s.wait_for(marks[1], label="main menu")
    wait_heard(b)
    for i in range(1, len(steps) - 1):
        b.type(steps[i])
        s.wait_for(marks[i + 1], label=f"after {steps[i]}")
        if steps[i] == "Enter" and i == 3:
            wait_heard(b)  # the second track plays
    ended(s)


def test_no_request_leaves_the_page_origin(server, tmp_path):
    # The browser's net log sees every request and connection, the music's
    # worklet included; the page's performance log, what the page asked for.
    b = webpage.Browser(str(tmp_path), net_log=True)
    try:
        s = webpage.Session(b, server, "")
        b.requests()  # the browser's new-tab page came before the page
        steps = ["pause", "t", "Down", "Enter", "Esc", "x", "end"]
        _, marks, _ = webpage.replay(steps)
        s.open()
        for i, step in enumerate(steps):
            s.wait_for(marks[i], label=f"before {step}")
            if step == "x":
                wait_heard(b)  # the music's files have come
            if step not in ("pause", "end"):
                b.type(step)
        ended(s)
        page_urls = b.requests()
    finally:
        b.quit()
    served = server.served()
    assert "/libopenmpt.worklet.js" in served or any("worklet" in p for p in served), served
    requests, addresses = b.net_log_entries()
    ours = ("data:", "blob:", server.origin + "/")
    assert [u for u in page_urls if not u.startswith(ours)] == []
    # Every request made for the page carries its site in the isolation key.
    page = sorted(u for u, key in requests if key.split(" ")[0] == "http://127.0.0.1")
    assert server.origin + "/vora.wasm" in page
    assert [u for u in page if not u.startswith(ours)] == []
    # Nothing, the browser's own traffic included, connected off the machine.
    assert addresses and all(a.startswith(("127.0.0.1:", "[::1]:")) for a in addresses), addresses


def test_grid_stays_80_by_25_at_any_window_size(session):
    s = session("silent")
    b = s.browser
    _, marks, _ = webpage.replay(["pause", "x", "end"], ["--silent"])
    s.open()
    s.wait_for(marks[1], label="main menu")
    for w, h in ((500, 400), (1900, 1200), (800, 300)):
        b.driver.set_window_size(w, h)
        wait_until(f"the grid at {w}x{h}", lambda: b.js(
            "const t = window.vora.terminal; return t.cols === 80 && t.rows === 25"))
        s.wait_for(marks[1], label=f"main menu at {w}x{h}")
    b.type("x")
    ended(s)


@pytest.mark.parametrize("missing", ["vora.wasm", "vora.js"])
def test_a_site_without_its_program_says_so(browser, site, tmp_path, missing):
    folder = webpage.copy_site(site, str(tmp_path / "site"), lambda n: n == missing)
    server = webpage.Server(folder)
    try:
        browser.driver.get(server.url("silent"))
        text = wait_until(f"a message naming {missing}", lambda: (
            lambda t: t if missing in t else None)(browser.js("return document.body.innerText")))
        assert len(text.strip()) > 40, text
        assert browser.js("return !!(window.vora && window.vora.exited)") is False
        assert f"/{missing}" in server.served()  # asked for, and not there
    finally:
        server.stop()
