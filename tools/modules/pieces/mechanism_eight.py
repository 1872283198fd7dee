"""music5: "mechanism eight" - a long industrial piece in C minor, 120 BPM, S3M.

The hall wakes (drone, hum, clanks), the siren lead states its theme within half a
minute, and from there the machine keeps changing: the bass ostinato, the steam
stabs, the anvil's counter-line, a breakdown, a second theme, a move up a fourth, a
third theme in G minor, and a wind-down that takes the layers away one by one. The
siren's loop sweeps its pulse width; its echo answers from the other side."""

from ..patterns import (Song, OFF, bass_line, chord, counter_line, drum_line, echo, fade_out,
                        note, pad_bar, phrase, swell, vary)
from ..synth import (Instrument, detuned_pad, hat, kick, metal, pulse_spectrum, pwm_tone,
                     riser, snare, swept_saw, texture, tilt)
from .credits import credit

C_MINOR = {0, 2, 3, 5, 7, 8, 10, 11}


def compose():
    s = Song('mechanism eight', 's3m', 13, 6, 120, patterns=48)
    s.mix = 44
    DRONE, HALL, CLANK, ANVIL, KD, SN, TK, BASS, LEAD, S1, S2, FX, ECHO = range(13)
    s.pans = [128, 168, 64, 196, 128, 112, 200, 128, 140, 48, 208, 96, 24]
    s.lead = LEAD
    drone = s.add(Instrument(swept_saw('drone', harmonics=24, start=8, settle=4, wobble=2,
                                       pulse=0.4, attack_cycles=8, loop_cycles=64, bits=8,
                                       volume=40)))
    hall = s.add(Instrument(texture('machine hall', bits=8, volume=36)))
    clank = s.add(Instrument(metal('clank', base=310, decay=0.22, length=0.6, noise_amount=0.5,
                                   bits=8, volume=40)))
    anvil = s.add(Instrument(metal('anvil', base=261.6256, ratios=(1.0, 2.4, 3.9, 6.3),
                                   decay=0.7, length=1.4, noise_amount=0.1, drive=1.2, seed=31,
                                   bits=8, volume=36)))
    kick_ = s.add(Instrument(kick('iron kick', start=200, end=40, sweep=0.04, decay=0.25,
                                  drive=3.0, bits=8, volume=60)))
    snare_ = s.add(Instrument(snare('plate snare', tone=160, noise_decay=0.2, colour=3600,
                                    seed=33, bits=8, volume=46)))
    tick = s.add(Instrument(hat('tick', decay=0.015, length=0.05, seed=34, bits=8, volume=24)))
    bass = s.add(Instrument(swept_saw('grind bass', harmonics=40, start=26, settle=9,
                                      wobble=3, pulse=0.5, bits=8, volume=50)))
    lead = s.add(Instrument(pwm_tone('siren lead', low=0.15, high=0.5, saw_level=0.4,
                                     harmonics=32, cutoff=12, loop_cycles=64, bits=8,
                                     volume=50)))
    stab = s.add(Instrument(detuned_pad('steam stab', lambda h: tilt(pulse_spectrum(h, 0.5), 8), 24,
                                        loop_cycles=64, bits=8, volume=30)))
    rise = s.add(Instrument(riser('pressure', length=2.0, seed=36, bits=8, volume=36)))
    kit = {'K': (kick_, 60), 'S': (snare_, 46), 'H': (tick, 24), 'X': (clank, 40)}

    prog_c = ['Cm', 'Cm', 'Ab', 'G']
    prog_d = ['Cm', 'Ab', 'Fm', 'G']
    prog_e = ['Fm', 'Db', 'Eb', 'C']
    ostinato = ['1 1 3 1 5 1 4 3 1 1 3 1 7 5 4 3', '1 8 1 3 1 5 8 5 1 8 1 3 4 3 1 5-',
                '1/2 1 8 1/2 5 3 1/2 8 1 5 4 3 1-']
    mel1 = ['C5/6 Eb5/2 G5/4 F5/4', 'Eb5/6 C5/2 Ab4/8', 'F5/4 Ab5/4 G5/4 F5/4',
            'D5/8 B4/4 G4/4']
    mel2 = ['G5/2 G5/2 r/2 G5/2 Bb5/4 G5/4', 'Ab5/8 ^G5/4 Eb5/4',
            'F5/2 F5/2 r/2 F5/2 Ab5/4 C6/4', 'B5/8 D6/4 B5/4']
    mel3 = ['C6/4 Bb5/2 Ab5/2 G5/8', 'F5/4 Ab5/4 C6/8', 'Bb5/4 G5/4 Eb5/4 G5/4',
            'E5/8 G5/4 ^C6/4']
    anvil_line = ['C6/8 G5/8', 'Ab5/8 Eb5/8', 'F5/8 C5/8', 'D5/8 B4/8']
    clank_lines = ['X...............', 'X.......X.......', 'X...X.....X.....',
                   '..X...X.X.....X.', 'X.x.X...x.X.X..x']
    floor = 'K...K...K...K...'
    broken = 'K..KK...K..KK.K.'
    stomp = 'K.K.K..KK.K.K..K'
    back = '....S.......S...'
    back_ghost = '....S..s....S.s.'
    eighths = 'H.H.H.H.H.H.H.H.'
    sixteenths = 'HhHhHhHhHhHhHhHh'

    def bars(first, names, key=0, clanks=None, kick_line=None, snare_line=None, ticks=None,
             bass_text=None, melody=None, stabs=False, anvils=False, drone_on=True,
             hall_on=True, hall_offset=0, fill=False, variations=None, echo_on=False,
             counter=False, lead_vol=48, shape='arch'):
        chords = [(r + key, sh) for r, sh in (chord(n, 2) for n in names)]
        lines = list(melody) if melody else None
        scale = {(p + key) % 12 for p in C_MINOR}
        if lines and variations:
            lines = [vary(t, scale, variations[b % len(variations)], seed=first + b)
                     if variations[b % len(variations)] else t for b, t in enumerate(lines)]
        if hall_on:
            s.put(16 * first, HALL, note('C4') + key, hall, 34)
            if hall_offset:
                s.fx(16 * first, HALL, 'offset', hall_offset)
        for b, (root, shape_) in enumerate(chords):
            row = 16 * (first + b)
            if drone_on and (b == 0 or names[b] != names[b - 1]):
                s.put(row, DRONE, root, drone, 16)
                swell(s, (DRONE,), row, 4)
            if clanks:
                drum_line(s, CLANK, row, clanks, kit, pans=(72, 184, 104, 216, 40, 150))
            last = fill and b == 3
            if kick_line:
                drum_line(s, KD, row, 'K.K.K.K.KKKKKKKK' if last else kick_line, kit)
            if snare_line:
                drum_line(s, SN, row, '....S...S.S*S*S*' if last else snare_line, kit)
            if ticks:
                drum_line(s, TK, row, ticks, kit)
            if bass_text:
                bass_line(s, BASS, row, bass_text, (root, shape_), bass, 46)
            if lines:
                phrase(s, LEAD, row, lines[b], lead, lead_vol, transpose=key, vib=(6, 3),
                       vib_after=3, shape=shape)
            if stabs:
                for r in ((0, 3, 10) if (first + b) % 2 == 0 else (0, 6, 11, 14)):
                    pad_bar(s, (S1, S2), row + r, (root, shape_[1:]), stab, 28, note('G4'))
                    for c in (S1, S2):
                        s.fx(row + r + 1, c, 'cut', 2)
            if anvils:
                phrase(s, ANVIL, row, anvil_line[b], anvil, 34, transpose=key)
        if lines and counter:
            for b, text in enumerate(counter_line(lines, chords, note('G4') + key,
                                                  note('G5') + key)):
                phrase(s, ANVIL, 16 * (first + b), text, anvil, 30)
        if lines and echo_on:
            echo(s, LEAD, ECHO, 3, 0.45, 16 * first, 16 * (first + 4))

    def section(first, count, **kw):
        """count groups of four bars from the bar first. A list gives one value per
        group, in turn; the chord names and the melody are themselves lists, so for them
        only a list of lists (or of None) is taken per group."""
        def pick(name, v, k):
            if not isinstance(v, list):
                return v
            if name in ('names', 'melody') and not any(e is None or isinstance(e, list)
                                                       for e in v):
                return v
            return v[k % len(v)]
        for k in range(count):
            bars(first + 4 * k, **{n: pick(n, v, k) for n, v in kw.items()})

    # 0-11: the hall wakes: drone, hum, more and more clanks, the kick from bar 4
    for k in range(3):
        bars(4 * k, prog_c, clanks=clank_lines[k + 1], hall_offset=k * 16,
             kick_line=floor if k else None, ticks='..H...H...H...H.' if k == 2 else None)
    s.fx(0, FX, 'gvol', 64)
    s.fx(0, SN, 'speed', 6)
    # 12-27: the siren's theme over the kick and the bass
    section(12, 4, names=prog_c, clanks=clank_lines[3], kick_line=floor, ticks=eighths,
            bass_text=ostinato[0], melody=mel1, echo_on=[False, True],
            snare_line=[None, None, back, back], fill=[False, True, False, True],
            variations=[None, None, ['turn', None, 'lower', None], [None, 'run']])
    # 28-43: the progression turns, steam stabs and the anvil's counter-line
    section(28, 4, names=prog_d, clanks=clank_lines[4], kick_line=floor, ticks=sixteenths,
            snare_line=back, bass_text=[ostinato[0], ostinato[1]], stabs=True,
            melody=[mel1, mel1, mel2, mel2], counter=[False, True], echo_on=True,
            variations=[['split'], ['turn', 'lower'], None, ['run', None, 'turn']],
            fill=[False, False, False, True])
    # 44-55: breakdown: the anvil sings over the drone, the pressure builds
    section(44, 3, names=prog_d, clanks=[clank_lines[0], clank_lines[1], clank_lines[2]],
            anvils=True, bass_text=[None, '1/16', '1/8 5-/8'], hall_offset=[32, 40, 48],
            melody=[None, ['C5/16', 'Ab4/16', 'F4/16', 'G4/16'], None], lead_vol=36)
    s.put(55 * 16 - 24, FX, note('C4'), rise, 40)
    for r in range(55 * 16 - 23, 56 * 16):
        s.fx(r, FX, 'pup', 2)
    # 56-79: everything, the broken kick, both themes
    section(56, 6, names=prog_d, clanks=clank_lines[4], kick_line=broken, ticks=sixteenths,
            snare_line=[back, back_ghost], bass_text=[ostinato[1], ostinato[2]], stabs=True,
            melody=[mel1, mel2, mel1, mel2, mel3, mel3], echo_on=True,
            anvils=[False, False, False, False, True, True], counter=[True, False],
            variations=[None, ['turn'], ['lower', 'run'], ['split', None, 'turn'], None,
                        ['octave', 'turn', None, 'run']],
            fill=[False, True, False, True, False, True])
    # 80-111: up a fourth, F minor, harder: the stomp and the third theme
    section(80, 8, names=[prog_d, prog_d, prog_e, prog_e], key=5, clanks=clank_lines[3:5],
            kick_line=[broken, stomp], ticks=sixteenths, snare_line=back_ghost,
            bass_text=ostinato, stabs=[True, True, True, False],
            melody=[mel2, mel2, mel3, mel3, mel1, mel1, mel2, mel3], echo_on=True,
            counter=[False, True], lead_vol=[46, 48, 50, 50],
            variations=[None, ['turn', 'run'], ['lower'], ['split', None, 'octave'],
                        ['turn'], None, ['run', 'lower'], ['octave', None, 'turn']],
            fill=[False, True])
    # 112-127: a second breakdown in G minor: stabs alone, then the lead returns
    section(112, 4, names=prog_c, key=7, clanks=clank_lines[1:3], ticks=eighths,
            bass_text=[None, ostinato[0]], stabs=True, kick_line=[None, None, floor, floor],
            melody=[None, None, mel3, mel1], variations=[None, None, ['lower'], ['turn']],
            echo_on=True, lead_vol=44, fill=[False, False, False, True])
    # 128-159: home to C minor, the full machine and the themes in turn
    section(128, 8, names=[prog_d, prog_d, prog_e, prog_d], clanks=clank_lines[4],
            kick_line=[broken, broken, stomp, broken], ticks=sixteenths,
            snare_line=[back, back_ghost], bass_text=ostinato, stabs=True,
            melody=[mel1, mel2, mel3, mel2, mel1, mel3, mel2, mel1], echo_on=True,
            anvils=[False, True], counter=[True, False, False, True],
            variations=[['turn'], None, ['run', 'lower'], ['split'], ['octave', 'turn'],
                        None, ['lower', None, 'run'], ['turn', 'split', None, 'octave']],
            lead_vol=[48, 50], fill=[False, True])
    # 160-175: the machine winds down, one layer after another
    section(160, 4, names=prog_c, clanks=[clank_lines[4], clank_lines[3], clank_lines[2],
                                          clank_lines[1]],
            kick_line=[floor, floor, floor, None], ticks=[eighths, eighths, None, None],
            snare_line=[back, None, None, None],
            bass_text=[ostinato[0], ostinato[0], None, None],
            melody=[mel1, None, None, None], anvils=[False, False, True, True],
            lead_vol=40, shape='fall')
    # 176-191: the drone and the anvil, the last phrase, and the end
    bars(176, ['Cm', 'Cm', 'Cm', 'Cm'], clanks=clank_lines[0], anvils=False)
    phrase(s, ANVIL, 176 * 16, 'C6/16 G5/16 Eb5/16 C5/16', anvil, 34)
    phrase(s, LEAD, 180 * 16, 'C5/8 Eb5/8 G5/16 F5/8 D5/8 C5/16', lead, 34, shape='fall')
    echo(s, LEAD, ECHO, 3, 0.45, 180 * 16)
    bars(184, ['Cm', 'Cm', 'Ab', 'G'], clanks=clank_lines[1], anvils=True, hall_offset=64)
    bars(188, ['Cm', 'Cm', 'Cm', 'Cm'], clanks=clank_lines[0])
    s.put(191 * 16 + 8, DRONE, OFF)
    fade_out(s, FX, 184 * 16, step=2, stepped=True)
    # The arrangement's level: the hall wakes from near silence, the breakdowns drop
    # back, the wind-down fades layer by layer; the full machine's first two themes
    # come back as they were when the piece returns home.
    s.ride(0, 4, 0.3, 0.45)
    s.ride(4, 12, 0.5, 0.7)
    s.ride(12, 20, 0.8)
    s.ride(44, 52, 0.45, 0.6)
    s.ride(52, 56, 0.6, 0.9)
    s.ride(112, 120, 0.5)
    s.ride(120, 128, 0.65, 0.9)
    s.ride(160, 176, 0.85, 0.5)
    s.ride(176, 192, 0.5, 0.35)
    s.repeat(56, 128, 8)
    return credit(s.finish(), [
        'a long piece for a', 'machine hall in C minor', 'siren lead, steam stabs,',
        'anvils, 120 bpm'])
