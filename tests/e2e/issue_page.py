"""Opens a packed issue's page in headless Chromium and waits for its logo,
then for its main menu's rows after ESC. Status 0 when both came.

    issue_page.py URL ROW...   (the main menu's rows, from row 11 down)
"""

import sys
import time

from selenium import webdriver

ROWS = ("return (function () { const t = window.vora && window.vora.terminal;"
        " if (!t) return []; const b = t.buffer.active, out = [];"
        " for (let y = 0; y < 25; ++y) { const l = b.getLine(y);"
        " out.push(l ? l.translateToString(true) : ''); } return out; })()")


def wait(driver, ok, what, timeout=60):
    end = time.monotonic() + timeout
    screen = []
    while time.monotonic() < end:
        screen = driver.execute_script(ROWS)
        if ok(screen):
            return
        time.sleep(0.1)
    print("timed out waiting for %s; the page showed:\n%s" % (what, "\n".join(screen)))
    sys.exit(1)


def main():
    url, rows = sys.argv[1], sys.argv[2:]
    options = webdriver.ChromeOptions()
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu"):
        options.add_argument(arg)
    driver = webdriver.Chrome(options=options)
    try:
        driver.get(url)
        wait(driver, lambda s: any("v o r a   i s s u e" in r for r in s), "the logo")
        driver.find_element("css selector", "body").send_keys("\ue00c")  # ESC
        wait(driver, lambda s: len(s) >= 10 + len(rows) and
             all(r in s[10 + i] for i, r in enumerate(rows)), "the main menu")
    finally:
        driver.quit()
    return 0


if __name__ == "__main__":
    sys.exit(main())
