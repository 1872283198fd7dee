#!/usr/bin/env python3
"""End-to-end tests of the Windows build under wine: the magazine on a real (wine)
console, driven with exact key records by tests/windows/key_harness.exe, its sound
recorded from the null sink of a private PulseAudio server behind wine.

    test_windows.py [BUILD_DIR]        (default build-windows)

Starts its own X server (Xvfb: wine's consoles need a display) and sound server and
stops both by their process ids. The wine prefix lives in BUILD_DIR/wineprefix and
is made on the first run. Prints "N passed, N failed" last; non-zero exit on a failure.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
sys.path.insert(0, os.path.join(ROOT, 'tests', 'e2e'))

from test_music import SILENCE_RMS, SoundServer, same_bytes  # noqa: E402
from test_session import expected_save  # noqa: E402

# The last row the articles menu shows on its first page: the page is drawn (and
# keys reach the menu) once it is there.
ARTICLES_LAST = 'cross compile with dos?'


class Failure(AssertionError):
    pass


class Display:
    """A private X server; its number is the one it reports itself."""

    def __init__(self):
        read, write = os.pipe()
        self.proc = subprocess.Popen(['Xvfb', '-displayfd', str(write), '-screen', '0',
                                      '1024x768x24', '-nolisten', 'tcp'],
                                     pass_fds=(write,), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            self.stop()
            raise Failure('Xvfb did not start')
        self.name = ':' + number

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


class Wine:
    def __init__(self, build, display):
        self.build = build
        self.env = dict(os.environ, WINEPREFIX=os.path.join(build, 'wineprefix'),
                        WINEDEBUG='-all', DISPLAY=display.name, WINEDLLOVERRIDES='mscoree,mshtml=')
        if not os.path.isdir(self.env['WINEPREFIX']):
            subprocess.run(['wineboot', '--init'], env=self.env, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        subprocess.run(['wineserver', '-w'], env=self.env, timeout=120)

    def wait_idle(self):
        """Waits for wine's server to end after the last program (it ends by itself)."""
        subprocess.run(['wineserver', '-w'], env=self.env, timeout=120)


def windows_path(path):
    return 'Z:' + os.path.abspath(path).replace('/', '\\')


