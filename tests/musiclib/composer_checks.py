#!/usr/bin/env python3
"""Checks what the module composer makes, before any player sees it: the sounds
(no DC, seamless loops, no harmonic above the band at the highest note each sample
plays, drums that start and end at rest), the lengths the tracks menu promises, and
what every file carries (panning, the credit and song message, the program's own
version id, IT's instrument mode with envelopes, new-note actions and filters)."""

import cmath
import os
import struct
import sys
import unittest

sys.dont_write_bytecode = True  # leave no caches in the source tree
ROOT = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..')
sys.path.insert(0, os.path.join(ROOT, 'tools'))

from modules import render  # noqa: E402
from modules.common import PROGRAM  # noqa: E402
from modules.pieces import COMPOSER, PIECES  # noqa: E402
from modules.synth import CYCLE, TOP_HZ, frequency  # noqa: E402

# The playing times of the tracks menu, in seconds.
LISTED = {'music1': 192, 'music2': 258, 'music3': 110, 'music4': 140, 'music5': 385}
SONGS = [(name, compose()) for name, compose in PIECES]
FILES = {name: render(song) for name, song in SONGS}


def spectrum(cycle):
    """Energy of harmonics 1..CYCLE/2-1 of one cycle."""
    n = len(cycle)
    return [abs(sum(x * cmath.exp(-2j * cmath.pi * k * i / n) for i, x in enumerate(cycle))) ** 2
            for k in range(1, n // 2)]


class Sounds(unittest.TestCase):
    def test_samples_have_no_dc_and_drums_rest_at_both_ends(self):
        for name, song in SONGS:
            for ins in song.instruments:
                for _, smp in ins.zones:
                    with self.subTest(piece=name, sample=smp.name):
                        part = smp.data[smp.loop[0]:sum(smp.loop)] if smp.loop else smp.data
                        self.assertLess(abs(sum(part) / len(part)), 0.006)
                        if not smp.loop:
                            self.assertLess(abs(smp.data[0]), 0.01)
                            self.assertLess(abs(smp.data[-1]), 0.01)

    def test_loops_join_without_a_step(self):
        for name, song in SONGS:
            for ins in song.instruments:
                for _, smp in ins.zones:
                    if not smp.loop:
                        continue
                    with self.subTest(piece=name, sample=smp.name):
                        start, length = smp.loop
                        d = smp.data
                        inner = max(abs(d[i + 1] - d[i]) for i in range(start, start + length - 1))
                        self.assertLessEqual(abs(d[start] - d[start + length - 1]), 1.2 * inner)

    def test_tones_hold_no_harmonic_above_the_band_at_their_highest_note(self):
        checked = 0
        for name, song in SONGS:
            for ins in song.instruments:
                zones = ins.zones
                for k, (first, smp) in enumerate(zones):
                    if smp.harmonics is None:
                        continue
                    top = ins.range[1] if k + 1 == len(zones) else zones[k + 1][0] - 1
                    with self.subTest(piece=name, sample=smp.name):
                        self.assertLessEqual(smp.harmonics * frequency(top), TOP_HZ)
                        # The sample itself: one cycle of its loop, nothing above that.
                        start = smp.loop[0]
                        energy = spectrum(smp.data[start:start + CYCLE])
                        above = sum(energy[smp.harmonics:])
                        self.assertLess(above, 1e-3 * sum(energy))
                        checked += 1
        self.assertGreater(checked, 10)

    def test_the_melody_arrives_early(self):
        for name, song in SONGS:
            with self.subTest(piece=name):
                first = min(row for (row, ch), c in song.grid.items()
                            if ch == song.lead and isinstance(c.note, int))
                self.assertLessEqual(first * song.speed * 2.5 / song.tempo, 30.0)

    def test_lengths_match_the_tracks_menu(self):
        for name, song in SONGS:
            with self.subTest(piece=name):
                self.assertLessEqual(abs(song.seconds() - LISTED[name]), 5.0)


class Files(unittest.TestCase):
    def test_every_file_credits_the_composer_and_carries_a_message(self):
        for name, song in SONGS:
            with self.subTest(piece=name):
                data = FILES[name]
                self.assertIn(COMPOSER.encode(), data)
                self.assertIn(b'vora', data)
                self.assertIn(b'qbit', data)
                self.assertGreater(len(song.message), 5)

    def test_headers_name_this_program(self):
        for name, song in SONGS:
            data = FILES[name]
            with self.subTest(piece=name):
                if song.fmt == 'xm':
                    self.assertEqual(data[38:58], PROGRAM.encode())
                else:
                    # S3M and IT keep the tracker's id in the word at 40: ours is 0xB.
                    self.assertEqual(struct.unpack_from('<H', data, 40)[0] >> 12, 0xB)

    def test_channels_spread_across_the_stereo_field(self):
        for name, song in SONGS:
            with self.subTest(piece=name):
                self.assertLess(min(song.pans), 80)
                self.assertGreater(max(song.pans), 176)
                data = FILES[name]
                if song.fmt == 's3m':
                    # The panning table follows the orders and the parapointers.
                    ordnum = struct.unpack_from('<H', data, 32)[0]
                    nins, npat = struct.unpack_from('<HH', data, 34)
                    at = 96 + ordnum + 2 * (nins + npat)
                    pans = [b & 15 for b in data[at:at + song.channels]]
                    self.assertTrue(all(b & 0x20 for b in data[at:at + song.channels]))
                    self.assertLess(min(pans), 5)
                    self.assertGreater(max(pans), 10)
                elif song.fmt == 'it':
                    pans = list(data[64:64 + song.channels])
                    self.assertLess(min(pans), 20)
                    self.assertGreater(max(pans), 44)

    def test_xm_notes_sound_where_their_channel_stands_with_few_pans(self):
        """FT2 resets a channel to the sample's pan on every note struck with an
        instrument: each note must come out at its channel's place (or at the pan the
        piece moved it to), and pans are written only where that takes one."""
        for name, song in SONGS:
            if song.fmt != 'xm':
                continue
            with self.subTest(piece=name):
                data = FILES[name]
                patterns = struct.unpack_from('<H', data, 70)[0]
                at, written = 336, []
                for _ in range(patterns):
                    size = struct.unpack_from('<H', data, at + 7)[0]
                    written.append(data[at + 9:at + 9 + size])
                    at += 9 + size
                sample_pan = {}
                for number in range(1, len(song.instruments) + 1):
                    ins_size, = struct.unpack_from('<I', data, at)
                    samples = struct.unpack_from('<H', data, at + 27)[0]
                    head = at + ins_size
                    lengths = [struct.unpack_from('<I', data, head + 40 * k)[0]
                               for k in range(samples)]
                    sample_pan[number] = data[head + 15] if samples else 128
                    at = head + 40 * samples + sum(lengths)
                notes = pans = 0
                for k, pat in enumerate(song.patterns):
                    cells, i = written[k], 0
                    for row in pat.cells:
                        for ch, c in enumerate(row):
                            mask = cells[i]
                            i += 1
                            fields = {}
                            for bit, key in ((1, 'n'), (2, 'i'), (4, 'v'), (8, 'e'), (16, 'p')):
                                if mask & bit:
                                    fields[key] = cells[i]
                                    i += 1
                            pan = None
                            if 0xC0 <= fields.get('v', 0) <= 0xCF:
                                pan = (fields['v'] & 15) * 16
                            elif fields.get('e') == 8:
                                pan = fields.get('p', 0)
                            pans += pan is not None
                            if c.ins is None or not isinstance(c.note, int):
                                continue
                            notes += 1
                            heard = sample_pan[c.ins] if pan is None else pan
                            wanted = song.pans[ch] if c.pan is None else c.pan
                            self.assertLessEqual(abs(heard - wanted), 15,
                                                 (k, ch, c.ins, heard, wanted))
                self.assertLess(pans, notes / 5)

    def test_it_uses_instruments_with_envelopes_actions_and_filters(self):
        song = dict(SONGS)['music3']
        data = FILES['music3']
        flags, special = struct.unpack_from('<HH', data, 44)
        self.assertTrue(flags & 4, 'instrument mode')
        self.assertTrue(special & 1, 'song message')
        length, offset = struct.unpack_from('<HI', data, 54)
        message = data[offset:offset + length]
        self.assertIn(('music by %s' % COMPOSER).encode(), message)
        ordnum, insnum = struct.unpack_from('<HH', data, 32)
        self.assertEqual(insnum, len(song.instruments))
        pointers = struct.unpack_from('<%dI' % insnum, data, 192 + ordnum)
        nna, filters, envelopes = set(), 0, 0
        for p in pointers:
            self.assertEqual(data[p:p + 4], b'IMPI')
            nna.add(data[p + 17])
            filters += bool(data[p + 58] & 0x80)
            envelopes += sum(bool(data[p + at] & 1) for at in (304, 386, 468))
        self.assertGreaterEqual(len(nna), 3, 'cut, continue and fade all used')
        self.assertGreaterEqual(filters, 3)
        self.assertGreaterEqual(envelopes, 6)

    def test_output_is_the_same_bytes_every_time(self):
        name, compose = PIECES[1]
        self.assertEqual(render(compose()), FILES[name])


if __name__ == '__main__':
    unittest.main()
