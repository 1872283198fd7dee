"""What the end-to-end tests are run with: the programs under test, tests that
must run alone, and skips that count as failures where every test must run.

    pytest-3 --bin build/vora [--asan-bin build-asan/vora] [-n 4] [-k TEXT]
             [--no-skip] [--durations=20]

(the switches are read by the conftest.py at the top of the tree, the settings
are in its pytest.ini).

Every test is a plain function `def test_x(ctx)` in a test_*.py module of this
folder; ctx.bin is the magazine, ctx.asan_bin its sanitizer build (None when not
given: the tests that need it skip, through ctx.need_asan_bin()), ctx.repo the
top of the work tree. The modules need not import pytest, so the Windows tests
can borrow their helpers. A module that sets SERIAL = True (or a test marked
serial) runs while no other test of the run does, also when the run is spread
over several workers (-n).
"""

import fcntl
import os
from contextlib import contextmanager

import pytest

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


class Context:
    def __init__(self, config):
        self.bin = os.path.abspath(config.getoption("--bin"))
        asan = config.getoption("--asan-bin")
        self.asan_bin = os.path.abspath(asan) if asan else None
        self.repo = REPO

    def need_asan_bin(self):
        """The sanitizer build; the test skips when the run has none (--asan-bin)."""
        if not self.asan_bin:
            pytest.skip("no --asan-bin given")
        return self.asan_bin


@pytest.fixture(scope="session")
def ctx(pytestconfig):
    c = Context(pytestconfig)
    for what, path in (("magazine", c.bin), ("sanitizer build", c.asan_bin)):
        if path and not os.path.isfile(path):
            pytest.fail(f"no {what} at {path} (build it, or name it with --bin/--asan-bin)",
                        pytrace=False)
    return c


def _must_run_alone(item):
    return bool(getattr(item.module, "SERIAL", False)) or item.get_closest_marker("serial")


# --- tests that run alone ---------------------------------------------------------
# A readers-writer lock on two files of a folder the whole run shares: every test
# holds the room shared, a test that must run alone holds it exclusively. The
# turnstile gives such a test the first turn: once it waits, no other test starts.

class RoomLock:
    def __init__(self, folder):
        self.turn = open(os.path.join(folder, "turn"), "a")
        self.room = open(os.path.join(folder, "room"), "a")

    @contextmanager
    def held(self, alone):
        fcntl.flock(self.turn, fcntl.LOCK_EX)
        try:
            fcntl.flock(self.room, fcntl.LOCK_EX if alone else fcntl.LOCK_SH)
        finally:
            fcntl.flock(self.turn, fcntl.LOCK_UN)
        try:
            yield
        finally:
            fcntl.flock(self.room, fcntl.LOCK_UN)


_lock_key = pytest.StashKey()


def _lock(config):
    """This process's hold on the run's lock (its folder is made by the top conftest.py)."""
    lock = config.stash.get(_lock_key, None)
    if lock is None:
        lock = config.stash[_lock_key] = RoomLock(config.vora_lock_dir)
    return lock


def pytest_collection_modifyitems(config, items):
    # The tests that run alone go last, where the fewest others wait for them.
    items.sort(key=lambda item: bool(_must_run_alone(item)))


@pytest.hookimpl(hookwrapper=True, tryfirst=True)
def pytest_runtest_protocol(item, nextitem):
    # Outside the per-test timeout: the wait for a turn is not the test's time.
    with _lock(item.config).held(bool(_must_run_alone(item))):
        yield


# --- skips ------------------------------------------------------------------------

@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    if report.skipped and item.config.getoption("--no-skip") and not hasattr(report, "wasxfail"):
        reason = report.longrepr[2] if isinstance(report.longrepr, tuple) else report.longrepr
        report.outcome = "failed"
        report.longrepr = f"skipped where every test must run (--no-skip): {reason}"
