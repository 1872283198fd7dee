"""Issue zero packed into programs of its own (scripts/pack-issue.sh) and started:
the Linux program in tmux, the browser site in headless Chromium. The packing
builds in build-pack/, so these tests run alone."""

import os
import shutil
import subprocess
import tempfile

from common import Run, assert_clean
from test_issue import ZERO_MAIN, read_zero, zero

SERIAL = True


def pack(ctx, edition, products):
    """Packs issue zero for one edition into products; the script's output."""
    r = subprocess.run(["bash", os.path.join(ctx.repo, "scripts", "pack-issue.sh"), zero(ctx),
                        edition, "--out", products], stdin=subprocess.DEVNULL,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=2400)
    log = r.stdout.decode()
    assert r.returncode == 0, log
    return log


def test_issue_zero_packed_and_started(ctx):
    with tempfile.TemporaryDirectory() as products:
        log = pack(ctx, "--linux", products)
        out = os.path.join(products, "vora-issue-zero")
        assert f"Linux:   {out}" in log, log
        assert "starts with: []  v o r a   #0   the workshop issue" in log, log
        # The packed program reads nothing but itself: started in a folder of its
        # own, with no --issue, it is issue zero.
        with Run(ctx, args=("--silent",), binary=out) as run:
            read_zero(ctx, run)
            assert_clean(run)


def test_issue_zero_packed_for_the_browser(ctx):
    import functools
    import http.server
    import importlib.util
    import sys
    import threading

    products = tempfile.mkdtemp()
    log = pack(ctx, "--web", products)
    site = os.path.join(products, "web")
    assert f"Browser: {site}/" in log, log
    # The site from a server of the test's own on loopback (the port its socket got).
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

    handler = functools.partial(Quiet, directory=site)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    try:
        # Headless Chromium through Debian's python3-selenium (the Python it belongs to).
        python = sys.executable if importlib.util.find_spec("selenium") else "/usr/bin/python3"
        url = "http://127.0.0.1:%d/index.html" % server.server_address[1]
        page = subprocess.run([python, os.path.join(os.path.dirname(__file__), "issue_page.py"),
                               url, *ZERO_MAIN], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=300)
        assert page.returncode == 0, page.stdout.decode()
    finally:
        server.shutdown()
        server.server_close()
        shutil.rmtree(products, ignore_errors=True)
