"""An issue read from a folder: checked, refused when bad (paths that leave the
folder included), read through both catalogues and the tracks menu, packed."""

import os
import shutil
import subprocess
import tempfile

from common import Run, assert_clean

ZERO_MAIN = ["editorial", "features", "courses", "about this issue", "leave"]


def zero(ctx):
    return os.path.join(ctx.repo, "examples", "issue-zero")


def copy_of_zero(ctx, into):
    """A copy of issue zero to break, in a folder of its own."""
    dst = os.path.join(into, "issue")
    shutil.copytree(zero(ctx), dst)
    return dst


def edit(path, old, new):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    assert old in text, (path, old)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text.replace(old, new, 1))


def line_of(path, needle):
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            if needle in line:
                return n
    raise AssertionError(f"{needle!r} not in {path}")


def check(ctx, folder, user=None):
    argv = [ctx.bin, "--check-issue", folder]
    if user:
        argv = ["setpriv", "--reuid", user, "--regid", "nogroup", "--clear-groups", *argv]
    r = subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, timeout=60, env={**os.environ, "TMPDIR": "/tmp"})
    return r.returncode, r.stdout.decode(), r.stderr.decode()


def test_check_issue_passes_both_issues_with_one_line(ctx):
    for folder, name in ((zero(ctx), "vora #0"), (os.path.join(ctx.repo, "content"), "vora #1")):
        status, out, err = check(ctx, folder)
        assert status == 0, (out, err)
        assert out.count("\n") == 1 and name in out and "all well" in out, out


def test_check_issue_reports_every_problem_at_its_line(ctx):
    with tempfile.TemporaryDirectory() as tmp:
        issue = copy_of_zero(ctx, tmp)
        toml = os.path.join(issue, "issue.toml")
        # A misspelt key, a path out of the folder, an absolute path.
        edit(toml, 'credit = "', 'credits = "')
        edit(toml, '"screens/help.ans"', '"../help.ans"')
        edit(toml, 'text = "texts/about.txt"', 'text = "/etc/hostname"')
        # A file missing, a link leading out, a module that is no module.
        os.remove(os.path.join(issue, "texts", "cell.txt"))
        os.remove(os.path.join(issue, "texts", "colours.txt"))
        os.symlink("/etc/passwd", os.path.join(issue, "texts", "colours.txt"))
        with open(os.path.join(issue, "music", "harbour.xm"), "wb") as f:
            f.write(b"Extended Module: but not really\n")
        # A text too wide at its line 3, one too long, a header with one field.
        with open(os.path.join(issue, "texts", "escapes.txt"), "wb") as f:
            f.write(b"fine\r\n|11still fine|07\r\n" + b"x" * 81 + b"\r\nfine\r\n")
        with open(os.path.join(issue, "texts", "cursor.txt"), "wb") as f:
            f.write(b"a line\n" * 5001)
        with open(os.path.join(issue, "screens", "read_hdr_asc.ans"), "wb") as f:
            f.write(b"title: !\r\nby:\r\nfiled:\r\n\x1a")
        status, out, err = check(ctx, issue)
        assert status == 1, out
        t = toml
        want = [
            f"{t}:{line_of(t, 'credits = ')}: unknown key \"credits\" in logo",
            f"{t}:{line_of(t, '../help.ans')}: help.screen \"../help.ans\" leaves the issue folder",
            f"{t}:{line_of(t, '/etc/hostname')}: about.text \"/etc/hostname\" is an absolute path",
            f"{t}:{line_of(t, 'texts/cell.txt')}: texts/cell.txt is missing",
            f"{t}:{line_of(t, 'texts/colours.txt')}: texts/colours.txt: ",
            f"{issue}/texts/escapes.txt:3: line is 81 columns wide, more than 80",
            f"{issue}/texts/cursor.txt:5001: text has 5001 lines, more than 5,000",
            f"{t}:{line_of(t, 'read_hdr_asc.ans')}: screens/read_hdr_asc.ans has 1 field "
            "(runs of !) where its rows need 3",
            f"{t}:{line_of(t, 'music/harbour.xm')}: music/harbour.xm is not a module the player "
            "can open",
        ]
        lines = out.splitlines()
        for w in want:
            assert any(line.startswith(w) for line in lines), f"{w!r} not in\n{out}"
        assert "leads out of the issue folder" in out, out
        assert lines[-1] == f"{len(lines) - 1} problems found", out


def test_unreadable_file_is_reported(ctx):
    with tempfile.TemporaryDirectory() as tmp:
        os.chmod(tmp, 0o755)
        issue = copy_of_zero(ctx, tmp)
        secret = os.path.join(issue, "texts", "sauce.txt")
        os.chmod(secret, 0)
        # As root every file is readable: the check runs as an ordinary user.
        status, out, _ = check(ctx, issue, user="nobody" if os.geteuid() == 0 else None)
        toml = os.path.join(issue, "issue.toml")
        assert status == 1, out
        assert f"{toml}:{line_of(toml, 'texts/sauce.txt')}: texts/sauce.txt is unreadable" in out, \
            out


