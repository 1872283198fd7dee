#!/usr/bin/env python3
"""End-to-end tests of the magazine's music: the real program in tmux at 80x25, its
sound recorded from the null sink of a private PulseAudio server.

    test_music.py [VORA_BINARY]        (or env VORA_BIN; default build/vora)
    test_music.py --dry-run            only the sound server, recording and measuring

Needs tmux, pulseaudio and pulseaudio-utils (pactl, parec); runs as root without a
terminal. Prints "N passed, N failed" last and exits non-zero on a failure.
"""

import array
import math
import os
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback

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
        self.env = {'XDG_RUNTIME_DIR': xdg, 'PULSE_SERVER': 'unix:' + self.socket}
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
# The program in a tmux pane
# ----------------------------------------------------------------------------------

class Program:
    """The magazine copied into a fresh program directory and run in a tmux pane of its
    own server; everything the program writes to the terminal is logged as well."""

    def __init__(self, binary, args=(), env=None):
        self.dir = tempfile.mkdtemp(prefix='vora-music-')
        self.prog_dir = os.path.join(self.dir, 'prog')
        os.mkdir(self.prog_dir)
        self.exe = os.path.join(self.prog_dir, 'vora')
        shutil.copy2(binary, self.exe)
        self.socket = os.path.join(self.dir, 'tmux.sock')
        self.log = os.path.join(self.dir, 'output.log')
        self.go = os.path.join(self.dir, 'go')
        self.status = os.path.join(self.dir, 'status')
        assigns = ' '.join('%s=%s' % (k, shlex.quote(v)) for k, v in (env or {}).items())
        command = ' '.join(shlex.quote(a) for a in [self.exe, *args])
        # The program starts only once the output log is attached, so nothing it writes
        # before its first screen is lost.
        script = ('while [ ! -e %s ]; do sleep 0.02; done; cd %s; env %s %s; '
                  'echo $? > %s.part; mv %s.part %s; sleep 3600') % (
                      shlex.quote(self.go), shlex.quote(self.dir), assigns, command,
                      shlex.quote(self.status), shlex.quote(self.status),
                      shlex.quote(self.status))
        tmux_env = dict(os.environ, TERM='xterm-256color')
        tmux_env.pop('TMUX', None)
        self.tmux_env = tmux_env
        self.tmux('-f', '/dev/null', 'new-session', '-d', '-x', '80', '-y', '25', '-s', 'm',
                  'sh', '-c', script)
        self.tmux('set-option', '-g', 'status', 'off')
        self.tmux('set-option', '-g', 'escape-time', '0')
        self.tmux('pipe-pane', '-t', 'm', 'cat >> %s' % shlex.quote(self.log))
        open(self.go, 'w').close()

    def tmux(self, *args):
        return subprocess.run(['tmux', '-S', self.socket, *args], env=self.tmux_env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def screen(self):
        return self.tmux('capture-pane', '-p', '-t', 'm').stdout.split('\n')

    def row(self, y):
        rows = self.screen()
        return rows[y - 1] if y - 1 < len(rows) else ''

    def output(self):
        """Everything written to the terminal so far, as text."""
        try:
            with open(self.log, 'rb') as f:
                return f.read().decode('utf-8', 'replace')
        except FileNotFoundError:
            return ''

    def send(self, *keys):
        for k in keys:
            self.tmux('send-keys', '-t', 'm', k)
            time.sleep(0.05)

    def exit_status(self):
        try:
            with open(self.status) as f:
                return int(f.read().strip())
        except (FileNotFoundError, ValueError):
            return None

    def wait_screen(self, text, timeout=30, row=None):
        def shows():
            return text in (self.row(row) if row else '\n'.join(self.screen()))
        wait_until(shows, timeout, repr(text) + ' on the screen')

    def wait_exit(self, timeout=30):
        return wait_until(lambda: self.exit_status() is not None, timeout,
                          'the program to end') is not None and self.exit_status()

    def to_main_menu(self):
        """One ESC skips the logo; the main menu's last row is "e x i t". A second ESC
        would make the menu redraw itself with a wipe, which eats the keys sent during it."""
        wait_until(lambda: os.path.exists(self.log) and os.path.getsize(self.log) > 0, 30,
                   'the first output')
        self.send('Escape')
        self.wait_screen('e x i t', timeout=60)
        time.sleep(0.5)  # the menu's first cycle: its rows drawn, the wave started

    def pid(self):
        """The program's process, found by its executable."""
        for entry in os.listdir('/proc'):
            if entry.isdigit():
                try:
                    if os.readlink('/proc/%s/exe' % entry) == self.exe:
                        return int(entry)
                except OSError:
                    continue
        return None

    def file(self, name):
        return os.path.join(self.prog_dir, name)

    def close(self):
        self.tmux('kill-server')
        shutil.rmtree(self.dir, ignore_errors=True)


def binary_of(arg):
    """The program's path: given directly, or as the shared runner's context (.bin)."""
    return getattr(arg, 'bin', arg)


def same_bytes(path, content_name):
    try:
        with open(path, 'rb') as a, open(os.path.join(CONTENT, content_name), 'rb') as b:
            return a.read() == b.read()
    except FileNotFoundError:
        return False


def expect(condition, message):
    if not condition:
        raise Failure(message)


# What the audio stack or a sanitizer would print if anything leaked onto the screen.
FOREIGN_OUTPUT = ('ALSA lib', 'pulse', 'PulseAudio', 'SDL', 'Sanitizer',
                  'runtime error')


def expect_clean_output(prog):
    text = prog.output()
    leaked = [w for w in FOREIGN_OUTPUT if w in text]
    expect(not leaked, 'foreign output on the terminal: %s' % leaked)


# ----------------------------------------------------------------------------------
# The tests
# ----------------------------------------------------------------------------------

def test_music_plays_toggles_and_switches(binary):
    binary = binary_of(binary)
    server = SoundServer()
    prog = None
    try:
        rec = server.record()
        prog = Program(binary, env=server.env)
        rec.wait_sound(timeout=15)
        expect(same_bytes(prog.file('music.mod'), 'music1.xm'), 'music.mod is not music1')
        expect(os.path.exists(prog.file('bassmod.so')), 'no bassmod.so while playing')
        prog.to_main_menu()
        rec.wait_sound(timeout=5)

        prog.send('p')
        rec.wait_silence(timeout=5)
        prog.send('p')
        rec.wait_sound(timeout=5)

        prog.send('t')
        prog.wait_screen('Tracks...', row=1)
        prog.wait_screen('blinded monarch', row=2)
        prog.wait_screen('[ c l o s e ]', row=7)
        prog.send('Down', 'Enter')
        wait_until(lambda: same_bytes(prog.file('music.mod'), 'music2.xm'), 10,
                   'music.mod to hold music2')
        rec.wait_sound(timeout=5)
        # Still in the menu. ESC and the arrows act on the highlighted row as Enter does.
        expect('Tracks...' in prog.row(1), 'the tracks menu closed on a track')
        prog.send('Down', 'Escape')
        wait_until(lambda: same_bytes(prog.file('music.mod'), 'music3.it'), 10,
                   'ESC on the third row to play music3')
        prog.send('Down', 'Right')
        wait_until(lambda: same_bytes(prog.file('music.mod'), 'music4.s3m'), 10,
                   'Right on the fourth row to play music4')
        prog.send('Down', 'Left')
        wait_until(lambda: same_bytes(prog.file('music.mod'), 'music5.s3m'), 10,
                   'Left on the fifth row to play music5')
        expect('Tracks...' in prog.row(1), 'the tracks menu closed on a track')
        rec.wait_sound(timeout=5)
        # The close row leaves the menu (ESC as well) and the main menu comes back.
        prog.send('Down', 'Escape')
        wait_until(lambda: 'Tracks...' not in prog.row(1), 15, 'the tracks window to go')
        prog.wait_screen('e x i t', timeout=30)
        rec.wait_sound(timeout=5)
        # Opened again, the highlight starts on the first row.
        prog.send('m')
        prog.wait_screen('Tracks...', row=1)
        prog.send('Enter')
        wait_until(lambda: same_bytes(prog.file('music.mod'), 'music1.xm'), 10,
                   'Enter on the first row to play music1')
        prog.send('End', 'Enter')
        wait_until(lambda: 'Tracks...' not in prog.row(1), 15, 'the tracks window to go')
        prog.wait_screen('e x i t', timeout=30)

        prog.send('x')
        expect(prog.wait_exit(30) == 0, 'exit status %s' % prog.exit_status())
        expect_clean_output(prog)
        expect(not os.path.exists(prog.file('bassmod.so')), 'bassmod.so left behind')
        expect(not os.path.exists(prog.file('music.mod')), 'music.mod left behind')
        rec.wait_silence(timeout=5)
    finally:
        if prog:
            prog.close()
        server.stop()


def test_termination_signal_ends_the_music(binary):
    # The audio library must leave SIGTERM to the program: it ends, the sound stops,
    # and its temporary files go, as at any termination signal.
    binary = binary_of(binary)
    server = SoundServer()
    prog = None
    try:
        rec = server.record()
        prog = Program(binary, env=server.env)
        prog.to_main_menu()
        rec.wait_sound(timeout=10)
        pid = prog.pid()
        expect(pid is not None, 'no program process')
        os.kill(pid, signal.SIGTERM)
        wait_until(lambda: prog.pid() is None, 15, 'the program to end on SIGTERM')
        rec.wait_silence(timeout=5)
        expect(not os.path.exists(prog.file('music.mod')), 'music.mod left behind')
    finally:
        if prog:
            prog.close()
        server.stop()


def test_without_sound_server_init_fails_and_runs_on(binary):
    binary = binary_of(binary)
    empty = tempfile.mkdtemp(prefix='vora-nosound-')
    os.mkdir(os.path.join(empty, 'xdg'), 0o700)
    env = {'XDG_RUNTIME_DIR': os.path.join(empty, 'xdg'),
           'PULSE_SERVER': 'unix:' + os.path.join(empty, 'none.sock')}
    if os.path.exists('/dev/snd'):
        env['SDL_AUDIODRIVER'] = 'pulseaudio'  # a sound card would otherwise play
    prog = Program(binary, env=env)
    try:
        wait_until(lambda: 'Init failed' in prog.output(), 30, '"Init failed"')
        expect('ALSA lib' not in prog.output(), 'the audio stack wrote to the terminal')
        prog.to_main_menu()
        prog.send('p')
        prog.send('t')
        prog.wait_screen('Tracks...', row=1)
        prog.send('Enter')
        time.sleep(0.5)
        expect(not os.path.exists(prog.file('music.mod')), 'a module was written')
        prog.send('End', 'Enter')  # the close row
        wait_until(lambda: 'Tracks...' not in prog.row(1), 15, 'the tracks window to go')
        prog.send('x')
        expect(prog.wait_exit(30) == 0, 'exit status %s' % prog.exit_status())
        expect_clean_output(prog)
        expect(not os.path.exists(prog.file('bassmod.so')), 'bassmod.so left behind')
    finally:
        prog.close()
        shutil.rmtree(empty, ignore_errors=True)


def test_library_that_cannot_load_reports_and_runs_on(binary):
    # A libopenmpt.so.0 that is no library at all, found first on the search path: the
    # loader refuses the music library that needs it.
    binary = binary_of(binary)
    stub = tempfile.mkdtemp(prefix='vora-stub-')
    with open(os.path.join(stub, 'libopenmpt.so.0'), 'wb') as f:
        f.write(b'this is not a shared object\n' * 64)
    prog = Program(binary, env={'LD_LIBRARY_PATH': stub})
    try:
        wait_until(lambda: 'Error loading DLL' in prog.output(), 30, '"Error loading DLL"')
        wait_until(lambda: 'libopenmpt.so.0' in prog.output(), 10, "the loader's message")
        prog.to_main_menu()
        prog.send('p')
        prog.send('t')
        prog.wait_screen('Tracks...', row=1)
        prog.send('End', 'Enter')
        wait_until(lambda: 'Tracks...' not in prog.row(1), 15, 'the tracks window to go')
        expect(not os.path.exists(prog.file('music.mod')), 'a module was written')
        prog.send('x')
        expect(prog.wait_exit(30) == 0, 'exit status %s' % prog.exit_status())
        expect_clean_output(prog)
        expect(not os.path.exists(prog.file('bassmod.so')), 'bassmod.so left behind')
    finally:
        prog.close()
        shutil.rmtree(stub, ignore_errors=True)


def test_silent_writes_nothing_and_plays_nothing(binary):
    binary = binary_of(binary)
    server = SoundServer()
    prog = None
    seen = set()
    try:
        rec = server.record()
        prog = Program(binary, args=['--silent'], env=server.env)

        def look():
            seen.update(n for n in ('bassmod.so', 'music.mod') if os.path.exists(prog.file(n)))

        wait_until(lambda: look() or 'e x i t' in '\n'.join(prog.screen()), 60,
                   'the main menu')
        prog.send('p')
        for _ in range(20):
            look()
            time.sleep(0.05)
        prog.send('t')
        prog.wait_screen('Tracks...', row=1)
        prog.send('Enter')  # the first track: plays nothing
        for _ in range(20):
            look()
            time.sleep(0.05)
        expect('Tracks...' in prog.row(1), 'the tracks menu closed on a track')
        prog.send('End', 'Enter')
        wait_until(lambda: 'Tracks...' not in prog.row(1), 15, 'the tracks window to go')
        prog.wait_screen('e x i t', timeout=30)
        look()
        expect(rec.recent_rms(5.0) < SILENCE_RMS, 'sound with --silent')
        prog.send('x')
        expect(prog.wait_exit(30) == 0, 'exit status %s' % prog.exit_status())
        expect_clean_output(prog)
        expect(not seen, 'written with --silent: %s' % sorted(seen))
    finally:
        if prog:
            prog.close()
        server.stop()


def dry_run():
    """The parts that need no program: a server, a recording, a tone, the measure."""
    server = SoundServer()
    try:
        rec = server.record()
        rec.wait_silence(timeout=5)
        module = os.path.join(CONTENT, 'music4.s3m')
        player = subprocess.Popen(['openmpt123', '--batch', '--quiet', '--no-meters', module],
                                  env=server.full_env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        try:
            rec.wait_sound(timeout=10)
            print('recorded RMS while playing: %.4f' % rec.recent_rms(2.0))
        finally:
            player.kill()
            player.wait()
        rec.wait_silence(timeout=5)
    finally:
        server.stop()


TESTS = [
    test_music_plays_toggles_and_switches,
    test_termination_signal_ends_the_music,
    test_without_sound_server_init_fails_and_runs_on,
    test_library_that_cannot_load_reports_and_runs_on,
    test_silent_writes_nothing_and_plays_nothing,
]


def main(argv):
    if len(argv) > 1 and argv[1] == '--dry-run':
        tests = [('dry_run', lambda: dry_run())]
    else:
        binary = os.path.abspath(argv[1] if len(argv) > 1 else
                                 os.environ.get('VORA_BIN', os.path.join(ROOT, 'build', 'vora')))
        if not os.path.isfile(binary):
            print('no program at %s' % binary)
            print('0 passed, 1 failed')
            return 1
        tests = [(t.__name__, lambda t=t: t(binary)) for t in TESTS]
    passed = failed = 0
    for name, run in tests:
        try:
            run()
            passed += 1
            print('PASS %s' % name)
        except Exception:  # a failed check or a broken step: report it, go on
            failed += 1
            print('FAIL %s' % name)
            traceback.print_exc(file=sys.stdout)
    print('%d passed, %d failed' % (passed, failed))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
