"""End-to-end tests of the magazine's music: the real program in tmux at 80x25, its
sound recorded from the null sink of a private PulseAudio server.

Needs tmux, pulseaudio and pulseaudio-utils (pactl, parec); runs as root without a
terminal.
"""

import array
import math
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from common import Run
from sanitizers import SanitizerLogs
from tmuxlib import screen_cells

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..', '..'))
CONTENT = os.path.join(ROOT, 'content')
RATE = 44100
SOUND_RMS = 0.005      # clearly music: the modules play at an RMS near 0.1
SILENCE_RMS = 0.0005   # the null sink's monitor reads exact zeros when nothing plays


class Failure(AssertionError):
    pass


def wait_until(predicate, timeout, what, step=0.05):
    """Polls predicate until it is true; fails after timeout seconds."""
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure('timed out after %.0f s waiting for %s' % (timeout, what))
        time.sleep(step)


# ----------------------------------------------------------------------------------
# A private sound server with a null sink, and a recording of its monitor
# ----------------------------------------------------------------------------------

class SoundServer:
    def __init__(self):
        self.dir = tempfile.mkdtemp(prefix='vora-pa-')
        xdg = os.path.join(self.dir, 'xdg')
        os.mkdir(xdg, 0o700)
        self.socket = os.path.join(self.dir, 'pa.sock')
        # HOME too: the server and its clients keep their cookie and runtime
        # links under it, so nothing of theirs lands in the machine's home or /tmp.
        self.env = {'XDG_RUNTIME_DIR': xdg, 'PULSE_SERVER': 'unix:' + self.socket,
                    'HOME': self.dir}
        self.full_env = dict(os.environ, **self.env)
        subprocess.run(
            ['pulseaudio', '--daemonize=yes', '--exit-idle-time=-1', '--disallow-exit', '-n',
             '--load=module-null-sink sink_name=t rate=44100 channels=2',
             '--load=module-native-protocol-unix socket=%s auth-anonymous=1' % self.socket,
             '--log-target=file:%s' % os.path.join(self.dir, 'pa.log')],
            env=self.full_env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: self.pactl('info').returncode == 0, 15, 'the sound server')
        self.recorder = None

    def pactl(self, *args):
        return subprocess.run(['pactl', *args], env=self.full_env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)

    def record(self):
        self.recorder = Recorder(self)
        # A new stream stalls for a second or two on an idle null sink; waking the sink
        # up avoids that.
        self.pactl('suspend-sink', 't', '1')
        self.pactl('suspend-sink', 't', '0')
        return self.recorder

    def stop(self):
        if self.recorder:
            self.recorder.stop()
        subprocess.run(['pulseaudio', '-k'], env=self.full_env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        shutil.rmtree(self.dir, ignore_errors=True)


def no_sound_server():
    """A folder and the environment of a machine with no sound server to reach."""
    empty = tempfile.mkdtemp(prefix='vora-nosound-')
    os.mkdir(os.path.join(empty, 'xdg'), 0o700)
    env = {'XDG_RUNTIME_DIR': os.path.join(empty, 'xdg'),
           'PULSE_SERVER': 'unix:' + os.path.join(empty, 'none.sock')}
    if os.path.exists('/dev/snd'):
        env['SDL_AUDIODRIVER'] = 'pulseaudio'  # a sound card would otherwise play
    return empty, env


class Recorder:
    """parec writes the monitor's raw samples to a file that grows; the tests look at its
    most recent stretch."""

    def __init__(self, server):
        self.path = os.path.join(server.dir, 'monitor.raw')
        self.out = open(self.path, 'wb')
        self.proc = subprocess.Popen(
            ['parec', '-d', 't.monitor', '--latency-msec=20', '--format=s16le',
             '--rate=%d' % RATE, '--channels=2', '--raw'],
            env=server.full_env, stdout=self.out, stderr=subprocess.DEVNULL)
        wait_until(lambda: os.path.getsize(self.path) > 0 or self.proc.poll() is not None, 10,
                   'the recording to start')
        if self.proc.poll() is not None:
            raise Failure('parec ended at once')

    def recent_rms(self, seconds=0.5):
        """RMS (0..1) of the last seconds recorded."""
        frame = 4
        size = os.path.getsize(self.path)
        want = int(seconds * RATE) * frame
        start = max(0, (size - want) // frame * frame)
        with open(self.path, 'rb') as f:
            f.seek(start)
            raw = f.read(((size - start) // frame) * frame)
        return rms16(raw)

    def wait_sound(self, timeout=10):
        wait_until(lambda: self.recent_rms(0.5) > SOUND_RMS, timeout, 'sound')

    def wait_silence(self, timeout=10):
        wait_until(lambda: self.recent_rms(0.5) < SILENCE_RMS, timeout, 'silence')

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGINT)
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.out.close()


def rms16(raw):
    samples = array.array('h')
    samples.frombytes(raw[:len(raw) // 2 * 2])
    if sys.byteorder != 'little':
        samples.byteswap()
    if not samples:
        return 0.0
    return math.sqrt(sum(s * s for s in samples) / len(samples)) / 32768.0


# ----------------------------------------------------------------------------------
# The program in a tmux pane, everything it writes to the terminal logged as well
# ----------------------------------------------------------------------------------

LOG = 'output.log'
# The program starts only once the log exists (in the pane's working directory), so
# nothing it writes before its first screen is lost.
GATE = ('sh', '-c', 'while [ ! -e %s ]; do sleep 0.02; done; exec "$@"' % LOG, 'gate')


class Logged(Run):
    def __init__(self, ctx, args=(), env=None, binary=None):
        super().__init__(ctx, args=args, env=env, prefix=GATE, binary=binary)
        self.log = os.path.join(self.cwd, LOG)
        self.pane.pipe_output(self.log)

    def output(self):
        """Everything written to the terminal so far, as text."""
        try:
            with open(self.log, 'rb') as f:
                return f.read().decode('utf-8', 'replace')
        except FileNotFoundError:
            return ''

    def file(self, name):
        return self.temp(name)

    def to_main_menu(self, timeout=60):
        self.pane.wait_for(lambda p: self.output(), 30, 'the first output')
        super().to_main_menu(timeout)


def same_bytes(path, content_name):
    try:
        with open(path, 'rb') as a, open(os.path.join(CONTENT, content_name), 'rb') as b:
            return a.read() == b.read()
    except FileNotFoundError:
        return False


# What the audio stack or a sanitizer would print if anything leaked onto the screen.
FOREIGN_OUTPUT = ('ALSA lib', 'pulse', 'PulseAudio', 'SDL', 'Sanitizer',
                  'runtime error')


def expect_clean_output(run):
    text = run.output()
    leaked = [w for w in FOREIGN_OUTPUT if w in text]
    assert not leaked, 'foreign output on the terminal: %s' % leaked


def exit_with_x_cleanly(run):
    """"x" ends the program with status 0, nothing foreign on the terminal and no
    bassmod.so left behind."""
    status = run.exit_with_x()
    assert status == 0, 'exit status %s' % status
    expect_clean_output(run)
    assert not os.path.exists(run.file('bassmod.so')), 'bassmod.so left behind'


def plays(run, name):
    return lambda p: same_bytes(run.file('music.mod'), name)


def tracks_gone(p):
    return 'Tracks...' not in p.row(1)


def highlighted_track(p):
    """The screen row (2 to 7) that the tracks menu draws in its highlight colour."""
    rows = screen_cells(p.escaped())
    for y in range(2, min(8, len(rows) + 1)):
        if {fg for ch, fg, _ in rows[y - 1][5:50] if ch.strip()} == {'93'}:
            return y
    return None


def wait_tracks_menu(p, look=lambda: None):
    """Waits until the tracks menu stands drawn with the first track lit: a key
    typed while it still draws would be ignored."""
    p.wait_for(lambda q: look() or highlighted_track(q) == 2, 30,
               'the tracks menu with the first track lit')
    p.wait_still()


def enter_handled(p, look=lambda: None, tries=10):
    """Returns once Enter, typed on the first track of the tracks menu standing
    drawn, has been handled: keys are read in order, so a Down sent after it
    moves the highlight only then. A Down that arrives while the bar is drawn
    again is ignored, and sent once more."""
    for _ in range(tries):
        p.send('Down')
        try:
            p.wait_for(lambda q: look() or highlighted_track(q) not in (None, 2), 3,
                       'the highlight to leave the first track')
            return
        except AssertionError:
            continue
    raise AssertionError('Down never moved the highlight after Enter:\n' + p.text())


# ----------------------------------------------------------------------------------
# The tests
# ----------------------------------------------------------------------------------

def test_music_plays_toggles_and_switches(ctx):
    server = SoundServer()
    try:
        rec = server.record()
        with Logged(ctx, env=server.env) as run:
            p = run.pane
            rec.wait_sound(timeout=15)
            assert same_bytes(run.file('music.mod'), 'music1.xm'), 'music.mod is not music1'
            assert os.path.exists(run.file('bassmod.so')), 'no bassmod.so while playing'
            run.to_main_menu()
            rec.wait_sound(timeout=5)

            p.send('p')
            rec.wait_silence(timeout=5)
            p.send('p')
            rec.wait_sound(timeout=5)

            p.send('t')
            p.wait_row(1, re.escape('Tracks...'))
            p.wait_row(2, 'blinded monarch')
            p.wait_row(7, re.escape('[ c l o s e ]'))
            p.send('Down', 'Enter')
            p.wait_for(plays(run, 'music2.xm'), 10, 'music.mod to hold music2')
            rec.wait_sound(timeout=5)
            # Still in the menu. ESC and the arrows act on the highlighted row as Enter does.
            assert 'Tracks...' in p.row(1), 'the tracks menu closed on a track'
            p.send('Down', 'Escape')
            p.wait_for(plays(run, 'music3.it'), 10, 'ESC on the third row to play music3')
            p.send('Down', 'Right')
            p.wait_for(plays(run, 'music4.s3m'), 10, 'Right on the fourth row to play music4')
            p.send('Down', 'Left')
            p.wait_for(plays(run, 'music5.s3m'), 10, 'Left on the fifth row to play music5')
            assert 'Tracks...' in p.row(1), 'the tracks menu closed on a track'
            rec.wait_sound(timeout=5)
            # The close row leaves the menu (ESC as well) and the main menu comes back.
            p.send('Down', 'Escape')
            p.wait_for(tracks_gone, 15, 'the tracks window to go')
            p.wait_for('e x i t', timeout=30)
            rec.wait_sound(timeout=5)
            # Opened again, the highlight starts on the first row.
            p.send('m')
            p.wait_row(1, re.escape('Tracks...'))
            p.send('Enter')
            p.wait_for(plays(run, 'music1.xm'), 10, 'Enter on the first row to play music1')
            p.send('End', 'Enter')
            p.wait_for(tracks_gone, 15, 'the tracks window to go')
            p.wait_for('e x i t', timeout=30)

            exit_with_x_cleanly(run)
            assert not os.path.exists(run.file('music.mod')), 'music.mod left behind'
            rec.wait_silence(timeout=5)
    finally:
        server.stop()


def test_music_under_sanitizers_leaks_nothing(ctx):
    # The music path in the sanitizer build with leak checking on: the library
    # loaded and initialised on a real sound server, a module played, paused,
    # another one loaded, the program ended. No report, and status 0 (a leak
    # would end it with a failing status at exit).
    asan_bin = ctx.need_asan_bin()
    server = SoundServer()
    try:
        rec = server.record()
        with SanitizerLogs() as san:
            with Logged(ctx, env=dict(server.env, **san.env), binary=asan_bin) as run:
                p = run.pane
                rec.wait_sound(timeout=40)
                run.to_main_menu()
                p.send('p')
                rec.wait_silence(timeout=10)
                p.send('p')
                rec.wait_sound(timeout=10)
                p.send('t')
                p.wait_row(1, re.escape('Tracks...'))
                p.wait_row(7, re.escape('[ c l o s e ]'))
                p.send('Down', 'Enter')
                p.wait_for(plays(run, 'music2.xm'), 15, 'music.mod to hold music2')
                rec.wait_sound(timeout=10)
                p.send('End', 'Enter')
                p.wait_for(tracks_gone, 20, 'the tracks window to go')
                p.wait_for('e x i t', timeout=40)
                status = run.exit_with_x(60)
                san.assert_clean(run.output())  # the reports first: they say why
                assert status == 0, 'exit status %s' % status
                expect_clean_output(run)
                assert not os.path.exists(run.file('bassmod.so')), 'bassmod.so left behind'
    finally:
        server.stop()


def test_music_that_cannot_start_under_sanitizers_leaks_nothing_of_ours(ctx):
    # No sound server: Init fails, the library is closed again and the magazine
    # runs on silent. What the audio stack keeps (ALSA's configuration cache,
    # SDL's audio state) is suppressed by library name; nothing of ours leaks.
    asan_bin = ctx.need_asan_bin()
    empty, env = no_sound_server()
    try:
        with SanitizerLogs() as san:
            with Logged(ctx, env=dict(env, **san.env), binary=asan_bin) as run:
                p = run.pane
                p.wait_for(lambda _: 'Init failed' in run.output(), 40, '"Init failed"')
                run.to_main_menu()
                status = run.exit_with_x(60)
                san.assert_clean(run.output())
                assert status == 0, 'exit status %s' % status
    finally:
        shutil.rmtree(empty, ignore_errors=True)


def test_termination_signal_ends_the_music(ctx):
    # The audio library must leave SIGTERM to the program: it ends, the sound stops,
    # and its temporary files go, as at any termination signal.
    server = SoundServer()
    try:
        rec = server.record()
        with Logged(ctx, env=server.env) as run:
            run.to_main_menu()
            rec.wait_sound(timeout=10)
            run.signal(signal.SIGTERM)
            run.pane.wait_exit(15)
            rec.wait_silence(timeout=5)
            assert not os.path.exists(run.file('music.mod')), 'music.mod left behind'
    finally:
        server.stop()


def test_without_sound_server_init_fails_and_runs_on(ctx):
    empty, env = no_sound_server()
    try:
        with Logged(ctx, env=env) as run:
            p = run.pane
            p.wait_for(lambda _: 'Init failed' in run.output(), 30, '"Init failed"')
            assert 'ALSA lib' not in run.output(), 'the audio stack wrote to the terminal'
            run.to_main_menu()
            p.send('p')
            p.send('t')
            p.wait_row(1, re.escape('Tracks...'))
            wait_tracks_menu(p)
            p.send('Enter')
            enter_handled(p)
            assert not os.path.exists(run.file('music.mod')), 'a module was written'
            p.send('End', 'Enter')  # the close row
            p.wait_for(tracks_gone, 15, 'the tracks window to go')
            exit_with_x_cleanly(run)
    finally:
        shutil.rmtree(empty, ignore_errors=True)


def test_library_that_cannot_load_reports_and_runs_on(ctx):
    # A libopenmpt.so.0 that is no library at all, found first on the search path: the
    # loader refuses the music library that needs it.
    stub = tempfile.mkdtemp(prefix='vora-stub-')
    with open(os.path.join(stub, 'libopenmpt.so.0'), 'wb') as f:
        f.write(b'this is not a shared object\n' * 64)
    try:
        with Logged(ctx, env={'LD_LIBRARY_PATH': stub}) as run:
            p = run.pane
            p.wait_for(lambda _: 'Error loading DLL' in run.output(), 30, '"Error loading DLL"')
            p.wait_for(lambda _: 'libopenmpt.so.0' in run.output(), 10, "the loader's message")
            run.to_main_menu()
            p.send('p')
            p.send('t')
            p.wait_row(1, re.escape('Tracks...'))
            p.send('End', 'Enter')
            p.wait_for(tracks_gone, 15, 'the tracks window to go')
            assert not os.path.exists(run.file('music.mod')), 'a module was written'
            exit_with_x_cleanly(run)
    finally:
        shutil.rmtree(stub, ignore_errors=True)


def test_silent_writes_nothing_and_plays_nothing(ctx):
    server = SoundServer()
    seen = set()
    try:
        rec = server.record()
        with Logged(ctx, args=['--silent'], env=server.env) as run:
            p = run.pane

            def look():
                seen.update(n for n in ('bassmod.so', 'music.mod')
                            if os.path.exists(run.file(n)))

            p.wait_for(lambda q: look() or 'e x i t' in q.text(), 60, 'the main menu')
            p.send('p')
            p.send('t')  # read after "p": the window shows once "p" is handled
            p.wait_for(lambda q: look() or 'Tracks...' in q.row(1), 30, 'the tracks window')
            wait_tracks_menu(p, look)
            p.send('Enter')  # the first track: plays nothing
            enter_handled(p, look)
            assert 'Tracks...' in p.row(1), 'the tracks menu closed on a track'
            p.send('End', 'Enter')
            p.wait_for(tracks_gone, 15, 'the tracks window to go')
            p.wait_for('e x i t', timeout=30)
            look()
            assert rec.recent_rms(5.0) < SILENCE_RMS, 'sound with --silent'
            status = run.exit_with_x()
            assert status == 0, 'exit status %s' % status
            expect_clean_output(run)
            assert not seen, 'written with --silent: %s' % sorted(seen)
    finally:
        server.stop()