def test_links_inside_the_folder_are_taken_and_leading_out_refused(ctx):
    with tempfile.TemporaryDirectory() as tmp:
        issue = copy_of_zero(ctx, tmp)
        toml = os.path.join(issue, "issue.toml")
        # A link to a file of the folder is fine; a folder link leading out is not.
        os.remove(os.path.join(issue, "texts", "plain.txt"))
        os.symlink("sauce.txt", os.path.join(issue, "texts", "plain.txt"))
        assert check(ctx, issue)[0] == 0
        outside = os.path.join(tmp, "elsewhere")
        os.mkdir(outside)
        shutil.copy(os.path.join(issue, "texts", "pipes.txt"), outside)
        os.symlink(outside, os.path.join(issue, "more"))
        edit(toml, '"texts/pipes.txt"', '"more/pipes.txt"')
        status, out, _ = check(ctx, issue)
        assert status == 1
        assert f"{toml}:{line_of(toml, 'more/pipes.txt')}: more/pipes.txt: " in out, out
        assert "leads out of the issue folder" in out, out
        # The description itself as a link to one outside the folder.
        shutil.move(toml, os.path.join(outside, "issue.toml"))
        os.symlink(os.path.join(outside, "issue.toml"), toml)
        status, out, _ = check(ctx, issue)
        assert status == 1
        assert out.startswith(f"{toml}:1: {toml} leads out of the issue folder"), out


def test_bad_issue_ends_at_once_with_the_report_and_the_terminal_as_found(ctx):
    with tempfile.TemporaryDirectory() as tmp:
        issue = copy_of_zero(ctx, tmp)
        edit(os.path.join(issue, "issue.toml"), "[about]", "[abuot]")
        with Run(ctx, args=("--issue", issue)) as run:
            assert run.pane.wait_exit(30) == 1
            text = run.pane.text()
            assert 'unknown key "abuot" in the issue' in text, text
            assert "the issue has no about" in text, text
            assert "the issue cannot be read (2 problems)" in text, text
            assert run.pane.stty_unchanged()
            assert_clean(run)


def main_menu_of_zero(pane):
    return all(row in pane.row(11 + i) for i, row in enumerate(ZERO_MAIN))


def to_zero_menu(run):
    """Skips the logo; a menu stands still only once drawn (its light bar moves)."""
    p = run.pane
    p.wait_for(lambda q: q.pid() is not None, 30, "the program to start")
    p.send("Escape")
    p.wait_for(main_menu_of_zero, 60, "issue zero's main menu")


def read_zero(ctx, run):
    """Both catalogues and the tracks menu of issue zero, then out through its rows."""
    p = run.pane
    to_zero_menu(run)
    # The features: the second one under the header with its fields filled in.
    p.send("Down")
    p.send("Enter")
    p.wait_for(lambda q: "why an issue is a file" in q.row(11), 40, "the features")
    p.send("Down")
    p.send("Enter")
    p.wait_for(lambda q: "the road of a screen" in q.row(2) and "vora crew" in q.row(3) and
               "engine/art" in q.row(4), 30, "the second feature under its header")
    p.wait_for("A screen of vora is a file of bytes", 30)
    assert "screens.txt" in run.temp_files() and "screens_hdr.ans" in run.temp_files()
    p.wait_still()
    p.send("Escape")
    p.wait_for(lambda q: "the road of a screen" in q.row(12), 40, "the features again")
    p.send("Escape")
    p.wait_for(main_menu_of_zero, 40, "the main menu again")
    # The courses (the main menu kept "features" highlighted): twelve rows on ten
    # lines; End reaches the row after the twelfth.
    p.send("Down")
    p.send("Enter")
    p.wait_for(lambda q: "the cell" in q.row(8), 40, "the courses")
    p.send("End")
    p.wait_for(lambda q: "back to the contents" in q.text(), 20, "the last row")
    p.send("Up")
    p.send("Enter")
    p.wait_for(lambda q: "lesson 12: module formats" in q.row(2) and "music" in q.row(4), 30,
               "the twelfth course")
    p.wait_for("FastTracker 2", 30)
    p.wait_still()
    p.send("Escape")
    p.wait_for(lambda q: " courses " in q.row(1) and "12  module formats" in q.text(), 40,
               "the courses again")
    # The tracks menu over the courses: its two rows, the second sized from its file.
    p.send("t")
    p.wait_for(lambda q: "harbour lights" in q.row(2) and "night shift" in q.row(3) and
               "[ c l o s e ]" in q.row(4), 30, "the tracks menu")
    size = (os.path.getsize(os.path.join(zero(ctx), "music", "nightshift.s3m")) + 1023) // 1024
    assert "- %3dkb" % size in p.row(3), p.row(3)
    assert "-  97kb  - 0:48" in p.row(2), p.row(2)
    p.send("End")
    p.send("Enter")
    p.wait_for(lambda q: "harbour lights" not in q.text() and " courses " in q.row(1) and
               "╒═ courses" in q.row(7), 30, "the courses after the tracks menu")
    p.send("Escape")
    p.wait_for(main_menu_of_zero, 40, "the main menu again")
    # "leave" ends the run with the issue's own exit banner.
    p.send("End")
    p.send("Enter")
    assert p.wait_exit(30) == 0
    assert ">  vora #0, the workshop issue." in p.text(), p.text()


def test_issue_zero_read_from_its_folder(ctx):
    with Run(ctx, args=("--silent", "--issue", zero(ctx))) as run:
        read_zero(ctx, run)
        assert run.pane.stty_unchanged()
        assert_clean(run)

