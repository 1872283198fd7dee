"""Start-up, the help words, the exit banner and the terminal left as found."""

import signal

from common import FULL_USAGE, USAGE, Run, assert_banner_last, assert_clean


def test_help_words_write_usage(ctx):
    words = ["--help", "--HELP", "/h", "/H", "-h", "-H", "help", "HELP", "Help"]
    for word in words:
        with Run(ctx, args=(word,)) as run:
            status = run.pane.wait_exit()
            assert status == 0, (word, status)
            lines = [l.rstrip() for l in run.pane.lines()]
            n = len(FULL_USAGE)
            assert lines[:n] == [u.rstrip() for u in FULL_USAGE], (word, lines[:n + 1])
            assert all(not l for l in lines[n:]), (word, lines)
            assert run.pane.stty_unchanged(), word
            assert_clean(run)


def test_help_after_ascii_and_unknown_words(ctx):
    with Run(ctx, args=("--ascii", "-x", "--help")) as run:
        assert run.pane.wait_exit() == 0
        assert run.pane.row(1).rstrip() == USAGE[0]


def test_words_with_more_around_them_are_ignored(ctx):
    # "--helpx" is no help word: the magazine starts.
    with Run(ctx, args=("--silent", "--helpx")) as run:
        run.to_main_menu()
        assert run.exit_with_x() == 0


def test_exit_banner_and_terminal_restored(ctx):
    with Run(ctx) as run:
        run.to_main_menu()
        assert run.exit_with_x() == 0
        assert_banner_last(run.pane)
        assert run.pane.stty_unchanged()
        assert_clean(run)


def test_signals_restore_terminal(ctx):
    for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGQUIT):
        with Run(ctx) as run:
            run.to_main_menu()
            run.signal(sig)
            status = run.pane.wait_exit()
            assert status == 128 + sig, (sig, status)
            assert run.pane.stty_unchanged(), sig
            assert_clean(run)


def test_without_a_terminal(ctx):
    import os
    import shutil
    import subprocess
    import tempfile

    from tmuxlib import fresh_program_dir

    prog_dir, exe = fresh_program_dir(ctx.bin)
    try:
        # The usage text still comes, as plain lines.
        out = subprocess.run([exe, "--help"], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, timeout=30)
        assert out.returncode == 0
        assert out.stdout.decode().split("\n") == FULL_USAGE + [""], out.stdout
        assert b"\x1b" not in out.stdout
        # Anything else ends at once with one line on standard error.
        with tempfile.TemporaryFile() as sink:
            run = subprocess.run([exe, "--silent"], stdin=subprocess.DEVNULL, stdout=sink,
                                 stderr=subprocess.PIPE, timeout=30, start_new_session=True)
            sink.seek(0)
            assert sink.read() == b""
        assert run.returncode == 1
        assert run.stderr.decode().count("\n") == 1 and "terminal" in run.stderr.decode()
        assert sorted(os.listdir(prog_dir)) == ["vora"]
    finally:
        shutil.rmtree(prog_dir, ignore_errors=True)
