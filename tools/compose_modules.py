#!/usr/bin/env python3
"""Composes the magazine's five tracker modules and writes them as XM, IT and S3M files.

Everything is made here: the samples are synthesised (waveforms with envelopes, noise
drums, metal hits), the pieces are written as patterns from phrases, chord progressions
and drum lines, and three small writers lay them out in the three file formats.
The output is deterministic: the same script writes the same bytes.

    compose_modules.py [OUTPUT_DIR]     (default: the content/ folder of the repository)
"""

import math
import os
import struct
import sys

# Every tonal sample holds a waveform whose cycle is exactly CYCLE samples long at the
# note C-4, so loops of whole cycles are seamless. Played at C-4 the sample runs at
# RATE, which puts C-4 at 261.6 Hz. Drums and noises use the same rate.
CYCLE = 128
RATE = 33488  # 261.6256 Hz * 128
# XM expresses the rate as a note and finetune relative to 8363 Hz: 24 semitones and
# finetune 2 (in 1/128 semitone) come within a cent of RATE.
XM_RELATIVE_NOTE = 24
XM_FINETUNE = 2

TWO_PI = 2.0 * math.pi


# ----------------------------------------------------------------------------------
# Deterministic noise and small signal helpers
# ----------------------------------------------------------------------------------

class Noise:
    """xorshift32: the same seed gives the same noise on every machine."""

    def __init__(self, seed):
        self.state = (seed * 2654435761 + 1) & 0xFFFFFFFF or 1

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x / 2147483648.0 - 1.0


def lowpass(data, amount):
    """One-pole low-pass; amount 0..1 is the share of the new sample taken each step."""
    out, y = [], 0.0
    for x in data:
        y += amount * (x - y)
        out.append(y)
    return out


def highpass(data, amount):
    low = lowpass(data, amount)
    return [x - l for x, l in zip(data, low)]


def normalise(data, peak=0.95):
    top = max(1e-9, max(abs(x) for x in data))
    return [x * peak / top for x in data]


def seconds(s):
    return int(s * RATE)


def saw(phase):
    return 2.0 * (phase - math.floor(phase + 0.5))


def square(phase, duty=0.5):
    return 1.0 if (phase - math.floor(phase)) < duty else -1.0


def triangle(phase):
    p = phase - math.floor(phase)
    return 4.0 * p - 1.0 if p < 0.5 else 3.0 - 4.0 * p


class Sample:
    def __init__(self, name, data, loop=None, volume=64, pan=128, bits=16, envelope=None,
                 fadeout=0, vibrato=(0, 0, 0, 0)):
        self.name = name
        self.data = data            # floats in -1..1
        self.loop = loop            # (start, length) in samples, or None
        self.volume = volume        # default volume 0..64
        self.pan = pan              # 0..255
        self.bits = bits            # 8 or 16
        self.envelope = envelope    # XM volume envelope: ([(tick, level)], sustain index)
        self.fadeout = fadeout      # XM fadeout after key-off
        self.vibrato = vibrato      # XM auto-vibrato: type, sweep, depth, rate

    def ints(self):
        if self.bits == 16:
            return [max(-32768, min(32767, int(round(x * 32767.0)))) for x in self.data]
        return [max(-128, min(127, int(round(x * 127.0)))) for x in self.data]


# ----------------------------------------------------------------------------------
# Instruments
# ----------------------------------------------------------------------------------

def looped_tone(name, wave, cycles_attack=8, loop_cycles=1, bright=1.0, swell=0, **kw):
    """A sustained tone: wave(phase) over whole cycles; the last loop_cycles loop. swell
    is the length of a fade-in, in samples, for formats without volume envelopes."""
    total = (cycles_attack + loop_cycles) * CYCLE
    data = [wave(i / CYCLE) for i in range(total)]
    if bright < 1.0:
        # Low-pass three times over a loop-aligned, steady signal: run it twice so the
        # filter has settled before the part that is kept.
        twice = data + data
        for _ in range(3):
            twice = lowpass(twice, bright)
        data = twice[total:]
    data = normalise(data, 0.9)
    for i in range(min(swell, cycles_attack * CYCLE)):
        data[i] *= math.sin(0.5 * math.pi * i / swell)
    return Sample(name, data, loop=(cycles_attack * CYCLE, loop_cycles * CYCLE), **kw)


def detuned_pad(name, wave, voices=(1.0, 129 / 128, 127 / 128), loop_cycles=128, bright=0.2,
                **kw):
    """Several waves a 128th of a cycle apart: every voice fits the loop in whole cycles,
    so the slow beating loops seamlessly."""
    total = loop_cycles * CYCLE
    data = [0.0] * total
    for v, ratio in enumerate(voices):
        for i in range(total):
            data[i] += wave(i * ratio / CYCLE + v * 0.31)
    twice = data + data
    for _ in range(2):
        twice = lowpass(twice, bright)
    data = normalise(twice[total:], 0.9)
    return Sample(name, data, loop=(0, total), **kw)


def pluck(name, partials, decay, length, noise_amount=0.0, seed=1, bright=1.0, **kw):
    """A decaying tone of harmonic or inharmonic partials [(ratio, level, decay factor)]."""
    n = seconds(length)
    rnd = Noise(seed)
    data = []
    for i in range(n):
        t = i / RATE
        env = math.exp(-t / decay)
        s = 0.0
        for ratio, level, dmul in partials:
            s += level * math.exp(-t / (decay * dmul)) * math.sin(TWO_PI * ratio * 261.6256 * t)
        if noise_amount:
            s += noise_amount * rnd.next() * math.exp(-t / 0.01)
        data.append(s * env)
    if bright < 1.0:
        data = lowpass(data, bright)
    # A short fade-in avoids a click on the first sample.
    for i in range(min(32, n)):
        data[i] *= i / 32.0
    return Sample(name, normalise(data, 0.9), **kw)


def kick(name, start=160.0, end=45.0, sweep=0.05, decay=0.3, length=0.45, drive=1.0,
         click=0.4, seed=2, **kw):
    n = seconds(length)
    rnd = Noise(seed)
    phase, data = 0.0, []
    for i in range(n):
        t = i / RATE
        f = end + (start - end) * math.exp(-t / sweep)
        phase += f / RATE
        s = math.sin(TWO_PI * phase) * math.exp(-t / decay)
        s += click * rnd.next() * math.exp(-t / 0.003)
        if drive != 1.0:
            s = math.tanh(s * drive)
        data.append(s)
    fade = seconds(0.02)
    for i in range(fade):
        data[n - fade + i] *= 1.0 - i / fade
    return Sample(name, normalise(data, 0.95), **kw)


def snare(name, tone=185.0, tone_decay=0.05, noise_decay=0.15, length=0.35, bright=0.5,
          seed=3, **kw):
    n = seconds(length)
    rnd = Noise(seed)
    raw = [rnd.next() for _ in range(n)]
    noise = highpass(lowpass(raw, bright), 0.05)
    data = []
    for i in range(n):
        t = i / RATE
        s = 0.7 * noise[i] * math.exp(-t / noise_decay)
        s += 0.6 * math.sin(TWO_PI * tone * t) * math.exp(-t / tone_decay)
        data.append(s)
    return Sample(name, normalise(data, 0.95), **kw)


def hat(name, decay=0.035, length=0.12, seed=4, metallic=True, **kw):
    n = seconds(length)
    rnd = Noise(seed)
    raw = [rnd.next() for _ in range(n)]
    if metallic:
        # Square waves at inharmonic ratios give the hat its metal.
        for i in range(n):
            t = i / RATE
            m = sum(square(t * f) for f in (2960.0, 4150.0, 5370.0, 6820.0)) * 0.12
            raw[i] = raw[i] * 0.7 + m
    data = highpass(raw, 0.35)
    data = [x * math.exp(-(i / RATE) / decay) for i, x in enumerate(data)]
    return Sample(name, normalise(data, 0.9), **kw)


def clap(name, length=0.3, seed=5, **kw):
    n = seconds(length)
    rnd = Noise(seed)
    raw = highpass(lowpass([rnd.next() for _ in range(n)], 0.45), 0.08)
    data = []
    for i in range(n):
        t = i / RATE
        env = 0.0
        for k in range(3):
            start = k * 0.011
            if t >= start:
                env = max(env, math.exp(-(t - start) / 0.006))
        if t >= 0.033:
            env = max(env, 0.8 * math.exp(-(t - 0.033) / 0.09))
        data.append(raw[i] * env)
    return Sample(name, normalise(data, 0.95), **kw)


