"""The FastTracker 2 extended module (XM) writer.

XM keeps panning with the sample, and a note struck with an instrument number
resets the channel to it. So, as an XM musician does, each instrument's samples are
panned to the place of the channel that plays it most, and a pan is written only
where a note would otherwise sound elsewhere (an instrument on another channel, a
pan that moves), in the volume column where that is free, else as effect 8xx; and
once for every channel at the song's start. The song message goes into the names of empty instruments after
the real ones, where XM musicians put it."""

import struct

from .common import PROGRAM, fixed, message_lines
from .patterns import OFF

# XM expresses a sample's rate as a note and finetune relative to 8363 Hz: 24
# semitones and finetune 2 (in 1/128 semitone) come within a cent of the synthesis
# rate (C-4 at 261.6 Hz).
RELATIVE_NOTE = 24
FINETUNE = 2

FX = {'arp': 0x0, 'pup': 0x1, 'pdown': 0x2, 'porta': 0x3, 'vib': 0x4, 'tremolo': 0x7,
      'pan': 0x8, 'offset': 0x9, 'vslide': 0xA, 'jump': 0xB, 'break': 0xD, 'speed': 0xF,
      'gvol': 0x10, 'gslide': 0x11, 'panslide': 0x19}


def effect(fx):
    kind, a, b = fx
    if kind in ('arp', 'vib', 'vslide', 'gslide', 'tremolo', 'panslide'):
        return FX[kind], (a << 4) | b
    if kind == 'cut':
        return 0xE, 0xC0 | a
    if kind == 'delay':
        return 0xE, 0xD0 | a
    if kind == 'retrig':
        return 0xE, 0x90 | a
    return FX[kind], a


def _envelope(ins, at, env):
    """Writes up to 12 points at 'at' (volume 129 or panning 177); returns the count,
    sustain, loop start, loop end and type byte. Panning values -32..32 become 0..64."""
    if env is None:
        return 0, 0, 0, 0, 0
    pan = at == 177
    for k, (x, y) in enumerate(env.points[:12]):
        struct.pack_into('<HH', ins, at + 4 * k, x, y + 32 if pan else y)
    kind = 1 | (2 if env.sustain is not None else 0) | (4 if env.loop else 0)
    first, last = env.loop or (0, 0)
    return len(env.points[:12]), env.sustain or 0, first, last, kind


def home_pans(song):
    """Each instrument's place in the stereo field: the pan of the channel that strikes
    most of its notes (1-based instrument numbers; the centre for one never played)."""
    counts = {}
    for (_, ch), c in song.grid.items():
        if c.ins is not None:
            key = (c.ins, ch)
            counts[key] = counts.get(key, 0) + 1
    home = {}
    for ins in range(1, len(song.instruments) + 1):
        played = [(n, -ch) for (i, ch), n in counts.items() if i == ins]
        home[ins] = song.pans[-max(played)[1]] if played else 128
    return home


def _cells(song, pat, start, home):
    """start: the song's first pattern, whose first row sets every channel's pan."""
    data = bytearray()
    for r, row in enumerate(pat.cells):
        for ch, c in enumerate(row):
            note, vol, fx = c.note, c.vol, c.fx
            pan = c.pan
            if pan is None:
                if start and r == 0 and vol is None:
                    pan = song.pans[ch]
                elif c.ins is not None and home[c.ins] != song.pans[ch]:
                    pan = song.pans[ch]
            vcol = None if vol is None else 0x10 + vol
            if pan is not None:
                if vcol is None:
                    vcol = 0xC0 | (pan >> 4)
                elif fx is None:
                    fx = ('pan', pan, 0)
            mask = 0x80
            fields = []
            if note is not None:
                mask |= 1
                fields.append(97 if note is OFF else note + 1)
            if c.ins is not None:
                mask |= 2
                fields.append(c.ins)
            if vcol is not None:
                mask |= 4
                fields.append(vcol)
            if fx is not None:
                e, p = effect(fx)
                mask |= 8 | 16
                fields += [e, p]
            data.append(mask)
            data += bytes(fields)
    return data


def write(song):
    names = message_lines(song, 22)
    count = len(song.instruments) + len(names)
    out = bytearray()
    out += b'Extended Module: ' + fixed(song.title, 20) + b'\x1a' + fixed(PROGRAM, 20, b' ')
    out += struct.pack('<HIHHHHHHHH', 0x0104, 276, len(song.order), 0, song.channels,
                       len(song.patterns), count, 1, song.speed, song.tempo)
    out += bytes(song.order) + bytes(256 - len(song.order))
    assert len(out) == 336
    home = home_pans(song)
    for k, pat in enumerate(song.patterns):
        data = _cells(song, pat, k == song.order[0], home)
        out += struct.pack('<IBHH', 9, 0, pat.rows, len(data)) + data
    for number, ins_ in enumerate(song.instruments, 1):
        zones = ins_.zones
        ins = bytearray(263)
        struct.pack_into('<I', ins, 0, 263)
        ins[4:26] = fixed(ins_.name, 22)
        struct.pack_into('<HI', ins, 27, len(zones), 40)
        # keymap at 33: the sample each of the 96 notes plays (a split per zone)
        for n in range(96):
            ins[33 + n] = max(k for k, (first, _) in enumerate(zones) if first <= n or k == 0)
        vol = _envelope(ins, 129, ins_.volume_env)
        pan = _envelope(ins, 177, ins_.pan_env)
        ins[225], ins[226] = vol[0], pan[0]
        ins[227], ins[228], ins[229] = vol[1], vol[2], vol[3]
        ins[230], ins[231], ins[232] = pan[1], pan[2], pan[3]
        ins[233], ins[234] = vol[4], pan[4]
        ins[235:239] = bytes(ins_.vibrato)
        struct.pack_into('<H', ins, 239, ins_.fadeout)
        out += ins
        bodies = []
        for _, smp in zones:
            values = smp.ints()
            width = 2 if smp.bits == 16 else 1
            loop_start, loop_len = smp.loop or (0, 0)
            kind = (1 if smp.loop else 0) | (0x10 if smp.bits == 16 else 0)
            pan_ = home[number] if ins_.pan is None else ins_.pan
            out += struct.pack('<IIIBbBBbB', len(values) * width, loop_start * width,
                               loop_len * width, smp.volume, FINETUNE, kind, pan_,
                               RELATIVE_NOTE, 0) + fixed(smp.name, 22)
            prev, delta = 0, bytearray()
            for v in values:
                if width == 2:
                    delta += struct.pack('<H', (v - prev) & 0xFFFF)
                else:
                    delta.append((v - prev) & 0xFF)
                prev = v
            bodies.append(delta)
        for delta in bodies:
            out += delta
    for line in names:
        # An instrument without samples: its header is the size, name, type and count.
        out += struct.pack('<I', 29) + fixed(line, 22) + bytes(3)
    return bytes(out)
