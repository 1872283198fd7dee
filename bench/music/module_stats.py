#!/usr/bin/env python3
"""What a tracker musician reads in a module's pattern data, and how much its
loudness moves across the song.

    bench/music/module_stats.py [--references] [MODULE...]   (default: content/music*)

For each module (XM, IT, S3M or MOD), from the file's own pattern data:

  orders    entries of the order list that play a pattern
  patterns  distinct patterns those entries play (fewer than orders: patterns reused)
  notes     notes struck
  fx/note   effect commands (effect column and volume-column effects other than a
            plain volume) per note
  pan/note  set-panning commands (effect or volume column) per note
  vol/note  notes with a volume of their own (the volume column ridden)

and from a render with openmpt123 (bench/music/measure.py's settings):

  spread    loudness between the 10th and 90th percentile of the 400 ms windows
            that are not silent, in dB: how far the arrangement moves in level
  quiet     share of windows 20 dB or more under the song's median: the drops

--references measures the human-made modules that measure.py fetches from two
Debian game packages, beside ours (downloaded into a temporary folder, not kept).
"""

import argparse
import audioop  # noqa: deprecated, but in Python 3.11 and C-fast
import glob
import math
import os
import struct
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import measure  # noqa: E402


class Stats:
    def __init__(self):
        self.orders = 0
        self.patterns = set()
        self.notes = 0
        self.effects = 0
        self.pans = 0
        self.volumes = 0


def _u16(b, at):
    return struct.unpack_from('<H', b, at)[0]


def _u32(b, at):
    return struct.unpack_from('<I', b, at)[0]


def xm(data, st):
    header = _u32(data, 60)
    length, _, channels, count = struct.unpack_from('<HHHH', data, 64)
    order = list(data[80:80 + length])
    at = 60 + header
    patterns = []
    for _ in range(count):
        plen = _u32(data, at)
        size = _u16(data, at + 7)
        patterns.append((at + plen, size))
        at += plen + size
    for p in order:
        st.orders += 1
        st.patterns.add(p)
    for p in sorted(set(order)):
        if p >= len(patterns):
            continue
        at, size = patterns[p]
        end = at + size
        while at < end:
            b = data[at]
            at += 1
            if b & 0x80:
                fields = [None] * 5
                for k in range(5):
                    if b & (1 << k):
                        fields[k] = data[at]
                        at += 1
            else:
                fields = [b] + list(data[at:at + 4])
                at += 4
            note, _, vol, fx, param = fields
            _count(st, note is not None and 0 < note < 97, order.count(p),
                   vol_plain=vol is not None and 0x10 <= vol <= 0x50,
                   vol_effect=vol is not None and vol > 0x50,
                   vol_pan=vol is not None and 0xC0 <= vol <= 0xCF,
                   fx=fx is not None and (fx or param),
                   fx_pan=fx == 8 or (fx == 0xE and param is not None and param >> 4 == 8))


def s3m(data, st):
    orders, instruments, patterns = struct.unpack_from('<HHH', data, 0x20)
    order = [o for o in data[0x60:0x60 + orders] if o < 254]
    base = 0x60 + orders + 2 * instruments
    pointers = [16 * _u16(data, base + 2 * k) for k in range(patterns)]
    st.orders += len(order)
    st.patterns.update(order)
    for p in sorted(set(order)):
        if p >= len(pointers) or pointers[p] == 0:
            continue
        at = pointers[p] + 2
        end = pointers[p] + _u16(data, pointers[p])
        rows = 0
        while at < end and rows < 64:
            b = data[at]
            at += 1
            if b == 0:
                rows += 1
                continue
            note = vol = cmd = info = None
            if b & 32:
                note = data[at]
                at += 2
            if b & 64:
                vol = data[at]
                at += 1
            if b & 128:
                cmd, info = data[at], data[at + 1]
                at += 2
            _count(st, note is not None and note < 254, order.count(p),
                   vol_plain=vol is not None, vol_effect=False, vol_pan=False,
                   fx=cmd is not None and cmd != 0,
                   fx_pan=cmd == 24 or (cmd == 19 and info is not None and info >> 4 == 8))