def cymbal(name, decay=0.6, length=1.6, seed=6, **kw):
    n = seconds(length)
    rnd = Noise(seed)
    raw = []
    for i in range(n):
        t = i / RATE
        m = sum(square(t * f) for f in (3120.0, 4380.0, 5710.0, 7430.0, 9150.0)) * 0.1
        raw.append(rnd.next() * 0.8 + m)
    data = highpass(raw, 0.25)
    data = [x * math.exp(-(i / RATE) / decay) for i, x in enumerate(data)]
    return Sample(name, normalise(data, 0.85), **kw)


def chip_noise(name, period, decay, length, seed=7, **kw):
    """A 15-bit LFSR clocked every period samples, as on an old sound chip."""
    n = seconds(length)
    reg, data, value = (seed & 0x7FFF) or 1, [], 1.0
    for i in range(n):
        if i % period == 0:
            bit = (reg ^ (reg >> 1)) & 1
            reg = (reg >> 1) | (bit << 14)
            value = 1.0 if reg & 1 else -1.0
        data.append(value * math.exp(-(i / RATE) / decay))
    return Sample(name, normalise(data, 0.8), **kw)


def chip_kick(name, length=0.18, **kw):
    n = seconds(length)
    phase, data = 0.0, []
    for i in range(n):
        t = i / RATE
        f = 40.0 + 260.0 * math.exp(-t / 0.025)
        phase += f / RATE
        data.append(triangle(phase) * math.exp(-t / 0.08))
    return Sample(name, normalise(data, 0.95), **kw)


def metal(name, base=220.0, ratios=(1.0, 2.76, 5.40, 8.93, 13.34), decay=0.5, length=1.2,
          noise_amount=0.3, drive=1.5, seed=8, **kw):
    """An inharmonic strike (anvil, pipe, sheet metal)."""
    n = seconds(length)
    rnd = Noise(seed)
    data = []
    for i in range(n):
        t = i / RATE
        s = 0.0
        for k, r in enumerate(ratios):
            s += math.sin(TWO_PI * base * r * t + k) * math.exp(-t * (1.0 + k * 0.8) / decay) / (1 + k * 0.5)
        s += noise_amount * rnd.next() * math.exp(-t / 0.02)
        data.append(math.tanh(s * drive))
    for i in range(min(16, n)):
        data[i] *= i / 16.0
    return Sample(name, normalise(data, 0.9), **kw)


def texture(name, length_cycles=256, bright=0.08, seed=9, grit=0.5, **kw):
    """A loop of filtered noise with a slow pulse: the hum of a machine hall."""
    total = length_cycles * CYCLE
    rnd = Noise(seed)
    raw = [rnd.next() for _ in range(total)]
    twice = lowpass(lowpass(raw + raw, bright), bright)
    data = twice[total:]
    for i in range(total):
        pulse = 0.6 + 0.4 * math.sin(TWO_PI * 8 * i / total)  # eight throbs per loop
        data[i] = data[i] * pulse + grit * 0.05 * square(i * 2 / CYCLE)
    return Sample(name, normalise(data, 0.9), loop=(0, total), **kw)


def riser(name, length=1.0, seed=10, **kw):
    """Noise through a sweeping filter, for the build-ups."""
    n = seconds(length)
    rnd = Noise(seed)
    data, y = [], 0.0
    for i in range(n):
        frac = i / n
        y += (0.02 + 0.5 * frac * frac) * (rnd.next() - y)
        data.append(y * (0.2 + 0.8 * frac))
    for i in range(seconds(0.01)):
        data[n - 1 - i] *= i / seconds(0.01)
    return Sample(name, normalise(data, 0.9), **kw)


# ----------------------------------------------------------------------------------
# Notes, phrases, chords and patterns
# ----------------------------------------------------------------------------------

NOTE_INDEX = {'C': 0, 'D': 2, 'E': 4, 'F': 5, 'G': 7, 'A': 9, 'B': 11}
OFF = 'off'


def note(name):
    """'C-4' style names without the dash: 'C4' is 48 (middle C), 'F#3', 'Bb5'."""
    pc = NOTE_INDEX[name[0]]
    rest = name[1:]
    if rest[0] == '#':
        pc, rest = pc + 1, rest[1:]
    elif rest[0] == 'b':
        pc, rest = pc - 1, rest[1:]
    return 12 * int(rest) + pc


CHORD_SHAPES = {
    '': (0, 4, 7), 'm': (0, 3, 7), '7': (0, 4, 7, 10), 'm7': (0, 3, 7, 10),
    'M7': (0, 4, 7, 11), 'sus4': (0, 5, 7), '5': (0, 7, 12), 'dim': (0, 3, 6),
    'sus2': (0, 2, 7), 'add9': (0, 4, 7, 14),
}


def chord(name, octave=3):
    """'Dm' -> (root note in the octave, intervals)."""
    if len(name) > 1 and name[1] in '#b':
        root, shape = name[:2], name[2:]
    else:
        root, shape = name[:1], name[1:]
    return note(root + str(octave)), CHORD_SHAPES[shape]


class Cell:
    __slots__ = ('note', 'ins', 'vol', 'fx')

    def __init__(self):
        self.note = None   # 0..119 (C-0 = 0), OFF, or None
        self.ins = None    # 1-based sample number or None
        self.vol = None    # 0..64 or None
        self.fx = None     # (kind, a, b) or None

    def empty(self):
        return self.note is None and self.ins is None and self.vol is None and self.fx is None


class Pattern:
    def __init__(self, channels, rows=64):
        self.rows = rows
        self.channels = channels
        self.cells = [[Cell() for _ in range(channels)] for _ in range(rows)]

    def put(self, row, ch, n=None, ins=None, vol=None, fx=None):
        if not 0 <= row < self.rows:
            return
        c = self.cells[row][ch]
        if n is not None:
            c.note = n
            c.ins = ins
        if vol is not None:
            c.vol = max(0, min(64, int(vol)))
        if fx is not None:
            c.fx = fx

    def fx(self, row, ch, kind, a=0, b=0):
        self.put(row, ch, fx=(kind, a, b))


def parse_phrase(text):
    """'A4/6 D5/2 r/4 ~/4' -> [(row, note or OFF or None, length)]. 'r' rests (note
    off), '~' holds the previous note."""
    out, row = [], 0
    for tok in text.split():
        name, _, length = tok.partition('/')
        length = int(length) if length else 1
        if name == 'r':
            out.append((row, OFF, length))
        elif name == '~':
            out.append((row, None, length))
        else:
            out.append((row, note(name), length))
        row += length
    return out, row


def phrase(pat, ch, row, text, ins, vol=None, transpose=0, vib=None, vib_after=3,
           accent=None):
    """Writes a melody; long notes get vibrato after vib_after rows."""
    events, length = parse_phrase(text)
    for r, n, ln in events:
        if n is None:
            continue
        if n is OFF:
            pat.put(row + r, ch, OFF)
            continue
        v = vol
        if accent is not None and r % 8 == 0:
            v = min(64, (vol or 64) + accent)
        pat.put(row + r, ch, n + transpose, ins, v)
        if vib and ln > vib_after:
            for k in range(vib_after, ln):
                pat.fx(row + r + k, ch, 'vib', vib[0], vib[1])
    return length


def drum_line(pat, ch, row, text, kit, step=1):
    """One character per row: a kit letter, lower case for a softer hit, '.' nothing."""
    for i, chr_ in enumerate(text.replace(' ', '')):
        if chr_ == '.':
            continue
        ins, vol = kit[chr_.upper()]
        if chr_.islower():
            vol = vol * 5 // 8
        pat.put(row + i * step, ch, note('C4'), ins, vol)


def pad_chord(pat, chans, row, chord_, ins, vol, octave_shift=0, spread=None):
    root, shape = chord_
    tones = list(shape)
    if spread:
        tones = spread(tones)
    for k, ch in enumerate(chans):
        t = tones[k % len(tones)] + (12 if k >= len(tones) else 0)
        pat.put(row, ch, root + t + 12 * octave_shift, ins, vol)


def bass_line(pat, ch, row, text, chord_, ins, vol=None, octave=0):
    """Tokens of a bass bar, with /length as in phrases: '1', '3', '5', '7', '8' and '9'
    are the chord's root, third, fifth, minor seventh, octave and ninth; '2', '4' and
    '6' the scale steps between; '1-' and '5-' the root and fifth an octave down;
    'r' a rest, '~' holds."""
    root, shape = chord_
    third = shape[1]
    fifth = shape[2] if len(shape) > 2 else 7
    degree = {'1': 0, '3': third, '5': fifth, '8': 12, '7': 10,
              '9': 14, '1-': -12, '5-': fifth - 12, '4': 5, '2': 2, '6': 8 if third == 3 else 9}
    r = row
    for tok in text.split():
        name, _, length = tok.partition('/')
        length = int(length) if length else 1
        if name == 'r':
            pat.put(r, ch, OFF)
        elif name != '~':
            pat.put(r, ch, root + degree[name] + 12 * octave, ins, vol)
        r += length


