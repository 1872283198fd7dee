"""The magazine installed as a real program: `cmake --install` into a prefix
whose folders belong to root, run by an ordinary user (uid 65534, through
setpriv) from a home of its own, alone, beside a second reader of the same
copy, and from a working directory it cannot write."""

import os
import shutil
import subprocess
import tempfile

from common import MENU_ROWS, key_until_main_menu
from test_catalogues import ARTICLES, open_catalogue, wait_article
from test_session import expected_save
from tmuxlib import Pane

NOBODY = 65534
AS_NOBODY = ("setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups", "--")


def _install(ctx, prefix, destdir=None):
    env = dict(os.environ)
    if destdir:
        env["DESTDIR"] = destdir
    subprocess.run(["cmake", "--install", os.path.dirname(ctx.bin), "--prefix", prefix],
                   env=env, check=True, stdout=subprocess.DEVNULL)


def _tree(top):
    return sorted(os.path.relpath(os.path.join(d, f), top)
                  for d, _, files in os.walk(top) for f in files)


def _folder_of(owner, mode):
    d = tempfile.mkdtemp(prefix="vora-inst-")
    os.chown(d, owner, owner)
    os.chmod(d, mode)
    return d


class Installed:
    """One installed copy: root's folders, mode 0755, as `make install` leaves them."""

    def __init__(self, ctx):
        self.prefix = _folder_of(0, 0o755)
        _install(ctx, self.prefix)
        self.exe = os.path.join(self.prefix, "bin", "vora")
        self.files = _tree(self.prefix)

    def close(self):
        shutil.rmtree(self.prefix, ignore_errors=True)


class Reader:
    """An ordinary user's session of the installed program in a pane of its own."""

    def __init__(self, installed, cwd, runtime):
        self.runtime = runtime
        self.pane = Pane([*AS_NOBODY, installed.exe, "--silent"], cwd=cwd,
                         env={"XDG_RUNTIME_DIR": runtime, "HOME": cwd, "LC_ALL": "C.UTF-8"})

    def to_main_menu(self):
        p = self.pane
        p.wait_for(lambda q: q.pid() is not None, 30, "the program to start")
        p.send("Escape")
        p.wait_for(lambda q: MENU_ROWS[0] in q.row(10) and "e x i t" in q.row(14), 60,
                   "the main menu")

    def open_first_article(self):
        open_catalogue(self, 1)
        self.pane.send("Enter")
        wait_article(self.pane, *ARTICLES[0][2:])

    def save(self, name, expect):
        p = self.pane
        p.wait_still()  # a line move sent just before has been drawn
        page = p.lines()
        p.send("C-s")
        p.wait_for("Enter Filename:", 60)
        p.send_text(name)
        p.send("Enter")
        p.wait_for(lambda q: " YES " in q.text(), 60, "the yes/no prompt")
        p.send("y")
        p.wait_for(lambda q: all(e in q.text() for e in expect), 60, f"the report {expect}")
        p.send("q")
        p.wait_for(lambda q: q.lines() == page, 60, "the page back")

    def leave(self):
        """ESC to the catalogue, ESC to the main menu, x: the exit status."""
        p = self.pane
        p.send("Escape")
        p.wait_for(lambda q: ARTICLES[0][0] in q.text(), 30, "the catalogue")
        p.send("Escape")
        p.wait_for(lambda q: "e x i t" in q.row(14), 30, "the main menu")
        p.send("x")
        return p.wait_exit(30)

    def folders(self):
        return sorted(d for d in os.listdir(self.runtime) if d.startswith("vora-"))

    def close(self):
        self.pane.close()


def test_install_puts_program_manual_and_readme_in_place(ctx):
    stage = tempfile.mkdtemp(prefix="vora-destdir-")
    try:
        _install(ctx, "/usr", destdir=stage)
        files = _tree(stage)
        for want in ("usr/bin/vora", "usr/share/man/man6/vora.6.gz",
                     "usr/share/doc/vora/README.md", "usr/share/doc/vora/copyright"):
            assert want in files, files
        # --version without a terminal, as an ordinary user: the version, status 0.
        out = subprocess.run([*AS_NOBODY, os.path.join(stage, "usr/bin/vora"), "--version"],
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, text=True)
        assert out.returncode == 0 and out.stdout.startswith("vora ") and not out.stderr, out
        assert _tree(stage) == files  # nothing written next to the program
    finally:
        shutil.rmtree(stage, ignore_errors=True)


