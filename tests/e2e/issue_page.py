"""Opens a packed issue's page in headless Chromium and waits for its logo,
then for its main menu's rows after ESC. Status 0 when both came.

    issue_page.py URL ROW...   (the main menu's rows, from row 11 down)
"""

import os
import shutil
import sys
import tempfile
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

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
    # The browser's profile and temporary folders live in a folder of this run's,
    # removed at the end: nothing is left in the machine's /tmp.
    work = tempfile.mkdtemp(prefix="vora-page-")
    options = webdriver.ChromeOptions()
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu",
                "--user-data-dir=" + os.path.join(work, "profile")):
        options.add_argument(arg)
    service = Service(executable_path="/usr/bin/chromedriver",
                      env=dict(os.environ, TMPDIR=work))
    try:
        driver = webdriver.Chrome(service=service, options=options)
    except Exception:
        shutil.rmtree(work, ignore_errors=True)
        raise
    try:
        driver.get(url)
        wait(driver, lambda s: any("v o r a   i s s u e" in r for r in s), "the logo")
        driver.find_element("css selector", "body").send_keys("\ue00c")  # ESC
        wait(driver, lambda s: len(s) >= 10 + len(rows) and
             all(r in s[10 + i] for i, r in enumerate(rows)), "the main menu")
    finally:
        driver.quit()
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