class Session:
    """The magazine, copied alone into a fresh folder, on a console of the harness.

    folder_name: the program's folder gets this name (inside a fresh folder), and
    so does the reader's temporary folder. prog_dir: an empty folder to use as the
    program's. temp: a temporary folder to share with another session. console: the harness's -c (a reader's console, not 80x25).
    wrap: a command the harness is started under (a private mount namespace)."""

    def __init__(self, wine, args=(), env=None, folder_name=None, temp=None, console=False,
                 wrap=(), prog_dir=None):
        self.owns_temp = temp is None
        if prog_dir:
            self.outer = None
            self.prog_dir = prog_dir
        elif folder_name:
            self.outer = tempfile.mkdtemp(prefix='vora-win-')
            self.prog_dir = os.path.join(self.outer, folder_name)
            os.mkdir(self.prog_dir)
        else:
            self.outer = None
            self.prog_dir = tempfile.mkdtemp(prefix='vora-win-')
        self.cwd = tempfile.mkdtemp(prefix='vora-win-cwd-')
        # The reader's temporary folder, where the run keeps its files in a folder of its own.
        if temp is not None:
            self.temp = temp
        elif folder_name:
            self.temp = os.path.join(self.outer, 'tmp', folder_name)
            os.makedirs(self.temp)
        else:
            self.temp = tempfile.mkdtemp(prefix='vora-win-tmp-')
        shutil.copy(os.path.join(wine.build, 'vora.exe'), self.prog_dir)
        harness = os.path.join(wine.build, 'bin', 'key_harness.exe')
        self.proc = subprocess.Popen(
            [*wrap, 'wine', harness, '-e', 'TMP=' + windows_path(self.temp),
             *(['-c'] if console else []),
             windows_path(os.path.join(self.prog_dir, 'vora.exe')), *args],
            env=dict(wine.env, **(env or {})), cwd=self.cwd, stdin=subprocess.PIPE,
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, encoding='utf-8')
        self.expect('started', 'the harness to start the program')

    def ask(self, line):
        self.proc.stdin.write(line + '\n')
        self.proc.stdin.flush()
        answers = []
        while True:
            answer = self.proc.stdout.readline()
            if not answer:
                raise Failure('the harness ended while asked %r' % line)
            answer = answer.rstrip('\r\n')
            if answer == 'ok' or answer.startswith(('fail', 'exit ')):
                return answer, answers
            answers.append(answer)

    def expect(self, want, what):
        answer = self.proc.stdout.readline().strip()
        if answer != want:
            raise Failure('%s: %r' % (what, answer))

    def do(self, line):
        answer, _ = self.ask(line)
        if os.environ.get('VORA_WIN_TRACE'):
            print('>>> %s: %s' % (line, answer))
            print('\n'.join(self.screen()))
        if answer != 'ok':
            raise Failure('%s: %s\n%s' % (line, answer, '\n'.join(self.screen())))

    def screen(self):
        answer, rows = self.ask('screen')
        return [r[1:] for r in rows]

    def text(self):
        return '\n'.join(self.screen())

    def wait(self, text):
        self.do('wait ' + text)

    def wait_menu(self, text):
        """A menu's row shown, and the menu done drawing: it reads keys now."""
        self.do('wait ' + text)
        self.do('settle')

    def keys(self, *names):
        for name in names:
            self.do('key ' + name)

    def run_dirs(self):
        return sorted(f for f in os.listdir(self.temp)
                      if f.startswith('vora-') and f.count('-') == 2)

    def run_dir(self):
        """The run's own folder in the temporary folder; None when there is none."""
        folders = self.run_dirs()
        return os.path.join(self.temp, folders[0]) if len(folders) == 1 else None

    def file(self, name):
        """A file of the run's folder."""
        folder = self.run_dir()
        return os.path.join(folder, name) if folder else os.path.join(self.temp, name)

    def files(self):
        return sorted(os.listdir(self.prog_dir))

    def to_main_menu(self):
        # The logo draws; ESC stops it, and the main menu follows.
        self.do('still')
        self.keys('Esc')
        self.wait_menu('e x i t')

    def exit_with_x(self):
        self.keys('x')
        answer, _ = self.ask('exit')
        if not answer.startswith('exit '):
            raise Failure('the program did not end: %s\n%s' % (answer, self.text()))
        return int(answer.split()[1])

    def close(self):
        if self.proc.poll() is None:
            try:
                self.proc.stdin.close()
            except OSError:
                pass
            try:
                self.proc.wait(30)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        for folder in (self.prog_dir, self.cwd, self.temp if self.owns_temp else None, self.outer):
            if folder:
                subprocess.run(['chmod', '-R', 'u+w', folder], stderr=subprocess.DEVNULL)
                shutil.rmtree(folder, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def wait_until(predicate, timeout, what, step=0.1):
    end = time.monotonic() + timeout
    while not predicate():
        if time.monotonic() > end:
            raise Failure('timed out after %.0f s waiting for %s' % (timeout, what))
        time.sleep(step)


def assert_nothing_left(s, keep=('vora.exe',)):
    left = [f for f in s.files() if f not in keep]
    assert not left, 'left in the program folder: %s' % left
    assert not os.listdir(s.cwd), 'left in the working folder: %s' % os.listdir(s.cwd)
    assert not os.listdir(s.temp), 'left in the temporary folder: %s' % os.listdir(s.temp)


# ----------------------------------------------------------------------------------
# The tests
# ----------------------------------------------------------------------------------

def test_session_logo_menu_article_save_tracks_exit(wine):
    with Session(wine, args=['--silent']) as s:
        s.to_main_menu()
        assert 'a r t i c l e s' in s.text()
        s.keys('Down', 'Enter')
        s.wait_menu(ARTICLES_LAST)
        s.keys('Enter')
        s.wait('news from the scene')
        s.do('still')
        shown = os.listdir(s.run_dir())
        assert 'news.txt' in shown and 'news_hdr.ans' in shown, shown
        page = s.screen()
        s.keys('Ctrl+S')
        s.wait('Enter Filename:')
        s.do('type saved.txt')
        s.keys('Enter')
        s.wait(' YES ')
        s.keys('y')
        # The reader is told where the text went; the text is in code page 437, the
        # console's, with CR LF.
        s.wait('Saved as')
        s.do('still')
        report = s.text()
        assert 'saved.txt' in report and os.path.basename(s.prog_dir) in report, report
        s.keys('Space')
        wait_until(lambda: s.screen() == page, 15, 'the page back after saving')
        with open(os.path.join(s.prog_dir, 'saved.txt'), 'rb') as f:
            assert f.read() == expected_save(ROOT, 'news', utf8=False), 'saved text differs'
        # A second save under the same name never overwrites the first.
        s.keys('Ctrl+S')
        s.wait('Enter Filename:')
        s.do('type saved.txt')
        s.keys('Enter')
        s.wait(' YES ')
        s.keys('y')
        s.wait('exists already')
        s.do('still')
        s.keys('Space')
        wait_until(lambda: s.screen() == page, 15, 'the page back after the refused save')
        s.keys('Esc')
        s.wait_menu(ARTICLES_LAST)
        assert 'news.txt' not in os.listdir(s.run_dir()), 'the article text stayed'
        s.keys('t')
        s.wait('Tracks...')
        s.wait('[ c l o s e ]')
        s.keys('End', 'Enter')
        s.do('gone Tracks...')
        s.wait_menu(ARTICLES_LAST)
        status = s.exit_with_x()
        assert status == 0, 'exit status %d' % status
        assert_nothing_left(s, keep=('vora.exe', 'saved.txt'))
        with open(os.path.join(s.prog_dir, 'saved.txt'), 'rb') as f:
            assert f.read() == expected_save(ROOT, 'news', utf8=False), 'the saved text was overwritten'


def test_music_plays_toggles_switches_and_leaves_nothing(wine):
    server = SoundServer()
    try:
        rec = server.record()
        with Session(wine, env=server.env) as s:
            rec.wait_sound(timeout=30)
            assert same_bytes(s.file('music.mod'), 'music1.xm'), 'music.mod is not music1'
            assert os.path.exists(s.file('bassmod.dll')), 'no bassmod.dll while playing'
            s.to_main_menu()
            s.keys('p')
            rec.wait_silence(timeout=10)
            s.keys('p')
            rec.wait_sound(timeout=10)
            s.keys('t')
            s.wait('Tracks...')
            s.wait('[ c l o s e ]')
            s.keys('Down', 'Enter')
            wait_until(lambda: same_bytes(s.file('music.mod'), 'music2.xm'), 10,
                       'music.mod to hold music2')
            rec.wait_sound(timeout=10)
            s.keys('End', 'Enter')
            s.do('gone Tracks...')
            s.wait_menu('e x i t')
            status = s.exit_with_x()
            assert status == 0, 'exit status %d' % status
            # The library is unloaded before shutdown deletes its file.
            assert_nothing_left(s)
            rec.wait_silence(timeout=10)
    finally:
        server.stop()


def test_silent_writes_nothing_and_plays_nothing(wine):
    server = SoundServer()
    seen = set()
    try:
        rec = server.record()
        with Session(wine, args=['--silent'], env=server.env) as s:
            def look():
                seen.update(n for n in ('bassmod.dll', 'music.mod') if os.path.exists(s.file(n)))

            s.to_main_menu()
            look()
            s.keys('p', 't')
            s.wait('Tracks...')
            s.keys('Enter')
            look()
            s.keys('End', 'Enter')
            s.do('gone Tracks...')
            s.wait_menu('e x i t')
            look()
            assert rec.recent_rms(3.0) < SILENCE_RMS, 'sound with --silent'
            assert s.exit_with_x() == 0
            assert not seen, 'written with --silent: %s' % sorted(seen)
            assert_nothing_left(s)
    finally:
        server.stop()


def open_news(s):
    """From the logo to the first article's page, standing still."""
    s.to_main_menu()
    s.keys('Down', 'Enter')
    s.wait_menu(ARTICLES_LAST)
    s.keys('Enter')
    s.wait('news from the scene')
    s.do('still')


def save_as(s, name, page, typing=None):
    """Ctrl+S, the name typed (or typing() called to type it), yes; the report's
    text; the page back."""
    s.keys('Ctrl+S')
    s.wait('Enter Filename:')
    if typing:
        typing()
    else:
        s.do('type ' + name)
    s.keys('Enter')
    s.wait(' YES ')
    s.keys('y')
    s.wait('Press any key')
    s.do('still')
    report = s.text()
    s.keys('Space')
    wait_until(lambda: s.screen() == page, 15, 'the page back after saving')
    return report


# Code page 437 holds both: é is its 130, Ω its 234. The folders' names are in no
# ANSI code page at all.
UNICODE_FOLDER = '\u0141\u00f3d\u017a_\u30e6\u30fc\u30b6\u30fc'  # Łódź_ユーザー


def test_unicode_names_and_folders(wine):
    with Session(wine, args=['--silent'], env={'LANG': 'C.UTF-8'},
                 folder_name=UNICODE_FOLDER) as s:
        open_news(s)
        # The run's folder is in the temporary folder of that name.
        assert s.run_dir() and 'news.txt' in os.listdir(s.run_dir()), os.listdir(s.temp)
        page = s.screen()
        for name in ('caf\u00e9.txt', '\u03a9mega.txt'):
            report = save_as(s, name, page)
            assert 'Saved as' in report, report
            assert name in report, report
            with open(os.path.join(s.prog_dir, name), 'rb') as f:
                assert f.read() == expected_save(ROOT, 'news', utf8=False), name
        assert sorted(s.files()) == sorted(['vora.exe', 'caf\u00e9.txt', '\u03a9mega.txt']), s.files()

        # Alt codes as a Windows reader types them: Alt+0233 is é in the ANSI code
        # page, Alt+130 is é in code page 437, Alt+234 is 437's Ω.
        def alt_typed():
            s.do('type a')
            s.do('alt 0233')
            s.do('alt 130')
            s.do('alt 234')
            s.do('type .txt')

        report = save_as(s, None, page, typing=alt_typed)
        assert 'a\u00e9\u00e9\u03a9.txt' in report, report
        assert os.path.exists(os.path.join(s.prog_dir, 'a\u00e9\u00e9\u03a9.txt')), s.files()
        s.keys('Esc')
        s.wait_menu(ARTICLES_LAST)
        assert s.exit_with_x() == 0
        assert_nothing_left(s, keep=('vora.exe', 'caf\u00e9.txt', '\u03a9mega.txt',
                                     'a\u00e9\u00e9\u03a9.txt'))


def test_read_only_program_folder_saves_in_the_working_folder(wine):
    # Wine takes a folder's rights from the Linux file system, where root may
    # write anywhere: the program's folder is made a read-only mount instead, in
    # a mount namespace of the harness's own (its wine server starts in there).
    if shutil.which('unshare') is None:
        raise Failure('unshare (util-linux) is needed')
    wine.wait_idle()
    prog = tempfile.mkdtemp(prefix='vora-win-ro-')
    wrap = ['unshare', '--mount', '--propagation', 'private', 'sh', '-c',
            'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" "$0" && exec "$@"', prog]
    with Session(wine, args=['--silent'], prog_dir=prog, wrap=wrap) as s:
        open_news(s)
        page = s.screen()
        report = save_as(s, 'kept.txt', page)
        assert 'Saved as' in report, report
        assert os.path.basename(s.cwd) in report, report
        assert os.listdir(prog) == ['vora.exe'], os.listdir(prog)
        with open(os.path.join(s.cwd, 'kept.txt'), 'rb') as f:
            assert f.read() == expected_save(ROOT, 'news', utf8=False)
        s.keys('Esc')
        s.wait_menu(ARTICLES_LAST)
        assert s.exit_with_x() == 0
        assert os.listdir(s.cwd) == ['kept.txt'], os.listdir(s.cwd)
        assert not os.listdir(s.temp), os.listdir(s.temp)


def test_abandoned_run_folders_go_and_living_ones_stay(wine):
    temp = tempfile.mkdtemp(prefix='vora-win-tmp-')
    try:
        # What a crashed run leaves: its folder with the library and a module.
        dead = os.path.join(temp, 'vora-4000001-0')
        os.mkdir(dead)
        for name in ('bassmod.dll', 'music.mod', 'vora.lock'):
            with open(os.path.join(dead, name), 'wb') as f:
                f.write(b'left behind')
        other = os.path.join(temp, 'vora-notes')  # not a run's name: not ours
        os.mkdir(other)
        with Session(wine, args=['--silent'], temp=temp) as first:
            first.to_main_menu()
            assert not os.path.exists(dead), os.listdir(dead)
            assert os.path.isdir(other)
            [mine] = first.run_dirs()
            held = sorted(os.listdir(os.path.join(temp, mine)))
            assert 'vora.lock' in held and len(held) > 1, held
            # A second reader starting meanwhile finds the first run's folder
            # locked and leaves every file of it alone.
            with Session(wine, args=['--silent'], temp=temp) as second:
                second.to_main_menu()
                assert mine in second.run_dirs() and len(second.run_dirs()) == 2, second.run_dirs()
                assert sorted(os.listdir(os.path.join(temp, mine))) == held
                assert second.exit_with_x() == 0
            assert first.run_dirs() == [mine]
            assert first.exit_with_x() == 0
        assert os.listdir(temp) == ['vora-notes'], os.listdir(temp)
    finally:
        shutil.rmtree(temp, ignore_errors=True)


def console_state(s):
    answer, rows = s.ask('console')
    assert answer == 'ok' and rows, (answer, rows)
    return dict(part.split('=') for part in rows[0].split()[1:])


QUICK_EDIT, INSERT = 0x40, 0x20


def test_console_taken_over_and_given_back(wine):
    with Session(wine, args=['--silent'], console=True) as s:
        s.to_main_menu()
        during = console_state(s)
        assert int(during['in'], 16) & (QUICK_EDIT | INSERT) == 0, during
        # (The colour table is not looked at: wine's console accepts a new table
        # and keeps its own, so only a real Windows console shows the VGA brown.)
        assert during['buffer'] == '80x25' and during['window'] == '80x25', during
        assert s.exit_with_x() == 0
        after = console_state(s)
        assert int(after['in'], 16) & (QUICK_EDIT | INSERT) == QUICK_EDIT | INSERT, after
        assert after['buffer'] == '100x300' and after['window'] == '100x30', after
        assert 'VORA emag.' in s.text(), s.text()


def test_a_lost_sound_device_ends_the_music_with_a_line(wine):
    server = SoundServer()
    try:
        rec = server.record()
        with Session(wine, env=server.env) as s:
            rec.wait_sound(timeout=30)
            s.to_main_menu()
            # The sound server goes away under the playing music, as an unplugged
            # device does; the next music key finds the output gone.
            server.stop()
            seen = False
            end = time.monotonic() + 60
            while not seen and time.monotonic() < end:
                s.keys('p')
                try:
                    wait_until(lambda: 'Device lost' in s.text(), 2, 'the line')
                    seen = True
                except Failure:
                    pass
            assert seen, s.text()
            assert s.screen()[0].startswith('Device lost'), s.screen()[0]
            # The music is off for good now: the tracks menu opens and plays nothing.
            s.keys('t')
            s.wait('[ c l o s e ]')
            s.keys('End', 'Enter')
            s.do('gone Tracks...')
            s.wait_menu('e x i t')
            assert s.exit_with_x() == 0
            assert_nothing_left(s)
    finally:
        server.stop()


TESTS = [
    test_session_logo_menu_article_save_tracks_exit,
    test_music_plays_toggles_switches_and_leaves_nothing,
    test_silent_writes_nothing_and_plays_nothing,
    test_unicode_names_and_folders,
    test_read_only_program_folder_saves_in_the_working_folder,
    test_abandoned_run_folders_go_and_living_ones_stay,
    test_console_taken_over_and_given_back,
    test_a_lost_sound_device_ends_the_music_with_a_line,
]


def main(argv):
    build = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(ROOT, 'build-windows'))
    for need in ('vora.exe', os.path.join('bin', 'key_harness.exe')):
        if not os.path.isfile(os.path.join(build, need)):
            print('missing %s in %s' % (need, build))
            print('0 passed, 1 failed')
            return 1
    only = argv[2:]
    display = Display()
    passed = failed = 0
    try:
        wine = Wine(build, display)
        for test in TESTS:
            if only and test.__name__ not in only:
                continue
            start = time.monotonic()
            try:
                test(wine)
                passed += 1
                print('ok   %s (%.1f s)' % (test.__name__, time.monotonic() - start))
            except Exception:  # noqa: BLE001 - every failure is reported, then the next test runs
                failed += 1
                print('FAIL %s' % test.__name__)
                traceback.print_exc()
            wine.wait_idle()
    finally:
        display.stop()
    print('%d passed, %d failed' % (passed, failed))
    return 0 if failed == 0 else 1


if __name__ == '__main__':
    sys.exit(main(sys.argv))