def arpeggio_line(pat, ch, row, chord_, ins, vol, order, step=2, octave_shift=1, length=16):
    root, shape = chord_
    tones = list(shape) + [s + 12 for s in shape]
    for i, k in enumerate(order * (length // (len(order) * step) + 1)):
        r = i * step
        if r >= length:
            break
        pat.put(row + r, ch, root + tones[k % len(tones)] + 12 * octave_shift, ins, vol)


class Song:
    def __init__(self, title, fmt, channels, speed, tempo):
        self.title = title
        self.fmt = fmt
        self.channels = channels
        self.speed = speed
        self.tempo = tempo
        self.samples = []
        self.patterns = []
        self.order = []
        self.pans = [128] * channels  # 0..255 per channel
        self.global_volume = 64       # 0..64
        self.mix = 48                 # master / mix volume for S3M and IT

    def add(self, sample):
        self.samples.append(sample)
        return len(self.samples)

    def pattern(self):
        p = Pattern(self.channels)
        self.patterns.append(p)
        self.order.append(len(self.patterns) - 1)
        return p

    def seconds(self):
        return len(self.order) * 64 * self.speed * 2.5 / self.tempo


# ----------------------------------------------------------------------------------
# File writers
# ----------------------------------------------------------------------------------

def fixed(text, size, fill=b'\0'):
    raw = text.encode('ascii')[:size]
    return raw + fill * (size - len(raw))


XM_FX = {'arp': 0x0, 'pup': 0x1, 'pdown': 0x2, 'porta': 0x3, 'vib': 0x4, 'vslide': 0xA,
         'offset': 0x9, 'speed': 0xF, 'gvol': 0x10, 'gslide': 0x11, 'pan': 0x8}


def xm_effect(fx):
    kind, a, b = fx
    if kind in ('arp', 'vib', 'vslide', 'gslide'):
        return XM_FX[kind], (a << 4) | b
    if kind == 'cut':
        return 0xE, 0xC0 | a
    if kind == 'delay':
        return 0xE, 0xD0 | a
    if kind == 'retrig':
        return 0xE, 0x90 | a
    return XM_FX[kind], a


def write_xm(song):
    out = bytearray()
    out += b'Extended Module: ' + fixed(song.title, 20) + b'\x1a' + fixed('vora composer', 20, b' ')
    out += struct.pack('<HIHHHHHHHH', 0x0104, 276, len(song.order), 0, song.channels,
                       len(song.patterns), len(song.samples), 1, song.speed, song.tempo)
    out += bytes(song.order) + bytes(256 - len(song.order))
    assert len(out) == 336
    for pat in song.patterns:
        data = bytearray()
        for row in pat.cells:
            for c in row:
                fields = []
                mask = 0x80
                if c.note is not None:
                    mask |= 1
                    fields.append(97 if c.note is OFF else c.note + 1)
                if c.ins is not None:
                    mask |= 2
                    fields.append(c.ins)
                if c.vol is not None:
                    mask |= 4
                    fields.append(0x10 + c.vol)
                if c.fx is not None:
                    e, p = xm_effect(c.fx)
                    mask |= 8 | 16
                    fields += [e, p]
                data.append(mask)
                data += bytes(fields)
        out += struct.pack('<IBHH', 9, 0, pat.rows, len(data)) + data
    for smp in song.samples:
        ins = bytearray(263)
        struct.pack_into('<I', ins, 0, 263)
        ins[4:26] = fixed(smp.name, 22)
        struct.pack_into('<HI', ins, 27, 1, 40)
        # keymap at 33: all notes use the one sample (zeros)
        points, sustain = smp.envelope or ([(0, 64), (1, 64)], 0)
        for k, (x, y) in enumerate(points):
            struct.pack_into('<HH', ins, 129 + 4 * k, x, y)
        ins[225] = len(points)
        ins[226] = 0
        ins[227] = sustain
        ins[233] = (1 | 2) if smp.envelope else 0
        ins[235:239] = bytes(smp.vibrato)
        struct.pack_into('<H', ins, 239, smp.fadeout)
        out += ins
        values = smp.ints()
        width = 2 if smp.bits == 16 else 1
        loop_start, loop_len = smp.loop or (0, 0)
        kind = (1 if smp.loop else 0) | (0x10 if smp.bits == 16 else 0)
        head = struct.pack('<IIIBbBBbB', len(values) * width, loop_start * width,
                           loop_len * width, smp.volume, XM_FINETUNE, kind, smp.pan,
                           XM_RELATIVE_NOTE, 0) + fixed(smp.name, 22)
        out += head
        prev, delta = 0, bytearray()
        for v in values:
            if width == 2:
                delta += struct.pack('<H', (v - prev) & 0xFFFF)
            else:
                delta.append((v - prev) & 0xFF)
            prev = v
        out += delta
    return bytes(out)


S3M_FX = {'speed': 1, 'vslide': 4, 'pdown': 5, 'pup': 6, 'porta': 7, 'vib': 8, 'arp': 10,
          'offset': 15, 'retrig': 17, 'special': 19, 'tempo': 20, 'gvol': 22, 'gslide': 23,
          'pan': 24}


def s3m_effect(fx, it):
    kind, a, b = fx
    if kind in ('arp', 'vib', 'vslide', 'gslide'):
        return S3M_FX[kind], (a << 4) | b
    if kind == 'cut':
        return S3M_FX['special'], 0xC0 | a
    if kind == 'delay':
        return S3M_FX['special'], 0xD0 | a
    if kind == 'retrig':
        return S3M_FX['retrig'], a
    if kind == 'gvol' and it:
        return S3M_FX['gvol'], min(128, a * 2)
    return S3M_FX[kind], a


def pad16(buf):
    while len(buf) % 16:
        buf.append(0)


def write_s3m(song):
    ordnum = len(song.order) + 1
    if ordnum % 2:
        ordnum += 1
    orders = song.order + [255] * (ordnum - len(song.order))
    nins, npat = len(song.samples), len(song.patterns)
    head = bytearray(96)
    head[0:28] = fixed(song.title, 28)
    head[28] = 0x1A
    head[29] = 16
    struct.pack_into('<HHHHHH', head, 32, ordnum, nins, npat, 0, 0x1320, 2)
    head[44:48] = b'SCRM'
    head[48] = song.global_volume
    head[49] = song.speed
    head[50] = song.tempo
    head[51] = 0x80 | song.mix   # stereo
    head[52] = 0
    head[53] = 252               # a panning table follows the pointers
    # Channel types: 0 to 7 are the left channels L1 to L8, 8 to 15 the right ones;
    # where each really sits comes from the panning table.
    for ch in range(32):
        head[64 + ch] = ch if ch < song.channels else 255
    out = bytearray(head) + bytes(orders)
    ptr_at = len(out)
    out += bytes(2 * (nins + npat))
    for ch in range(32):
        out.append(0x20 | (song.pans[ch] >> 4) if ch < song.channels else 0)
    pad16(out)
    ins_ptrs, pat_ptrs, headers = [], [], []
    for smp in song.samples:
        ins_ptrs.append(len(out) >> 4)
        headers.append(len(out))
        out += bytes(80)
    for pat in song.patterns:
        pad16(out)
        pat_ptrs.append(len(out) >> 4)
        data = bytearray()
        for row in pat.cells:
            for ch, c in enumerate(row):
                if c.empty():
                    continue
                flag = ch
                body = bytearray()
                if c.note is not None or c.ins is not None:
                    flag |= 0x20
                    if c.note is None:
                        body.append(255)
                    elif c.note is OFF:
                        body.append(254)
                    else:
                        body.append(((c.note // 12) << 4) | (c.note % 12))
                    body.append(c.ins or 0)
                if c.vol is not None:
                    flag |= 0x40
                    body.append(c.vol)
                if c.fx is not None:
                    flag |= 0x80
                    body += bytes(s3m_effect(c.fx, False))
                data.append(flag)
                data += body
            data.append(0)
        out += struct.pack('<H', len(data) + 2) + data
    for smp, at in zip(song.samples, headers):
        pad16(out)
        seg = len(out) >> 4
        h = bytearray(80)
        h[0] = 1
        h[1:13] = fixed(smp.name.replace(' ', '')[:8] + '.smp', 12)
        h[13] = (seg >> 16) & 0xFF
        struct.pack_into('<H', h, 14, seg & 0xFFFF)
        values = smp.ints()
        loop_start, loop_len = smp.loop or (0, 0)
        struct.pack_into('<III', h, 16, len(values), loop_start, loop_start + loop_len)
        h[28] = smp.volume
        h[30] = 0
        h[31] = 1 if smp.loop else 0
        struct.pack_into('<I', h, 32, RATE)
        # 40: the address a Gravis card would hold the sample at; non-zero tells players
        # the file was made for GUS playback, which has none of the SoundBlaster quirks.
        struct.pack_into('<H', h, 40, 1 + len(headers))
        h[48:76] = fixed(smp.name, 28)
        h[76:80] = b'SCRS'
        out[at:at + 80] = h
        out += bytes((v + 128) & 0xFF for v in values)  # unsigned 8-bit
    for k, p in enumerate(ins_ptrs + pat_ptrs):
        struct.pack_into('<H', out, ptr_at + 2 * k, p)
    return bytes(out)


def write_it(song):
    nord = len(song.order) + 1
    orders = song.order + [255]
    nsmp, npat = len(song.samples), len(song.patterns)
    head = bytearray(192)
    head[0:4] = b'IMPM'
    head[4:30] = fixed(song.title, 26)
    struct.pack_into('<HHHHHHHHH', head, 30, 0x1004, nord, 0, nsmp, npat, 0x0214, 0x0214,
                     1 | 8, 0)
    head[48] = min(128, song.global_volume * 2)
    head[49] = song.mix
    head[50] = song.speed
    head[51] = song.tempo
    head[52] = 128
    for ch in range(64):
        head[64 + ch] = (song.pans[ch] * 64 // 255) if ch < song.channels else 32 + 128
        head[128 + ch] = 64
    out = bytearray(head) + bytes(orders)
    ptr_at = len(out)
    out += bytes(4 * (nsmp + npat))
    smp_at = []
    for smp in song.samples:
        smp_at.append(len(out))
        out += bytes(80)
    pat_at = []
    for pat in song.patterns:
        pat_at.append(len(out))
        data = bytearray()
        for row in pat.cells:
            for ch, c in enumerate(row):
                if c.empty():
                    continue
                mask, body = 0, bytearray()
                if c.note is not None:
                    mask |= 1
                    body.append(254 if c.note is OFF else c.note + 12)
                if c.ins is not None:
                    mask |= 2
                    body.append(c.ins)
                if c.vol is not None:
                    mask |= 4
                    body.append(c.vol)
                if c.fx is not None:
                    mask |= 8
                    body += bytes(s3m_effect(c.fx, True))
                data += bytes([(ch + 1) | 0x80, mask]) + body
            data.append(0)
        out += struct.pack('<HH4x', len(data), pat.rows) + data
    for smp, at in zip(song.samples, smp_at):
        values = smp.ints()
        width = 2 if smp.bits == 16 else 1
        loop_start, loop_len = smp.loop or (0, 0)
        flags = 1 | (2 if width == 2 else 0) | (0x10 if smp.loop else 0)
        h = bytearray(80)
        h[0:4] = b'IMPS'
        h[4:16] = fixed(smp.name.replace(' ', '')[:8] + '.wav', 12)
        h[17] = 64
        h[18] = flags
        h[19] = smp.volume
        h[20:46] = fixed(smp.name, 26)
        h[46] = 1  # signed samples
        h[47] = 32  # no default pan of its own (bit 7 clear): the channel's pan holds
        struct.pack_into('<IIIIIII', h, 48, len(values), loop_start, loop_start + loop_len,
                         RATE, 0, 0, len(out))
        out[at:at + 80] = h
        if width == 2:
            out += struct.pack('<%dh' % len(values), *values)
        else:
            out += struct.pack('<%db' % len(values), *values)
    for k, p in enumerate(smp_at + pat_at):
        struct.pack_into('<I', out, ptr_at + 4 * k, p)
    return bytes(out)


WRITERS = {'xm': write_xm, 's3m': write_s3m, 'it': write_it}

# Pieces are defined below; each returns a Song.


def voiced(chord_, low):
    """The chord's tones, each moved into the octave from low up: close voicing that
    moves little from one chord to the next."""
    root, shape = chord_
    out = []
    for s in shape:
        n = root + s
        while n < low:
            n += 12
        while n >= low + 12:
            n -= 12
        out.append(n)
    return sorted(out)


def pad_bar(pat, chans, row, chord_, ins, vol, low):
    for ch, n in zip(chans, voiced(chord_, low)):
        pat.put(row, ch, n, ins, vol)


def fade_out(pat, ch, first_row, step=3, amount=1, stepped=False):
    """A global volume slide down from first_row to the end of the pattern. S3M has no
    slide of the global volume, so there (stepped) the volume is set lower and lower."""
    if stepped:
        rows = list(range(first_row, pat.rows, step))
        for k, r in enumerate(rows):
            pat.fx(r, ch, 'gvol', 64 - 64 * (k + 1) // len(rows))
        return
    for r in range(first_row, pat.rows, step):
        pat.fx(r, ch, 'gslide', 0, amount)


# ----------------------------------------------------------------------------------
# music1: "blinded monarch" - a brooding lead in D minor, 100 BPM, XM
# ----------------------------------------------------------------------------------

def blinded_monarch():
    s = Song('blinded monarch', 'xm', 8, 6, 100)
    lead = s.add(looped_tone('monarch lead', lambda p: 0.55 * saw(p) + 0.45 * square(p, 0.3),
                             bright=0.3, volume=44,
                             envelope=([(0, 0), (3, 64), (24, 46), (200, 40)], 2), fadeout=1400))
    pad_smp = s.add(detuned_pad('cold pad', saw, bright=0.12, volume=40,
                            envelope=([(0, 0), (48, 60), (96, 52)], 2), fadeout=600))
    bass = s.add(looped_tone('low saw', lambda p: 0.7 * saw(p) + 0.3 * square(p), bright=0.2,
                             volume=56, envelope=([(0, 64), (12, 44), (40, 36)], 2),
                             fadeout=3000))
    bell = s.add(pluck('glass bell', [(1, 1.0, 1.0), (2, 0.35, 0.6), (3, 0.2, 0.4),
                                      (4.2, 0.18, 0.25)], decay=0.45, length=1.3, volume=34))
    kick_ = s.add(kick('kick', start=140, end=42, decay=0.32, volume=60))
    snare_ = s.add(snare('snare', tone=175, noise_decay=0.17, volume=44))
    hat_ = s.add(hat('closed hat', volume=26))
    crash = s.add(cymbal('crash', volume=30))
    kit = {'K': (kick_, 60), 'S': (snare_, 46), 'H': (hat_, 28), 'C': (crash, 34)}
    LEAD, BELL, BASS, P1, P2, P3, DR, HH = range(8)
    s.pans = [140, 90, 128, 70, 128, 186, 128, 160]

    verse = ['Dm', 'Bb', 'Gm', 'A']
    chorus = ['Dm', 'C', 'Bb', 'A']
    breaks = ['Gm', 'Bb', 'Dm', 'A']
    mel_a1 = ['A4/6 D5/2 F5/4 E5/2 D5/2', 'D5/6 C5/2 Bb4/4 A4/2 Bb4/2',
              'G4/6 Bb4/2 D5/4 C5/2 Bb4/2', 'A4/8 C#5/4 E5/4']
    mel_a2 = ['A4/6 D5/2 F5/4 G5/2 A5/2', 'Bb5/6 A5/2 G5/2 F5/2 D5/4',
              'G5/4 F5/2 E5/2 D5/4 Bb4/4', 'A4/12 r/4']
    mel_b1 = ['F5/4 E5/2 F5/2 A5/8', 'G5/4 E5/2 C5/2 E5/8', 'F5/4 D5/2 Bb4/2 D5/4 F5/4',
              'E5/8 C#5/4 A4/4']
    mel_b2 = ['D5/2 F5/2 A5/4 D6/4 C6/2 A5/2', 'G5/6 E5/2 C5/4 G5/4',
              'F5/6 D5/2 Bb4/4 F5/4', 'E5/4 C#5/4 E5/4 A5/4']
    mel_brk = ['D5/16', 'F5/8 D5/8', 'A4/16', 'C#5/8 E5/8']

    def bar_chords(names):
        return [chord(n, 2) for n in names]

    def section(chords, melody=None, drums=None, bass_text=None, bells=True, pad=True,
                lead_shift=0, lead_vol=None, fill=False, crash_first=False):
        p = s.pattern()
        for b, ch_ in enumerate(chords):
            row = 16 * b
            if pad:
                pad_bar(p, (P1, P2, P3), row, ch_, pad_smp, 40, note('A3'))
            if bells:
                arpeggio_line(p, BELL, row, ch_, bell, 30, [0, 1, 2, 3, 2, 1, 0, 2], step=2,
                              octave_shift=2)
            if bass_text:
                bass_line(p, BASS, row, bass_text[b % len(bass_text)], ch_, bass, 52)
            if melody:
                phrase(p, LEAD, row, melody[b], lead, lead_vol, transpose=lead_shift,
                       vib=(4, 3), vib_after=4)
            if drums:
                last = fill and b == 3
                k, sn, hh = drums
                drum_line(p, DR, row, 'K...S.S.SSSSSsSS' if last else k, kit)
                if not last and sn:
                    for i, chr_ in enumerate(sn):
                        if chr_ != '.':
                            drum_line(p, DR, row + i, chr_, kit)
                drum_line(p, HH, row, hh, kit)
        if crash_first:
            p.put(0, HH, note('C4'), crash, 34)
        return p

    half = ('K.........K.....', '........S.......', 'h.H.h.H.h.H.h.H.')
    verse_dr = ('K.....K...K.....', '....S.......S...', 'h.H.h.H.h.H.hhH.')
    chorus_dr = ('K.....K...K..K..', '....S.......S..s', 'HhHhHhHhHhHhHhHh')
    drums_only_kick = ('K.......K.......', '', '....h.......h...')
    walk = ['1/6 1/2 8/2 5/2 1/4', '1/6 1/2 5/4 8/4', '1/6 1/2 8/2 5/2 3/4', '1/4 5/4 8/4 5/4']
    drive = ['1/2 1/2 8/2 1/2 1/2 5/2 8/2 5/2']
    pedal = ['1/16']

    # 0-1: intro, pad and bells, the bass comes in
    p = section(bar_chords(verse), bells=True)
    p.fx(0, HH, 'gvol', 64)
    p.fx(0, DR, 'speed', 6)
    section(bar_chords(verse), bass_text=pedal, drums=drums_only_kick)
    # 2-5: verse
    section(bar_chords(verse), mel_a1, half, walk, crash_first=True)
    section(bar_chords(verse), mel_a2, half, walk)
    section(bar_chords(verse), mel_a1, verse_dr, walk)
    section(bar_chords(verse), mel_a2, verse_dr, walk, fill=True)
    # 6-9: chorus on the descending line
    section(bar_chords(chorus), mel_b1, chorus_dr, drive, crash_first=True)
    section(bar_chords(chorus), mel_b2, chorus_dr, drive)
    section(bar_chords(chorus), mel_b1, chorus_dr, drive)
    section(bar_chords(chorus), mel_b2, chorus_dr, drive, fill=True)
    # 10-11: break, the lead alone over the pad
    section(bar_chords(breaks), mel_brk, drums_only_kick, pedal, bells=False, lead_vol=40)
    section(bar_chords(breaks), mel_brk, half, pedal, lead_shift=12, lead_vol=36, fill=True)
    # 12-15: verse again, an octave higher at the end
    section(bar_chords(verse), mel_a1, verse_dr, walk, crash_first=True)
    section(bar_chords(verse), mel_a2, verse_dr, walk)
    section(bar_chords(verse), mel_a1, chorus_dr, drive, lead_shift=12, lead_vol=36)
    section(bar_chords(verse), mel_a2, chorus_dr, drive, fill=True)
    # 16-17: last chorus
    section(bar_chords(chorus), mel_b2, chorus_dr, drive, crash_first=True)
    section(bar_chords(chorus), mel_b1, chorus_dr, drive, fill=True)
    # 18: outro, 19: the last chord fades
    section(bar_chords(verse), mel_a1, half, walk, crash_first=True)
    p = section(bar_chords(['Dm', 'Dm', 'Dm', 'Dm']), None, None, pedal, bells=True)
    phrase(p, LEAD, 0, 'A4/4 D5/4 F5/8 D5/48', lead, 40, vib=(3, 3), vib_after=4)
    fade_out(p, HH, 8, step=3, amount=1)
    return s


# ----------------------------------------------------------------------------------
# music2: "chip party" - a bright chiptune in C major, 149 BPM, XM with 8-bit samples
# ----------------------------------------------------------------------------------

def chip_party():
    s = Song('chip party', 'xm', 8, 6, 149)
    chip_env = ([(0, 64), (6, 52), (30, 44)], 2)
    sq25 = s.add(looped_tone('pulse 25', lambda p: square(p, 0.25), cycles_attack=1, bits=8,
                             volume=34, envelope=chip_env, fadeout=4000))
    sq12 = s.add(looped_tone('pulse 12', lambda p: square(p, 0.125), cycles_attack=1, bits=8,
                             volume=30, envelope=chip_env, fadeout=4000))
    sq50 = s.add(looped_tone('square', lambda p: square(p, 0.5), cycles_attack=1, bits=8,
                             volume=24, envelope=([(0, 64), (4, 40), (16, 30)], 2),
                             fadeout=6000))
    tri = s.add(looped_tone('triangle', triangle, cycles_attack=1, bits=8, volume=60,
                            envelope=([(0, 64), (20, 56)], 1), fadeout=8000))
    kick_ = s.add(chip_kick('chip kick', volume=60, bits=8))
    snare_ = s.add(chip_noise('noise snare', period=2, decay=0.09, length=0.25, volume=44,
                              bits=8))
    hat_ = s.add(chip_noise('noise hat', period=1, decay=0.018, length=0.06, volume=24,
                            bits=8, seed=11))
    blip = s.add(pluck('blip', [(1, 1.0, 1.0), (3, 0.3, 0.5)], decay=0.08, length=0.25,
                       volume=30, bits=8))
    kit = {'K': (kick_, 60), 'S': (snare_, 44), 'H': (hat_, 26)}
    LEAD, ECHO, ARP, BASS, KD, SN, HH, BL = range(8)
    s.pans = [128, 200, 60, 128, 128, 150, 100, 180]

    prog_a = ['C', 'Am', 'F', 'G']
    prog_b = ['F', 'G', 'Em', 'Am']
    prog_c = ['Dm', 'G', 'C', 'C']
    mel1 = ['E5/2 G5/2 C6/2 G5/2 E5/2 G5/2 A5/4', 'A5/2 G5/2 E5/2 C5/2 D5/4 E5/4',
            'F5/2 A5/2 C6/2 A5/2 G5/2 F5/2 E5/4', 'D5/2 E5/2 G5/4 B5/2 A5/2 G5/4']
    mel1b = mel1[:3] + ['G5/8 r/4 G4/2 B4/2']
    mel2 = ['A5/4 A5/2 C6/2 A5/4 F5/4', 'B5/4 B5/2 D6/2 B5/4 G5/4',
            'G5/4 E5/2 G5/2 B5/4 G5/4', 'A5/6 G5/2 E5/4 C5/4']
    mel3 = ['F5/2 E5/2 D5/2 F5/2 A5/4 F5/4', 'G5/2 A5/2 B5/2 D6/2 B5/4 G5/4',
            'E5/2 G5/2 C6/4 B5/2 C6/2 E6/4', 'C6/8 r/8']
    run = 'C5/1 E5/1 G5/1 C6/1 G5/1 E5/1 G5/1 C6/1 E6/1 C6/1 G5/1 E5/1 G5/1 C6/1 E6/1 G6/1'
    bass_bounce = ['1/2 8/2 1/2 8/2 1/2 8/2 5/2 8/2']
    bass_walk = ['1/4 5/2 8/2 1/2 5/2 8/4']
    bass_half = ['1/8 5/8']
    beat = ('K...K...K...K...', '....S.......S...', 'HhhHHhhHHhhHHhhH')
    beat_b = ('K.K...K.K...K...', '....S.......S.sS', 'HhHhHhHhHhHhHhHh')
    half_beat = ('K.......K.......', '........S.......', 'H...H...H...H...')
    ARP_CODES = {(0, 4, 7): (4, 7), (0, 3, 7): (3, 7)}

    def section(names, melody=None, drums=None, bass_text=None, arp=True, echo=False,
                transpose=0, blips=False, fill=False, lead_ins=None):
        p = s.pattern()
        for b, name in enumerate(names):
            row = 16 * b
            root, shape = chord(name, 3)
            root += transpose
            if arp:
                # The chord as one note with the arpeggio effect, re-struck every beat.
                x, y = ARP_CODES[shape]
                for r in range(0, 16, 4):
                    p.put(row + r, ARP, root + 12, sq50, 22 if r else 26)
                    for k in range(4):
                        p.fx(row + r + k, ARP, 'arp', x, y)
            if bass_text:
                bass_line(p, BASS, row, bass_text[b % len(bass_text)], (root - 12, shape),
                          tri, 60)
            if melody:
                phrase(p, LEAD, row, melody[b], lead_ins or sq25, 40, transpose=transpose,
                       vib=(6, 2), vib_after=3)
                if echo:
                    # The chip echo: the same line three rows later, softer, on a thinner wave.
                    phrase(p, ECHO, row + 3, melody[b], sq12, 18, transpose=transpose)
            if blips:
                arpeggio_line(p, BL, row, (root, shape), blip, 26, [2, 0, 1, 2, 0, 1, 2, 1],
                              step=2, octave_shift=2)
            if drums:
                k, sn, hh = drums
                if fill and b == 3:
                    drum_line(p, KD, row, 'K.......K.K.K.K.', kit)
                    drum_line(p, SN, row, '....S.S.SSSSSSSS', kit)
                else:
                    drum_line(p, KD, row, k, kit)
                    drum_line(p, SN, row, sn, kit)
                drum_line(p, HH, row, hh, kit)
        return p

    # 0-1: intro
    p = section(prog_a, drums=('', '', 'H.H.H.H.H.H.H.H.'))
    p.fx(0, BL, 'gvol', 64)
    p.fx(0, SN, 'speed', 6)
    section(prog_a, drums=half_beat, bass_text=bass_half, fill=True)
    # 2-9: first theme, second theme
    for m in (mel1, mel1b, mel1, mel1b):
        section(prog_a, m, beat, bass_bounce, fill=(m is mel1b))
    for m in (mel2, mel3, mel2, mel3):
        section(prog_b if m is mel2 else prog_c, m, beat_b, bass_walk, blips=True,
                fill=(m is mel3))
    # 10-11: bridge
    section(prog_b, None, half_beat, bass_half, blips=True)
    section(prog_c, ['D5/16', 'B4/16', 'C5/16', 'E5/16'], half_beat, bass_half, blips=True,
            fill=True)
    # 12-19: the themes again with the echo
    for m in (mel1, mel1b, mel1, mel1b):
        section(prog_a, m, beat, bass_bounce, echo=True, fill=(m is mel1b))
    for m in (mel2, mel3, mel2, mel3):
        section(prog_b if m is mel2 else prog_c, m, beat_b, bass_walk, echo=True, blips=True,
                fill=(m is mel3))
    # 20-23: solo, fast runs on the thin pulse
    for k in range(4):
        solo = [run, 'A5/1 C6/1 E6/1 A6/1 E6/1 C6/1 A5/1 E5/1 A5/2 C6/2 E6/4',
                'F5/1 A5/1 C6/1 F6/1 C6/1 A5/1 F5/1 A5/1 C6/2 F6/2 A6/4',
                'G5/1 B5/1 D6/1 G6/1 D6/1 B5/1 G5/1 B5/1 D6/2 B5/2 G5/4']
        section(prog_a, solo, beat_b, bass_bounce, lead_ins=sq12, fill=(k == 3))
    # 24-25: drum break, the bass alone with the drums
    section(prog_a, None, beat_b, bass_bounce, arp=False)
    section(prog_a, None, beat_b, bass_bounce, arp=False, blips=True, fill=True)
    # 26-33: the themes a whole tone up
    for m in (mel1, mel1b, mel1, mel1b):
        section(prog_a, m, beat, bass_bounce, echo=True, transpose=2, fill=(m is mel1b))
    for m in (mel2, mel3, mel2, mel3):
        section(prog_b if m is mel2 else prog_c, m, beat_b, bass_walk, echo=True, blips=True,
                transpose=2, fill=(m is mel3))
    # 34-37: finale, back home
    for m in (mel2, mel1, mel2, mel3):
        names = prog_b if m is mel2 else prog_a if m is mel1 else prog_c
        section(names, m, beat_b, bass_bounce, echo=True, blips=True, fill=(m is mel3))
    # 38: outro, 39: the last chord rings out
    section(prog_a, mel1b, half_beat, bass_half, echo=True)
    p = section(['C', 'C', 'C', 'C'], ['C6/16', 'r/16', '~/16', '~/16'], None, ['1/16'],
                blips=True)
    drum_line(p, KD, 0, 'K', kit)
    fade_out(p, HH, 4, step=3, amount=1)
    return s


# ----------------------------------------------------------------------------------
# music3: "sparta external remix" - a driving remix in E minor with breaks, 140 BPM, IT
# ----------------------------------------------------------------------------------

def sparta_remix():
    s = Song('sparta external remix', 'it', 10, 6, 140)
    s.mix = 40
    kick_ = s.add(kick('punch kick', start=180, end=48, sweep=0.035, decay=0.22, drive=1.8,
                       volume=64))
    clap_ = s.add(clap('clap', volume=48))
    hat_ = s.add(hat('hat', decay=0.03, volume=30))
    ohat = s.add(hat('open hat', decay=0.16, length=0.4, seed=14, volume=26))
    crash = s.add(cymbal('crash', seed=15, volume=34))
    rise = s.add(riser('riser', length=2.2, volume=40))
    bass = s.add(looped_tone('drive bass', lambda p: 0.8 * saw(p) + 0.2 * square(p),
                             bright=0.22, volume=52))
    stab = s.add(detuned_pad('stab', saw, loop_cycles=64, voices=(1.0, 129 / 128, 127 / 128,
                                                                   65 / 64), bright=0.35,
                             volume=36))
    lead = s.add(looped_tone('hard lead', lambda p: 0.5 * square(p, 0.4) + 0.5 * saw(p),
                             bright=0.45, volume=40))
    pad = s.add(detuned_pad('dark pad', triangle, bright=0.15, volume=38))
    tom = s.add(kick('tom', start=240, end=120, sweep=0.06, decay=0.18, click=0.2, volume=48))
    KD, CL, HH, BASS, S1, S2, S3, LEAD, FX, CR = range(10)
    s.pans = [128, 118, 170, 128, 70, 128, 186, 140, 110, 150]
    kit = {'K': (kick_, 64), 'C': (clap_, 48), 'H': (hat_, 30), 'O': (ohat, 28),
           'T': (tom, 46)}

    main = ['Em', 'Em', 'C', 'D']
    lift = ['C', 'D', 'Bm', 'Em']
    riff = ['E5/2 E5/1 E5/1 G5/2 E5/2 F5/2 E5/2 D5/2 B4/2',
            'E5/2 E5/1 E5/1 G5/2 A5/2 B5/4 A5/2 G5/2',
            'C6/3 B5/3 A5/2 G5/3 F#5/3 E5/2', 'D5/3 E5/3 F#5/2 G5/4 F#5/4']
    riff_end = riff[:3] + ['D5/2 E5/2 F#5/2 A5/2 B5/8']
    soar = ['G5/6 E5/2 G5/4 A5/4', 'F#5/6 D5/2 F#5/4 A5/4', 'B5/8 A5/4 F#5/4',
            'G5/6 F#5/2 E5/8']
    four = ('K...K...K...K...', '....C.......C...', '..H...H...H...H.')
    four_busy = ('K...K...K...K...', '....C.......C..c', 'hhOhhhOhhhOhhhOh')
    breakbeat = ('K.....K..K......', '....C.......C.c.', 'HhHhHhHhHhHhHhHh')
    pump = ['1 1 8 1 1 1 8 1 1 1 8 1 1 5 8 5']
    pump_soft = ['1/2 8/2 1/2 8/2 1/2 8/2 1/2 8/2']

    def section(names, melody=None, drums=None, bass_text=None, stabs=False, pads=False,
                lead_shift=0, crash_first=False, fill=False, bass_vol=52):
        p = s.pattern()
        for b, name in enumerate(names):
            row = 16 * b
            ch_ = chord(name, 2)
            if bass_text:
                bass_line(p, BASS, row, bass_text[0], ch_, bass, bass_vol)
            if stabs:
                for r in (0, 6, 10):
                    pad_bar(p, (S1, S2, S3), row + r, ch_, stab, 34, note('G4'))
                    for c in (S1, S2, S3):
                        p.fx(row + r + 1, c, 'cut', 3)
            if pads:
                pad_bar(p, (S1, S2, S3), row, ch_, pad, 40, note('E4'))
            if melody:
                phrase(p, LEAD, row, melody[b], lead, 40, transpose=lead_shift, vib=(5, 3),
                       vib_after=3)
            if drums:
                k, c, h = drums
                if fill and b == 3:
                    drum_line(p, KD, row, 'K...K...K.K.KKKK', kit)
                    drum_line(p, CL, row, '....T...T.T.TTTT', kit)
                else:
                    drum_line(p, KD, row, k, kit)
                    drum_line(p, CL, row, c, kit)
                drum_line(p, HH, row, h, kit)
        if crash_first:
            p.put(0, CR, note('C4'), crash, 36)
        return p

    # 0-1: intro
    p = section(main, drums=('K...K...K...K...', '', '..H...H...H...H.'), bass_text=pump,
                bass_vol=34)
    p.fx(0, FX, 'gvol', 64)
    p.fx(0, CR, 'speed', 6)
    section(main, drums=four, bass_text=pump, stabs=True, bass_vol=44, fill=True)
    # 2-4: the riff
    section(main, riff, four, pump, crash_first=True)
    section(main, riff_end, four, pump, stabs=True)
    section(main, riff, four_busy, pump, stabs=True, lead_shift=12, fill=True)
    # 5: break, no drums
    section(lift, soar, None, pump_soft, pads=True, crash_first=True)
    # 6: build - claps doubling up, a riser on top
    p = section(lift, soar, None, pump_soft, pads=True)
    for r in range(0, 32, 4):
        p.put(r, CL, note('C4'), clap_, 30 + r // 2)
    for r in range(32, 48, 2):
        p.put(r, CL, note('C4'), clap_, 40 + (r - 32) // 2)
    for r in range(48, 64):
        p.put(r, CL, note('C4'), clap_, 48)
    p.put(42, FX, note('C4'), rise, 44)
    for r in range(43, 64):
        p.fx(r, FX, 'pup', 3)
    # 7-10: soaring theme, then the riff again
    section(lift, soar, four_busy, pump, stabs=True, crash_first=True)
    section(lift, soar, four_busy, pump, stabs=True, lead_shift=12)
    section(main, riff, four_busy, pump, crash_first=True)
    section(main, riff_end, four_busy, pump, stabs=True, fill=True)
    # 11-12: breakbeat
    section(main, None, breakbeat, pump_soft, stabs=True, crash_first=True)
    section(lift, soar, breakbeat, pump_soft, stabs=True, fill=True)
    # 13-14: last riff and outro
    section(main, riff, four_busy, pump, stabs=True, lead_shift=12, crash_first=True)
    section(main, None, four, pump, stabs=True, fill=True)
    # 15: the end
    p = section(['Em', 'Em', 'Em', 'Em'], ['E5/16', '~/16', '~/16', '~/16'],
                ('K...............', '', '..H...H...H...H.'), ['1/16'], pads=True,
                crash_first=True)
    fade_out(p, FX, 4, step=3, amount=2)
    return s


# ----------------------------------------------------------------------------------
# music4: "aryx" - a short melodic piece in G major, 96 BPM, S3M
# ----------------------------------------------------------------------------------

def aryx():
    s = Song('aryx', 's3m', 10, 6, 96)
    s.mix = 48
    flute = s.add(looped_tone('soft flute', lambda p: math.sin(TWO_PI * p)
                              + 0.18 * math.sin(2 * TWO_PI * p) + 0.08 * math.sin(3 * TWO_PI * p),
                              cycles_attack=40, swell=40 * CYCLE, bits=8, volume=46))
    epiano = s.add(pluck('electric piano', [(1, 1.0, 1.0), (2, 0.45, 0.5), (3, 0.15, 0.3),
                                            (7, 0.06, 0.1)], decay=0.55, length=1.4,
                         noise_amount=0.05, bits=8, volume=40))
    bass = s.add(pluck('round bass', [(1, 1.0, 1.0), (2, 0.25, 0.5), (3, 0.08, 0.3)],
                       decay=0.6, length=1.0, bits=8, volume=58))
    bell = s.add(pluck('chime', [(1, 1.0, 1.0), (2.76, 0.3, 0.5), (5.4, 0.15, 0.3)],
                       decay=0.8, length=1.6, bits=8, volume=30))
    kick_ = s.add(kick('soft kick', start=110, end=48, decay=0.22, click=0.15, bits=8,
                       volume=50))
    rim = s.add(snare('brush', tone=330, tone_decay=0.02, noise_decay=0.08, length=0.25,
                      bright=0.3, bits=8, volume=30))
    shaker = s.add(hat('shaker', decay=0.03, length=0.1, metallic=False, seed=21, bits=8,
                       volume=20))
    LEAD, BELL, ARP, C1, C2, C3, BASS, KD, SN, SH = range(10)
    s.pans = [128, 176, 80, 96, 128, 160, 128, 128, 150, 100]
    kit = {'K': (kick_, 50), 'S': (rim, 32), 'H': (shaker, 22)}

    prog_a = ['GM7', 'Em7', 'CM7', 'D']
    prog_b = ['Am7', 'D', 'Bm7', 'Em7']
    prog_c = ['CM7', 'Bm7', 'Am7', 'D']
    mel_a1 = ['B4/4 D5/4 F#5/6 E5/2', 'D5/6 B4/2 G4/4 A4/4', 'B4/4 C5/2 E5/2 G5/6 F#5/2',
              'E5/6 D5/2 A4/8']
    mel_a2 = mel_a1[:3] + ['F#5/4 E5/4 D5/8']
    mel_b = ['C5/4 E5/4 A5/6 G5/2', 'F#5/6 E5/2 D5/4 A4/4', 'B4/4 D5/4 F#5/4 A5/4',
             'G5/8 F#5/4 E5/4']
    bells_c = ['E6/4 G6/4 B6/8', 'D6/4 F#6/4 A6/8', 'C6/4 E6/4 G6/8', 'F#6/8 A6/8']
    counter = ['G5/8 F#5/8', 'E5/8 D5/8', 'E5/8 G5/8', 'F#5/16']
    groove = ('K.......K.K.....', '....S.......S...', 'hhHhhhHhhhHhhhHh')
    light = ('K...............', '........S.......', '..h...h...h...h.')
    walk = ['1/6 5/2 8/4 5/4', '1/8 5/4 3/4', '1/6 5/2 8/6 7/2', '1/4 5/4 8/4 5/4']

    def section(names, melody=None, drums=None, bass_on=True, bell_line=None, lead_shift=0,
                chords=True):
        p = s.pattern()
        for b, name in enumerate(names):
            row = 16 * b
            ch_ = chord(name, 2)
            arpeggio_line(p, ARP, row, ch_, epiano, 30, [0, 1, 2, 3, 4, 3, 2, 1], step=2,
                          octave_shift=2)
            if chords:
                pad_bar(p, (C1, C2, C3), row, (ch_[0], ch_[1][1:] + (0,)), epiano, 26,
                        note('E4'))
                pad_bar(p, (C1, C2, C3), row + 10, (ch_[0], ch_[1][1:] + (0,)), epiano, 18,
                        note('E4'))
            if bass_on:
                bass_line(p, BASS, row, walk[b], ch_, bass, 56)
            if melody:
                phrase(p, LEAD, row, melody[b], flute, 44, transpose=lead_shift, vib=(4, 2),
                       vib_after=3)
            if bell_line:
                phrase(p, BELL, row, bell_line[b], bell, 28)
            if drums:
                for ch, line in zip((KD, SN, SH), drums):
                    drum_line(p, ch, row, line, kit)
        return p

    # 0-1: the piano alone, then the bass and the shaker
    p = section(prog_a, bass_on=False)
    p.fx(0, KD, 'gvol', 64)
    p.fx(0, SN, 'speed', 6)
    section(prog_a, drums=('', '', '..h...h...h...h.'))
    # 2-5: the first theme, then the second with the groove
    section(prog_a, mel_a1, light)
    section(prog_a, mel_a2, light)
    section(prog_b, mel_b, groove)
    section(prog_b, mel_b, groove, bell_line=counter, lead_shift=0)
    # 6: interlude on the chimes
    section(prog_c, None, light, bell_line=bells_c)
    # 7-10: the themes again, fuller
    section(prog_a, mel_a1, groove, bell_line=counter)
    section(prog_a, mel_a2, groove)
    section(prog_b, mel_b, groove, bell_line=counter)
    section(prog_b, mel_b, groove, lead_shift=12)
    # 11: interlude, the flute high
    section(prog_c, ['G5/8 E5/8', 'F#5/8 D5/8', 'E5/8 C5/8', 'D5/16'], light,
            bell_line=bells_c, lead_shift=12)
    # 12: last theme, 13: the chord rings out
    section(prog_a, mel_a2, groove)
    p = section(['GM7', 'GM7', 'GM7', 'GM7'], ['G5/16', '~/16', 'r/16', '~/16'], None,
                bell_line=['G6/16', 'D6/16', 'B5/16', 'r/16'])
    fade_out(p, KD, 16, step=3, stepped=True)
    return s


# ----------------------------------------------------------------------------------
# music5: "mechanism eight" - a long industrial piece in C minor that builds, breaks
# down and builds again, 120 BPM, S3M
# ----------------------------------------------------------------------------------

def mechanism_eight():
    s = Song('mechanism eight', 's3m', 12, 6, 120)
    s.mix = 40
    drone = s.add(looped_tone('drone', lambda p: 0.6 * saw(p) + 0.4 * square(p, 0.5),
                              cycles_attack=16, bright=0.12, swell=16 * CYCLE, bits=8,
                              volume=40))
    hall = s.add(texture('machine hall', bits=8, volume=36))
    clank = s.add(metal('clank', base=310, decay=0.22, length=0.6, noise_amount=0.5, bits=8,
                        volume=40))
    anvil = s.add(metal('anvil', base=261.6256, ratios=(1.0, 2.4, 3.9, 6.3), decay=0.7,
                        length=1.4, noise_amount=0.1, drive=1.2, seed=31, bits=8, volume=36))
    kick_ = s.add(kick('iron kick', start=200, end=40, sweep=0.04, decay=0.25, drive=3.0,
                       bits=8, volume=60))
    snare_ = s.add(snare('plate snare', tone=160, noise_decay=0.2, bright=0.7, seed=33,
                         bits=8, volume=46))
    tick = s.add(hat('tick', decay=0.015, length=0.05, seed=34, bits=8, volume=24))
    bass = s.add(looped_tone('grind bass', lambda p: 0.5 * square(p, 0.3) + 0.5 * saw(p),
                             bright=0.25, bits=8, volume=50))
    lead = s.add(looped_tone('siren lead', lambda p: 0.6 * square(p, 0.5) + 0.4 * saw(2 * p),
                             bright=0.5, swell=4 * CYCLE, bits=8, volume=50))
    stab = s.add(detuned_pad('steam stab', lambda p: square(p, 0.5), loop_cycles=64,
                             bright=0.25, bits=8, volume=30))
    rise = s.add(riser('pressure', length=2.0, seed=36, bits=8, volume=36))
    DRONE, HALL, CLANK, ANVIL, KD, SN, TK, BASS, LEAD, S1, S2, FX = range(12)
    s.pans = [128, 150, 90, 170, 128, 120, 190, 128, 140, 70, 186, 110]
    kit = {'K': (kick_, 60), 'S': (snare_, 46), 'H': (tick, 24), 'X': (clank, 40)}

    prog_c = ['Cm', 'Cm', 'Ab', 'G']
    prog_d = ['Cm', 'Ab', 'Fm', 'G']
    ostinato = ['1 1 3 1 5 1 4 3 1 1 3 1 7 5 4 3', '1 8 1 3 1 5 8 5 1 8 1 3 4 3 1 5-']
    mel1 = ['C5/6 Eb5/2 G5/4 F5/4', 'Eb5/6 C5/2 Ab4/8', 'F5/4 Ab5/4 G5/4 F5/4',
            'D5/8 B4/4 G4/4']
    mel2 = ['G5/2 G5/2 r/2 G5/2 Bb5/4 G5/4', 'Ab5/8 G5/4 Eb5/4', 'F5/2 F5/2 r/2 F5/2 Ab5/4 C6/4',
            'B5/8 D6/4 B5/4']
    anvil_line = ['C6/8 G5/8', 'Ab5/8 Eb5/8', 'F5/8 C5/8', 'D5/8 B4/8']
    clank_lines = ['X...............', 'X.......X.......', 'X...X.....X.....',
                   '..X...X.X.....X.']

    def section(names, key=0, clanks=None, kick_line=None, snare_line=None, ticks=None,
                bass_text=None, melody=None, stabs=False, anvils=False, drone_on=True,
                hall_on=True, hall_offset=0, fill=False):
        p = s.pattern()
        if hall_on:
            p.put(0, HALL, note('C4') + key, hall, 34)
            if hall_offset:
                p.fx(0, HALL, 'offset', hall_offset)
        for b, name in enumerate(names):
            row = 16 * b
            root, shape = chord(name, 2)
            root += key
            if drone_on and (b == 0 or names[b] != names[b - 1]):
                p.put(row, DRONE, root, drone, 32)
            if clanks:
                drum_line(p, CLANK, row, clanks, kit)
            last = fill and b == 3
            if kick_line:
                drum_line(p, KD, row, 'K.K.K.K.KKKKKKKK' if last else kick_line, kit)
            if snare_line:
                drum_line(p, SN, row, '....S...S.S.SSSS' if last else snare_line, kit)
            if ticks:
                drum_line(p, TK, row, ticks, kit)
            if bass_text:
                bass_line(p, BASS, row, bass_text, (root, shape), bass, 46)
            if melody:
                phrase(p, LEAD, row, melody[b], lead, 50, transpose=key, vib=(6, 3),
                       vib_after=3)
            if stabs:
                for r in (0, 3, 10):
                    pad_bar(p, (S1, S2), row + r, (root, shape[1:]), stab, 28, note('G4'))
                    for c in (S1, S2):
                        p.fx(row + r + 1, c, 'cut', 2)
            if anvils:
                phrase(p, ANVIL, row, anvil_line[b], anvil, 34, transpose=key)
        return p

    floor = 'K...K...K...K...'
    broken = 'K..KK...K..KK.K.'
    back = '....S.......S...'
    eighths = 'H.H.H.H.H.H.H.H.'
    sixteenths = 'HhHhHhHhHhHhHhHh'

    # 0-3: the hall wakes: drone, machine hum, more and more clanks
    for k in range(4):
        p = section(prog_c, clanks=clank_lines[k], hall_offset=k * 16)
        if k == 0:
            p.fx(0, FX, 'gvol', 64)
            p.fx(0, SN, 'speed', 6)
    # 4-7: the kick and the ticks
    for k in range(4):
        section(prog_c, clanks=clank_lines[3], kick_line=floor, ticks=eighths if k >= 2 else
                '..H...H...H...H.', fill=(k == 3))
    # 8-15: the bass ostinato, the snare from 12 on
    for k in range(8):
        section(prog_c, clanks=clank_lines[3], kick_line=floor, ticks=eighths,
                snare_line=back if k >= 4 else None, bass_text=ostinato[k // 4],
                fill=(k in (3, 7)))
    # 16-23: the progression turns, steam stabs and a first lead
    for k in range(8):
        section(prog_d, clanks=clank_lines[3], kick_line=floor, ticks=sixteenths,
                snare_line=back, bass_text=ostinato[k % 2], stabs=True,
                melody=mel1 if k >= 4 else None, fill=(k == 7))
    # 24-27: breakdown, the anvil sings over the drone; pressure builds
    for k in range(4):
        p = section(prog_d, clanks=clank_lines[0] if k < 2 else clank_lines[1],
                    anvils=True, bass_text=None if k < 2 else '1/16',
                    hall_offset=32 + k * 8)
        if k == 3:
            p.put(40, FX, note('C4'), rise, 40)
            for r in range(41, 64):
                p.fx(r, FX, 'pup', 2)
    # 28-35: everything, the broken kick and the lead
    for k in range(8):
        section(prog_d, clanks=clank_lines[3], kick_line=broken, ticks=sixteenths,
                snare_line=back, bass_text=ostinato[k % 2], stabs=True,
                melody=mel1 if k % 4 < 2 else mel2, anvils=(k >= 6), fill=(k in (3, 7)))
    # 36-43: up a fourth, F minor, harder
    for k in range(8):
        section(prog_d, key=5, clanks=clank_lines[3 - (k % 2)], kick_line=broken,
                ticks=sixteenths, snare_line=back, bass_text=ostinato[(k + 1) % 2],
                stabs=(k % 4 != 3), melody=mel2 if k < 4 else mel1, fill=(k == 7))
    # 44-47: the machine winds down, one layer after another
    section(prog_c, clanks=clank_lines[3], kick_line=floor, ticks=eighths, snare_line=back,
            bass_text=ostinato[0])
    section(prog_c, clanks=clank_lines[2], kick_line=floor, ticks=eighths,
            bass_text=ostinato[0])
    section(prog_c, clanks=clank_lines[1], kick_line=floor, anvils=True)
    p = section(['Cm', 'Cm', 'Cm', 'Cm'], clanks=clank_lines[0], anvils=False)
    phrase(p, ANVIL, 0, 'C6/16 G5/16 Eb5/16 C5/16', anvil, 34)
    fade_out(p, FX, 8, step=2, stepped=True)
    return s


PIECES = [
    ('music1', blinded_monarch),
    ('music2', chip_party),
    ('music3', sparta_remix),
    ('music4', aryx),
    ('music5', mechanism_eight),
]


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = argv[1] if len(argv) > 1 else os.path.join(here, '..', 'content')
    os.makedirs(out_dir, exist_ok=True)
    for name, compose in PIECES:
        song = compose()
        path = os.path.join(out_dir, '%s.%s' % (name, song.fmt))
        with open(path, 'wb') as f:
            f.write(WRITERS[song.fmt](song))
        length = int(round(song.seconds()))
        print('%s: %s, %d:%02d' % (path, song.title, length // 60, length % 60))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