def test_an_ordinary_user_reads_and_saves_from_home(ctx):
    installed = Installed(ctx)
    home = _folder_of(NOBODY, 0o755)
    runtime = _folder_of(NOBODY, 0o700)
    reader = Reader(installed, home, runtime)
    try:
        reader.to_main_menu()
        reader.open_first_article()
        # The program's folder is root's: the text goes to the working directory,
        # under the name as typed (UTF-8 here), and the reader is told where.
        name = "notes-café.txt"
        target = os.path.join(home, name)
        reader.save(name, ("Saved as", target))
        assert reader.leave() == 0
        assert reader.pane.stty_unchanged()
        assert os.listdir(home) == [name]
        with open(target, "rb") as f:
            assert f.read() == expected_save(ctx.repo, ARTICLES[0][1])
        assert os.stat(target).st_uid == NOBODY
        assert os.listdir(runtime) == []
        assert _tree(installed.prefix) == installed.files
    finally:
        reader.close()
        installed.close()
        shutil.rmtree(home, ignore_errors=True)
        shutil.rmtree(runtime, ignore_errors=True)


def test_two_readers_of_one_copy_leave_each_other_alone(ctx):
    installed = Installed(ctx)
    home = _folder_of(NOBODY, 0o755)
    runtime = _folder_of(NOBODY, 0o700)  # one user, one runtime folder, two runs
    first = Reader(installed, home, runtime)
    second = None
    try:
        first.to_main_menu()
        first.open_first_article()
        mine = first.folders()
        assert len(mine) == 1, mine
        held = sorted(os.listdir(os.path.join(runtime, mine[0])))
        assert {"news.txt", "news_hdr.ans", "menu1.ans", "articles.ans"} <= set(held), held

        second = Reader(installed, home, runtime)
        second.to_main_menu()
        second.open_first_article()
        assert len(second.folders()) == 2, second.folders()
        assert second.leave() == 0  # the second leaves while the first reads on

        assert first.folders() == mine
        assert sorted(os.listdir(os.path.join(runtime, mine[0]))) == held
        first.pane.send("Down")  # the first still reads its article
        first.save("kept.txt", ("Saved as", os.path.join(home, "kept.txt")))
        with open(os.path.join(home, "kept.txt"), "rb") as f:
            assert f.read() == expected_save(ctx.repo, ARTICLES[0][1])
        assert first.leave() == 0
        assert os.listdir(runtime) == []
        assert os.listdir(home) == ["kept.txt"]
    finally:
        first.close()
        if second:
            second.close()
        installed.close()
        shutil.rmtree(home, ignore_errors=True)
        shutil.rmtree(runtime, ignore_errors=True)


def test_a_working_directory_the_reader_cannot_write(ctx):
    installed = Installed(ctx)
    work = _folder_of(0, 0o755)  # root's: the reader may look, not write
    runtime = _folder_of(NOBODY, 0o700)
    reader = Reader(installed, work, runtime)
    try:
        reader.to_main_menu()
        p = reader.pane
        p.send("h")  # the help screen is played from the run's folder, not from here
        p.wait_for(lambda q: "e x i t" not in q.row(14), 30, "the help screen")
        p.wait_for(lambda q: "Ctrl+S" in q.text(), 30, "the help text")
        key_until_main_menu(p)
        reader.open_first_article()
        reader.save("x.txt", ("Not saved", os.path.join(work, "x.txt"), "Permission denied"))
        assert reader.leave() == 0
        assert os.listdir(work) == []
        assert os.listdir(runtime) == []
    finally:
        reader.close()
        installed.close()
        shutil.rmtree(work, ignore_errors=True)
        shutil.rmtree(runtime, ignore_errors=True)
