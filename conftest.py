"""The switches of the end-to-end tests (tests/e2e/conftest.py). They are read
here, at the top of the tree, so that pytest knows them however it is started:
`pytest-3 --bin build/vora`, `pytest-3 tests/e2e --bin build/vora` or from
inside tests/e2e."""

import os
import shutil
import tempfile

import pytest

REPO = os.path.dirname(os.path.abspath(__file__))


def pytest_addoption(parser):
    group = parser.getgroup("vora", "the magazine's end-to-end tests")
    group.addoption("--bin", default=os.path.join(REPO, "build", "vora"),
                    help="the magazine under test (default: build/vora)")
    group.addoption("--asan-bin", default=None,
                    help="the sanitizer build of the magazine (build-asan/vora); the tests "
                         "that need it skip without it")
    group.addoption("--no-skip", action="store_true",
                    help="a test that skips fails instead (the test command: everything a "
                         "test needs is installed, so nothing may skip)")


def pytest_configure(config):
    config.addinivalue_line("markers", "serial: the test runs while no other test runs")
    if hasattr(config, "workerinput"):  # an xdist worker: the controller made it
        config.vora_lock_dir = config.workerinput["vora_lock_dir"]
        return
    # The folder of the lock that lets a test run alone (tests/e2e/conftest.py),
    # shared by every worker of the run.
    config.vora_lock_dir = tempfile.mkdtemp(prefix="vora-e2e-lock-")


@pytest.hookimpl(optionalhook=True)
def pytest_configure_node(node):
    node.workerinput["vora_lock_dir"] = node.config.vora_lock_dir


def pytest_unconfigure(config):
    if not hasattr(config, "workerinput") and getattr(config, "vora_lock_dir", None):
        shutil.rmtree(config.vora_lock_dir, ignore_errors=True)
