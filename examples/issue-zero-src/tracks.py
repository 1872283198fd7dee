#!/usr/bin/env python3
"""Composes the two tracks of issue zero and writes them into ../issue-zero/music/.

    python3 examples/issue-zero-src/tracks.py

"harbour lights" (XM, A minor, 100 BPM) and "night shift" (S3M, D dorian,
112 BPM), made with the magazine's module composer (tools/modules): the same
script always writes the same bytes.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools"))

from modules import render  # noqa: E402
from modules.common import PROGRAM  # noqa: E402
from modules.patterns import (Song, arpeggio_line, bass_line, chord, drum_line,  # noqa: E402
                              echo, fade_out, note, pad_bar, phrase, swell)
from modules.synth import (Envelope, Instrument, hat, kick, moving_tone, pluck,  # noqa: E402
                           snare, tilt, triangle_spectrum)

OUT = os.path.join(os.path.dirname(HERE), "issue-zero", "music")


def credit(song, about):
    song.composer = "vora crew"
    song.message = [song.title, "for vora issue zero", ""] + about + \
        ["", "written with the", PROGRAM]
    return song


def harbour_lights():
    s = Song("harbour lights", "xm", 8, 6, 100, patterns=5)
    LEAD, ECHO, ARP, C1, C2, BASS, KD, HH = range(8)
    s.pans = [120, 200, 60, 90, 170, 128, 128, 96]
    s.lead = LEAD
    lead = s.add(Instrument(
        moving_tone("glass lead", lambda t: tilt(triangle_spectrum(15), 5), attack_cycles=8,
                    loop_cycles=1, bits=8, volume=44),
        volume_env=Envelope([(0, 20), (6, 64), (30, 48)], sustain=2), fadeout=2500,
        vibrato=(0, 16, 2, 20)))
    keys = s.add(Instrument(pluck("harbour piano", [(1, 1.0, 1.0), (2, 0.4, 0.5), (3, 0.12, 0.3)],
                                  decay=0.5, length=1.2, bits=8, volume=36)))
    pad = s.add(Instrument(
        moving_tone("fog pad", lambda t: tilt(triangle_spectrum(11), 4), 0, 1, bits=8,
                    volume=24),
        volume_env=Envelope([(0, 0), (24, 56), (60, 44)], sustain=2), fadeout=1200))
    bass = s.add(Instrument(pluck("rope bass", [(1, 1.0, 1.0), (2, 0.3, 0.5)], decay=0.6,
                                  length=0.9, bits=8, volume=56)))
    kick_ = s.add(Instrument(kick("soft kick", start=100, end=46, decay=0.2, click=0.1, bits=8,
                                  volume=48)))
    shaker = s.add(Instrument(hat("rigging", decay=0.025, length=0.08, metallic=False, seed=5,
                                  bits=8, volume=18)))
    kit = {"K": (kick_, 48), "H": (shaker, 20)}

    verse = ["Am", "F", "C", "G"]
    turn = ["F", "G", "Em", "Am"]
    tune = ["E5/4 A5/4 C6/6 B5/2", "A5/6 G5/2 F5/8", "E5/4 G5/4 C6/4 E6/4", "D6/8 B5/8"]
    tune2 = ["C6/4 A5/4 F5/6 G5/2", "A5/4 B5/4 D6/8", "B5/4 G5/4 E5/6 F#5/2", "E5/8 A5/8"]
    beat = ("K.......K.....K.", "hhHhhhHhhhHhhhHh")
    walk = ["1/8 5/4 8/4", "1/6 5/2 8/8", "1/8 3/4 5/4", "1/4 5/4 8/8"]

    def bars(first, names, melody=None, drums=None, shift=0):
        for b, name in enumerate(names):
            row = 16 * (first + b)
            ch_ = chord(name, 2)
            arpeggio_line(s, ARP, row, ch_, keys, 28, [0, 1, 2, 1, 3, 2, 1, 2], step=2,
                          octave_shift=2)
            pad_bar(s, (C1, C2), row, (ch_[0], ch_[1][1:]), pad, 30, note("E4"))
            bass_line(s, BASS, row, walk[b % len(walk)], ch_, bass, 54)
            if melody:
                phrase(s, LEAD, row, melody[b], lead, 42, transpose=shift, vib=(4, 2))
            if drums:
                for ch, line in zip((KD, HH), drums):
                    drum_line(s, ch, row, line, kit)

    bars(0, verse)
    swell(s, (C1, C2), 0, 16)
    bars(4, verse, tune, beat)
    bars(8, turn, tune2, beat)
    echo(s, LEAD, ECHO, 3, 0.35, 16 * 4, 16 * 12)
    bars(12, verse, tune, beat, shift=-12)
    bars(16, turn, tune2, None)
    fade_out(s, ARP, 16 * 18, step=4)
    return credit(s.finish(), ["a slow tune in a minor", "piano, a glass lead", "and fog"])


def night_shift():
    s = Song("night shift", "s3m", 7, 6, 112, patterns=4)
    LEAD, EP, BASS, KD, SN, HH, C1 = range(7)
    s.pans = [128, 72, 128, 128, 160, 90, 190]
    s.lead = LEAD
    ep = s.add(Instrument(pluck("tine piano", [(1, 1.0, 1.0), (2, 0.5, 0.6), (4, 0.12, 0.2),
                                               (7, 0.05, 0.1)],
                                decay=0.5, length=1.2, noise_amount=0.04, bits=8, volume=40)))
    lead = s.add(Instrument(pluck("mallet", [(1, 1.0, 1.0), (3, 0.25, 0.4), (4.2, 0.1, 0.2)],
                                  decay=0.7, length=1.0, bits=8, volume=42)))
    bass = s.add(Instrument(pluck("short bass", [(1, 1.0, 1.0), (2, 0.35, 0.4), (3, 0.1, 0.2)],
                                  decay=0.45, length=0.7, bits=8, volume=58)))
    kick_ = s.add(Instrument(kick("kick", start=120, end=50, decay=0.18, click=0.2, bits=8,
                                  volume=54)))
    snare_ = s.add(Instrument(snare("rim", tone=360, tone_decay=0.02, noise_decay=0.06,
                                    length=0.2, colour=3500, snap=0.3, bits=8, volume=30)))
    hat_ = s.add(Instrument(hat("hat", decay=0.02, length=0.06, metallic=True, seed=9, bits=8,
                                volume=18)))
    kit = {"K": (kick_, 52), "S": (snare_, 34), "H": (hat_, 20)}

    prog = ["Dm7", "G", "Dm7", "Am7"]
    prog2 = ["FM7", "G", "Em7", "Am7"]
    riff = ["D5/3 F5/3 A5/2 C6/4 A5/4", "B5/4 G5/4 D5/8", "F5/3 A5/3 C6/2 E6/4 D6/4",
            "C6/4 A5/4 E5/8"]
    riff2 = ["A5/4 C6/4 E6/4 F6/4", "D6/6 B5/2 G5/8", "E6/4 D6/4 B5/4 G5/4", "A5/16"]
    groove = ("K.....K...K.....", "....S.......S...", "h.h.hHh.h.h.hHh.")
    walk = ["1/4 8/4 7/4 5/4", "1/6 5/2 8/8", "1/4 3/4 5/4 8/4", "1/8 5/8"]

    def bars(first, names, melody=None, drums=None):
        for b, name in enumerate(names):
            row = 16 * (first + b)
            ch_ = chord(name, 2)
            arpeggio_line(s, EP, row, ch_, ep, 26, [0, 2, 1, 3, 2, 1, 0, 2], step=2,
                          octave_shift=2)
            pad_bar(s, (C1,), row, (ch_[0], ch_[1][1:2]), ep, 18, note("F4"))
            bass_line(s, BASS, row, walk[b % len(walk)], ch_, bass, 56)
            if melody:
                phrase(s, LEAD, row, melody[b], lead, 40)
            if drums:
                for ch, line in zip((KD, SN, HH), drums):
                    drum_line(s, ch, row, line, kit)

    bars(0, prog, None, ("K...............", "", "h.h.h.h.h.h.h.h."))
    bars(4, prog, riff, groove)
    bars(8, prog2, riff2, groove)
    bars(12, prog, riff, groove)
    return credit(s.finish(), ["d dorian, 112 bpm", "a tine piano and", "a mallet"])


PIECES = [("harbour", harbour_lights), ("nightshift", night_shift)]


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, compose in PIECES:
        song = compose()
        data = render(song)
        path = os.path.join(OUT, "%s.%s" % (name, song.fmt))
        with open(path, "wb") as f:
            f.write(data)
        length = song.seconds()
        print("%s: %s, %d:%04.1f, %d bytes" % (path, song.title, length // 60, length % 60,
                                               len(data)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
