"""music4: "aryx" - a short melodic piece in G major, 96 BPM, S3M.

S3M has no envelopes, so the sounds carry their own movement: the flute breathes in
its loop (its brightness rises and falls), the piano and the chime are plucked and
decay, the pads beat slowly. The flute's theme comes back varied, the chime answers
it, and the last theme climbs an octave."""

from ..patterns import (Song, arpeggio_line, bass_line, chord, counter_line, drum_line, echo,
                        fade_out, note, pad_bar, phrase, swell, vary)
from ..synth import hat, kick, moving_tone, pluck, snare, tilt, triangle_spectrum
from ..synth import Instrument
from .credits import credit
import math

G_MAJOR = {7, 9, 11, 0, 2, 4, 6}


def breathing_flute(t):
    """A near-sine with breath: brighter on the attack, then a slow swell of the
    upper harmonics over the loop."""
    if t < 1.0:
        air = 1.0 - 0.6 * t
    else:
        air = 0.4 + 0.25 * math.sin(2 * math.pi * (t - 1.0))
    partials = [(0.0, 1.0), (0.0, 0.2 * air), (0.0, 0.12 * air), (0.0, 0.05 * air),
            (0.0, 0.03 * air)]
    return partials


def compose():
    s = Song('aryx', 's3m', 11, 6, 96, patterns=14)
    s.mix = 48
    LEAD, BELL, ARP, C1, C2, C3, BASS, KD, SN, SH, ECHO = range(11)
    s.pans = [120, 200, 56, 80, 128, 176, 128, 128, 152, 88, 216]
    s.lead = LEAD
    flute = s.add(Instrument(moving_tone('soft flute', breathing_flute, attack_cycles=24,
                                         loop_cycles=96, bits=8, volume=46)))
    epiano = s.add(Instrument(pluck('electric piano', [(1, 1.0, 1.0), (2, 0.45, 0.5),
                                                        (3, 0.15, 0.3), (7, 0.06, 0.1)],
                                    decay=0.55, length=1.4, noise_amount=0.05, bits=8,
                                    volume=40)))
    bass = s.add(Instrument(pluck('round bass', [(1, 1.0, 1.0), (2, 0.25, 0.5),
                                                 (3, 0.08, 0.3)],
                                  decay=0.6, length=1.0, bits=8, volume=58)))
    bell = s.add(Instrument(pluck('chime', [(1, 1.0, 1.0), (2.76, 0.3, 0.5), (5.4, 0.15, 0.3)],
                                  decay=0.8, length=1.6, bits=8, volume=30)))
    warm = s.add(Instrument(moving_tone('warm pad', lambda t: tilt(triangle_spectrum(15), 6),
                                        0, 1, bits=8, volume=26)))
    kick_ = s.add(Instrument(kick('soft kick', start=110, end=48, decay=0.22, click=0.15,
                                  bits=8, volume=50)))
    rim = s.add(Instrument(snare('brush', tone=330, tone_decay=0.02, noise_decay=0.08,
                                 length=0.25, colour=3000, snap=0.2, bits=8, volume=30)))
    shaker = s.add(Instrument(hat('shaker', decay=0.03, length=0.1, metallic=False, seed=21,
                                  bits=8, volume=20)))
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
    groove = ('K.......K.K.....', '....S.......S..s', 'hhHhhhHhhhHhhhHh')
    light = ('K...............', '........S.......', '..h...h...h...h.')
    walk = ['1/6 5/2 8/4 5/4', '1/8 5/4 3/4', '1/6 5/2 8/6 7/2', '1/4 5/4 8/4 5/4']

    def bars(first, names, melody=None, drums=None, bass_on=True, bell_line=None, shift=0,
             chords_on=True, variations=None, counter=False, echo_on=False, lead_vol=44,
             shape='arch', warm_on=False):
        chords = [chord(n, 2) for n in names]
        lines = list(melody) if melody else None
        if lines and variations:
            lines = [vary(t, G_MAJOR, variations[b % len(variations)], seed=first + b)
                     if variations[b % len(variations)] else t for b, t in enumerate(lines)]
        for b, ch_ in enumerate(chords):
            row = 16 * (first + b)
            order = [0, 1, 2, 3, 4, 3, 2, 1] if (first + b) % 2 == 0 else [0, 2, 1, 3, 2, 4, 3, 1]
            arpeggio_line(s, ARP, row, ch_, epiano, 30, order, step=2, octave_shift=2)
            if chords_on:
                tones = (ch_[0], ch_[1][1:] + (0,))
                pad_bar(s, (C1, C2, C3), row, tones, warm if warm_on else epiano,
                        10 if warm_on else 24, note('E4'))
                if warm_on:
                    swell(s, (C1, C2, C3), row, 6)
                if not warm_on:
                    pad_bar(s, (C1, C2, C3), row + 10, tones, epiano, 17, note('E4'))
            if bass_on:
                bass_line(s, BASS, row, walk[b], ch_, bass, 56)
            if lines:
                phrase(s, LEAD, row, lines[b], flute, lead_vol, transpose=shift, vib=(4, 2),
                       vib_after=3, shape=shape)
            if bell_line:
                phrase(s, BELL, row, bell_line[b], bell, 28)
            if drums:
                for ch, line in zip((KD, SN, SH), drums):
                    drum_line(s, ch, row, line, kit)
        if lines and counter and not bell_line:
            for b, text in enumerate(counter_line(lines, chords, note('G5'), note('G6'))):
                phrase(s, BELL, 16 * (first + b), text, bell, 24)
        if lines and echo_on:
            echo(s, LEAD, ECHO, 4, 0.4, 16 * first, 16 * (first + 4))

    # 0-3: the piano and the bass, the flute's first phrase in the third bar
    bars(0, prog_a, None, ('', '', '..h...h...h...h.'))
    s.fx(0, KD, 'gvol', 64)
    s.fx(0, SN, 'speed', 6)
    phrase(s, LEAD, 32, 'B4/4 D5/4 G5/8', flute, 38, vib=(4, 2), shape='rise')
    phrase(s, LEAD, 48, 'F#5/6 E5/2 D5/8', flute, 40, vib=(4, 2))
    # 4-19: the first theme, then the second with the groove
    bars(4, prog_a, mel_a1, light)
    bars(8, prog_a, mel_a2, light, counter=True, variations=[None, 'turn', None, 'lower'])
    bars(12, prog_b, mel_b, groove, echo_on=True)
    bars(16, prog_b, mel_b, groove, counter=True, variations=['lower', None, 'turn', 'run'],
         echo_on=True)
    # 20-23: interlude on the chimes, the warm pad under them
    bars(20, prog_c, None, light, bell_line=bells_c, warm_on=True)
    # 24-39: the themes again, fuller
    bars(24, prog_a, mel_a1, groove, counter=True, echo_on=True,
         variations=['turn', 'split', 'lower', None])
    bars(28, prog_a, mel_a2, groove, echo_on=True, variations=[None, 'lower', 'run', 'turn'])
    bars(32, prog_b, mel_b, groove, counter=True, variations=['split', 'turn', None, None])
    bars(36, prog_b, mel_b, groove, shift=12, lead_vol=40, echo_on=True,
         variations=[None, None, 'turn', 'lower'])
    # 40-43: interlude, the flute high over the chimes
    bars(40, prog_c, ['G5/8 E5/8', 'F#5/8 D5/8', 'E5/8 C5/8', 'D5/16'], light,
         bell_line=bells_c, shift=12, lead_vol=36, warm_on=True, echo_on=True)
    # 44-51: last theme, rising
    bars(44, prog_a, mel_a2, groove, counter=True, echo_on=True,
         variations=['turn', 'lower', 'split', 'run'], shape='rise')
    bars(48, prog_b, mel_b, groove, shift=12, lead_vol=40, echo_on=True,
         variations=['lower', 'turn', None, 'octave'], shape='fall')
    # 52-55: the chord rings out
    bars(52, ['GM7', 'GM7', 'GM7', 'GM7'], ['G5/16', '~/16', 'r/16', '~/16'], None,
         bell_line=['G6/16', 'D6/16', 'B5/16', 'r/16'], warm_on=True)
    fade_out(s, KD, 52 * 16 + 16, step=3, stepped=True)
    # The arrangement's level: the opening soft, the groove lifting the second theme,
    # the chime interludes stepping back almost to a whisper, the last theme the
    # fullest; the second time through the second theme begins as the first did.
    s.ride(0, 4, 0.55)
    s.ride(4, 12, 0.75)
    s.ride(20, 24, 0.4)
    s.ride(24, 32, 0.85)
    s.ride(40, 44, 0.45)
    s.ride(52, 56, 0.8, 0.5)
    s.repeat(12, 32, 4)
    return credit(s.finish(), [
        'a short song in G major', 'for an evening: a flute', 'that breathes, piano',
        'and chimes, 96 bpm'])