def it(data, st):
    orders, instruments, samples, patterns = struct.unpack_from('<HHHH', data, 0x20)
    order = [o for o in data[0xC0:0xC0 + orders] if o < 254]
    base = 0xC0 + orders + 4 * instruments + 4 * samples
    pointers = [_u32(data, base + 4 * k) for k in range(patterns)]
    st.orders += len(order)
    st.patterns.update(order)
    for p in sorted(set(order)):
        if p >= len(pointers) or pointers[p] == 0:
            continue
        size = _u16(data, pointers[p])
        at = pointers[p] + 8
        end = at + size
        masks = [0] * 64
        last = [[None] * 4 for _ in range(64)]  # note, ins, volpan, command
        while at < end:
            b = data[at]
            at += 1
            if b == 0:
                continue
            ch = (b - 1) & 63
            if b & 128:
                masks[ch] = data[at]
                at += 1
            m = masks[ch]
            note = vol = cmd = info = None
            if m & 1:
                note = last[ch][0] = data[at]
                at += 1
            if m & 2:
                last[ch][1] = data[at]
                at += 1
            if m & 4:
                vol = last[ch][2] = data[at]
                at += 1
            if m & 8:
                cmd, info = data[at], data[at + 1]
                last[ch][3] = (cmd, info)
                at += 2
            if m & 16:
                note = last[ch][0]
            if m & 64:
                vol = last[ch][2]
            if m & 128 and last[ch][3]:
                cmd, info = last[ch][3]
            _count(st, note is not None and note < 120, order.count(p),
                   vol_plain=vol is not None and vol <= 64,
                   vol_effect=vol is not None and vol > 64,
                   vol_pan=vol is not None and 128 <= vol <= 192,
                   fx=cmd is not None and cmd != 0,
                   fx_pan=cmd == 24 or (cmd == 19 and info is not None and info >> 4 == 8))


def mod(data, st):
    length = data[950]
    order = list(data[952:952 + length])
    channels = {b'M.K.': 4, b'M!K!': 4, b'FLT4': 4, b'4CHN': 4, b'6CHN': 6,
                b'8CHN': 8}.get(bytes(data[1080:1084]), 4)
    st.orders += len(order)
    st.patterns.update(order)
    for p in sorted(set(order)):
        at = 1084 + p * 64 * channels * 4
        for k in range(64 * channels):
            a, b, c, d = data[at + 4 * k:at + 4 * k + 4]
            period = ((a & 15) << 8) | b
            fx = c & 15
            _count(st, period != 0, order.count(p), vol_plain=fx == 0xC, vol_effect=False,
                   vol_pan=False, fx=(fx or d) and fx != 0xC,
                   fx_pan=fx == 8 or (fx == 0xE and d >> 4 == 8))


def _count(st, note, times, vol_plain, vol_effect, vol_pan, fx, fx_pan):
    """One cell of a pattern that the order list plays times times."""
    if note:
        st.notes += times
        if vol_plain:
            st.volumes += times
    st.effects += times * ((1 if fx else 0) + (1 if vol_effect else 0))
    st.pans += times * ((1 if fx_pan else 0) + (1 if vol_pan else 0))


def pattern_stats(path):
    with open(path, 'rb') as f:
        data = f.read()
    st = Stats()
    if data.startswith(b'Extended Module: '):
        xm(data, st)
    elif data[:4] == b'IMPM':
        it(data, st)
    elif data[0x2C:0x30] == b'SCRM':
        s3m(data, st)
    else:
        mod(data, st)
    return st


def loudness(path, out_dir):
    """(p90 - p10 of the 400 ms windows' RMS in dB, share of quiet windows)."""
    pcm = measure.render(path, out_dir, 0)
    step = measure.RATE * 4 // 10 * 4  # 400 ms of 16-bit stereo
    levels = []
    for at in range(0, len(pcm) - step + 1, step):
        rms = audioop.rms(pcm[at:at + step], 2) / 32768.0
        if rms > measure.SILENCE:
            levels.append(20 * math.log10(rms))
    if not levels:
        return 0.0, 0.0
    levels.sort()
    pick = lambda q: levels[min(len(levels) - 1, int(q * len(levels)))]  # noqa: E731
    median = pick(0.5)
    windows = len(pcm) // step
    quiet = windows - len(levels) + sum(1 for v in levels if v <= median - 20)
    return pick(0.9) - pick(0.1), quiet / max(1, windows)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--references', action='store_true',
                    help='measure human-made modules from Debian packages beside them')
    ap.add_argument('modules', nargs='*')
    args = ap.parse_args()
    modules = args.modules or sorted(glob.glob(os.path.join(here, '..', '..', 'content',
                                                            'music*')))
    print('| module | orders | patterns | notes | fx/note | pan/note | vol/note | spread | quiet |')
    print('|---|---|---|---|---|---|---|---|---|')
    with tempfile.TemporaryDirectory() as out_dir:
        if args.references:
            modules = modules + measure.references(out_dir)
        for path in modules:
            st = pattern_stats(path)
            spread, quiet = loudness(path, out_dir)
            n = max(1, st.notes)
            print('| %s | %d | %d | %d | %.2f | %.2f | %.2f | %.1f dB | %.0f %% |'
                  % (os.path.basename(path), st.orders, len(st.patterns), st.notes,
                     st.effects / n, st.pans / n, st.volumes / n, spread, 100 * quiet),
                  flush=True)
    return 0


if __name__ == '__main__':
    sys.exit(main())
