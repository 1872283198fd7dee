"""Readers who are not at the machine: a caller over SSH through a real OpenSSH
server and the real ssh client, and the music left off where it would play on
the server's sound card (an SSH session, a door) unless asked for."""

import os
import shutil

from common import Run, assert_banner_last
from sshlib import SshServer, caller_folder, caller_program_dir, processes_of, quote
from test_terminals import short_session
from tmuxlib import Pane


def library_loaded(pid):
    """Whether the process has the music library mapped."""
    with open(f"/proc/{pid}/maps") as f:
        return "bassmod" in f.read()


def caller_magazine_pid(exe):
    """The magazine a caller runs: the process running exe (there is one caller)."""
    pids = processes_of(exe)
    return pids[0] if pids else None


def test_ssh_session_through_openssh(ctx):
    prog_dir, exe = caller_program_dir(ctx.bin)
    runtime = caller_folder(prog_dir, "runtime")
    try:
        # The caller's session starts in the program folder, with a runtime
        # folder of its own for the run folders (sshd without PAM makes none).
        command = f"cd {quote([prog_dir])} && XDG_RUNTIME_DIR={quote([runtime])} exec {quote([exe])}"
        with SshServer(command) as server:
            pane = Pane(server.ssh_command(),
                        env={"COLORTERM": "", "LC_ALL": "C.UTF-8", "XDG_RUNTIME_DIR": runtime})
            try:
                short_session(ctx, pane, prog_dir)
                pid = caller_magazine_pid(exe)
                assert pid, "the magazine is not running"
                with open(f"/proc/{pid}/status") as f:
                    uid_line = next(l for l in f if l.startswith("Uid:"))
                assert int(uid_line.split()[1]) == server.caller.pw_uid, uid_line
                # An SSH session starts without music: the library is never loaded.
                assert not library_loaded(pid)
                pane.send("x")
                assert pane.wait_exit(60) == 0, server.log_text()
                assert_banner_last(pane)
                assert sorted(os.listdir(prog_dir)) == ["runtime", "vora"], os.listdir(prog_dir)
                assert os.listdir(runtime) == [], os.listdir(runtime)
            finally:
                pane.close()
    finally:
        shutil.rmtree(prog_dir, ignore_errors=True)


def test_music_left_off_in_remote_sessions_unless_asked(ctx):
    # The dummy SDL output opens everywhere, so the library stays loaded once
    # the music starts.
    base = {"SDL_AUDIODRIVER": "dummy"}
    cases = [
        ((), {}, True),
        ((), {"SSH_CONNECTION": "127.0.0.1 50000 127.0.0.1 22"}, False),
        (("--music",), {"SSH_CONNECTION": "127.0.0.1 50000 127.0.0.1 22"}, True),
        (("--music", "--silent"), {"SSH_CONNECTION": "127.0.0.1 50000 127.0.0.1 22"}, False),
    ]
    for args, env, music in cases:
        with Run(ctx, args=args, env={**base, **env}) as run:
            run.to_main_menu()
            pid = run.pane.pid()
            assert library_loaded(pid) == music, (args, env)
            # "p" then does nothing and the tracks menu opens and closes.
            run.pane.send("p")
            run.pane.send("t")
            run.pane.wait_for("Tracks...", 30)
            assert library_loaded(pid) == music, (args, env)
            assert run.exit_with_x() == 0
            assert_banner_last(run.pane)
