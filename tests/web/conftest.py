"""Fixtures of the browser tests: the built site served on loopback, a headless
Chromium, the replay on the memory device.

    python3 -m pytest tests/web -q [--site build-web/site] [--replay build/tools/replay/vora-replay]

The site comes from `bash scripts/build-web.sh`, the replay from the CMake build
with VORA_TESTS.
"""

import os
import sys

import pytest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import webpage  # noqa: E402


def pytest_addoption(parser):
    parser.addoption("--site", default=os.path.join(webpage.ROOT, "build-web", "site"),
                     help="the built site folder (bash scripts/build-web.sh)")
    parser.addoption("--replay", default=webpage.replay_binary(),
                     help="vora-replay from the CMake build with VORA_TESTS")


@pytest.fixture(scope="session")
def site(request):
    folder = request.config.getoption("--site")
    if not os.path.isfile(os.path.join(folder, "index.html")):
        pytest.fail(f"no site in {folder}: build it with `bash scripts/build-web.sh`")
    return folder


@pytest.fixture(scope="session", autouse=True)
def replay_tool(request):
    path = request.config.getoption("--replay")
    if not os.access(path, os.X_OK):
        pytest.fail(f"no {path}: build with -DVORA_TESTS=ON (target vora-replay)")
    os.environ["VORA_REPLAY"] = path
    return path


@pytest.fixture(scope="session")
def server(site):
    s = webpage.Server(site)
    yield s
    s.stop()


@pytest.fixture
def browser(tmp_path):
    b = webpage.Browser(str(tmp_path))
    yield b
    b.quit()


@pytest.fixture
def session(browser, server):
    def make(query=""):
        return webpage.Session(browser, server, query)
    return make
