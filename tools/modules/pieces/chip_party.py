"""music2: "chip party" - a bright chiptune in C major, 149 BPM, XM with 8-bit samples.

The pulse waves sweep their width as a sound chip's would (each a loop of many
cycles, 12.5 % to 50 % and back), the arpeggio chords ring on a square, the bass is a
triangle. The themes come back varied, with an echo on the thin pulse, a second
voice in thirds, and a key change for the last third."""

from ..patterns import (Song, OFF, arpeggio_line, bass_line, chord, counter_line, drum_line,
                        echo, fade_out, phrase, scale_step, tokens, untokens, vary)
from ..synth import (Envelope, Instrument, chip_kick, chip_noise, moving_tone, pluck,
                     pwm_tone, tilt, triangle_spectrum)
from .credits import credit

C_MAJOR = {0, 2, 4, 5, 7, 9, 11}


def thirds(text, scale):
    """The line a diatonic third below: the second voice of a chip duet."""
    out = []
    for n, ln in tokens(text):
        if n in ('r', '~'):
            out.append((n, ln))
            continue
        base = n.lstrip('>')
        out.append((scale_step(base, scale, -2), ln))
    return untokens(out)


def compose():
    s = Song('chip party', 'xm', 10, 6, 149, patterns=40)
    LEAD, ECHO, ARP, BASS, KD, SN, HH, BL, CTR, HARM = range(10)
    s.pans = [112, 220, 40, 128, 128, 164, 84, 200, 64, 184]
    s.lead = LEAD
    chip_env = Envelope([(0, 64), (5, 54), (28, 44)], sustain=2)
    sq25 = s.add(Instrument(
        pwm_tone('pulse lead', low=0.125, high=0.5, harmonics=28, cutoff=40, loop_cycles=64,
                 attack_cycles=2, bits=8, volume=34),
        volume_env=chip_env, fadeout=4000, vibrato=(0, 30, 2, 24)))
    sq12 = s.add(Instrument(
        pwm_tone('thin pulse', low=0.08, high=0.25, harmonics=28, cutoff=40, loop_cycles=32,
                 attack_cycles=2, bits=8, volume=30),
        volume_env=chip_env, fadeout=4000))
    wide = s.add(Instrument(
        pwm_tone('wide pulse', low=0.3, high=0.5, harmonics=28, cutoff=24, loop_cycles=48,
                 attack_cycles=2, bits=8, volume=32),
        volume_env=Envelope([(0, 64), (3, 58), (20, 50)], sustain=2), fadeout=3000,
        vibrato=(0, 20, 3, 28)))
    sq50 = s.add(Instrument(
        pwm_tone('square', low=0.32, high=0.5, harmonics=24, cutoff=30, loop_cycles=16,
                 attack_cycles=1, bits=8, volume=24),
        volume_env=Envelope([(0, 64), (4, 40), (16, 30)], sustain=2), fadeout=6000,
        pan_env=Envelope([(0, -24), (48, 24), (96, -24)], loop=(0, 2))))
    tri = s.add(Instrument(
        moving_tone('triangle', lambda t: tilt(triangle_spectrum(31), 40), 0, 1, bits=8,
                    volume=60),
        volume_env=Envelope([(0, 64), (20, 56)], sustain=1), fadeout=8000))
    kick_ = s.add(Instrument(chip_kick('chip kick', volume=60, bits=8)))
    snare_ = s.add(Instrument(chip_noise('noise snare', period=2, decay=0.09, length=0.25,
                                         volume=44, bits=8)))
    hat_ = s.add(Instrument(chip_noise('noise hat', period=1, decay=0.018, length=0.06,
                                       volume=24, bits=8, seed=11)))
    blip = s.add(Instrument(pluck('blip', [(1, 1.0, 1.0), (3, 0.3, 0.5)], decay=0.08,
                                  length=0.25, volume=30, bits=8), pan=208))
    kit = {'K': (kick_, 60), 'S': (snare_, 44), 'H': (hat_, 26)}

    prog_a = ['C', 'Am', 'F', 'G']
    prog_b = ['F', 'G', 'Em', 'Am']
    prog_c = ['Dm', 'G', 'C', 'C']
    mel1 = ['E5/2 G5/2 C6/2 G5/2 E5/2 G5/2 A5/4', 'A5/2 G5/2 E5/2 C5/2 D5/4 E5/4',
            'F5/2 A5/2 C6/2 A5/2 G5/2 F5/2 E5/4', 'D5/2 E5/2 G5/4 B5/2 A5/2 G5/4']
    mel1b = mel1[:3] + ['G5/8 r/4 G4/2 B4/2']
    mel2 = ['>A5/4 A5/2 C6/2 A5/4 F5/4', 'B5/4 B5/2 D6/2 B5/4 G5/4',
            'G5/4 E5/2 G5/2 B5/4 G5/4', 'A5/6 G5/2 E5/4 C5/4']
    mel3 = ['F5/2 E5/2 D5/2 F5/2 A5/4 F5/4', 'G5/2 A5/2 B5/2 D6/2 B5/4 G5/4',
            'E5/2 G5/2 C6/4 B5/2 C6/2 E6/4', 'C6/8 r/8']
    solo = ['C5/1 E5/1 G5/1 C6/1 G5/1 E5/1 G5/1 C6/1 E6/1 C6/1 G5/1 E5/1 G5/1 C6/1 E6/1 G6/1',
            'A5/1 C6/1 E6/1 A6/1 E6/1 C6/1 A5/1 E5/1 A5/2 C6/2 E6/4',
            'F5/1 A5/1 C6/1 F6/1 C6/1 A5/1 F5/1 A5/1 C6/2 F6/2 A6/4',
            'G5/1 B5/1 D6/1 G6/1 D6/1 B5/1 G5/1 B5/1 D6/2 B5/2 G5/4']
    solo2 = ['E6/2 D6/1 C6/1 G5/2 E5/2 C6/2 B5/1 A5/1 G5/4',
             'A5/2 B5/1 C6/1 E6/2 C6/2 A5/4 E6/4',
             'F6/2 E6/1 D6/1 C6/2 A5/2 F5/2 A5/2 C6/4',
             'D6/1 C6/1 B5/1 A5/1 G5/2 B5/2 D6/4 ^G6/4']
    bounce = ['1/2 8/2 1/2 8/2 1/2 8/2 5/2 8/2', '1/2 8/2 1/2 8/2 5/2 8/2 >3/2 5/2']
    walk = ['1/4 5/2 8/2 1/2 5/2 8/4', '1/4 5/2 8/2 7/2 5/2 3/4']
    half_bass = ['1/8 5/8']
    beat = ('K...K...K...K...', '....S.......S...', 'HhhHHhhHHhhHHhhH')
    beat_b = ('K.K...K.K...K...', '....S.......S.sS', 'HhHhHhHhHhHhHhHh')
    beat_c = ('K...K..KK...K.K.', '....S..s....S...', 'H.HhH.HhH.HhH.Hh')
    half_beat = ('K.......K.......', '........S.......', 'H...H...H...H...')
    fill_k, fill_s = 'K.......K.K.K.K.', '....S.S.S*S*SSS*'
    arp_codes = {(0, 4, 7): (4, 7), (0, 3, 7): (3, 7)}

    def bars(first, names, melody=None, drums=None, bass_text=None, arp=True, echo_on=False,
             shift=0, blips=False, fill=False, lead_ins=None, variations=None, harmony=False,
             counter=False, lead_vol=40):
        chords = [(r + shift, sh) for r, sh in (chord(n, 3) for n in names)]
        lines = list(melody) if melody else None
        if lines and variations:
            lines = [vary(t, C_MAJOR, variations[b % len(variations)], seed=first + b)
                     if variations[b % len(variations)] else t for b, t in enumerate(lines)]
        for b, (root, shape) in enumerate(chords):
            row = 16 * (first + b)
            if arp:
                # The chord as one note with the arpeggio effect, re-struck every beat.
                x, y = arp_codes[shape]
                for r in range(0, 16, 4):
                    s.put(row + r, ARP, root + 12, sq50, 22 if r else 26)
                    for k in range(4):
                        s.fx(row + r + k, ARP, 'arp', x, y)
            if bass_text:
                bass_line(s, BASS, row, bass_text[(first + b) % len(bass_text)],
                          (root - 12, shape), tri, 60)
            if lines:
                phrase(s, LEAD, row, lines[b], lead_ins or sq25, lead_vol, transpose=shift,
                       vib=(6, 2), vib_after=3)
                if harmony:
                    phrase(s, HARM, row, thirds(lines[b], C_MAJOR), sq12, lead_vol - 14,
                           transpose=shift)
            if blips:
                arpeggio_line(s, BL, row, (root, shape), blip, 24, [2, 0, 1, 2, 0, 1, 2, 1],
                              step=2, octave_shift=2)
            if drums:
                k, sn, hh = drums
                last = fill and b == 3
                drum_line(s, KD, row, fill_k if last else k, kit)
                drum_line(s, SN, row, fill_s if last else sn, kit)
                drum_line(s, HH, row, hh, kit)
        if lines and echo_on:
            echo(s, LEAD, ECHO, 3, 0.45, 16 * first, 16 * (first + 4))
        if lines and counter:
            for b, text in enumerate(counter_line(lines, chords, 60 + shift, 72 + shift,
                                                  step=4)):
                phrase(s, CTR, 16 * (first + b), text, sq12, 24)

    def second_half(kw):
        """The second time through a theme changes its texture, not only its notes: the
        second voice comes in (or, where it was there, the counter-line), the echo
        moves out of the way, and the lead changes to the wide pulse."""
        kw = dict(kw)
        if kw.get('harmony'):
            kw['counter'], kw['echo_on'] = True, False
        else:
            kw['harmony'] = True
        kw['lead_ins'] = wide
        return kw

    def theme_a(first, shift=0, **kw):
        vs = kw.pop('vs', [None, None, None, None])
        for k, m in enumerate((mel1, mel1b, mel1, mel1b)):
            args = second_half(kw) if k >= 2 else kw
            bars(first + 4 * k, prog_a, m, beat if k < 2 else beat_c, bounce,
                 fill=(m is mel1b), shift=shift, variations=vs[k], **args)

    def theme_b(first, shift=0, halftime=False, **kw):
        """halftime: the second half drops to the half beat and the long bass notes,
        a breath before what follows."""
        vs = kw.pop('vs', [None, None, None, None])
        for k, m in enumerate((mel2, mel3, mel2, mel3)):
            args = second_half(kw) if k >= 2 else kw
            drums, bass = (beat_b, walk) if k < 2 else (beat_c, bounce)
            if halftime and k >= 2:
                drums, bass = half_beat, half_bass
            bars(first + 4 * k, prog_b if m is mel2 else prog_c, m, drums, bass,
                 blips=(k < 2 or halftime), fill=(m is mel3), shift=shift, variations=vs[k],
                 **args)

    # 0-3: intro, the hats and the chords, the lead's pickup in bar 3
    bars(0, prog_a, None, ('', '', 'H.H.H.H.H.H.H.H.'))
    s.fx(0, BL, 'gvol', 64)
    s.fx(0, SN, 'speed', 6)
    phrase(s, LEAD, 48, 'G4/2 C5/2 E5/2 G5/2 B5/4 D6/4', sq25, 34, shape='rise')
    # 4-7: the drums come in under the first theme's opening
    bars(4, prog_a, mel1, half_beat, half_bass, fill=True, variations=[None, None, 'split'])
    # 8-23: first theme, then the second
    theme_a(8, vs=[None, None, ['turn', None, 'lower', None], [None, 'run', None, 'octave']])
    theme_b(24, vs=[None, None, ['split', 'turn'], [None, None, 'run']], counter=True)
    # 40-47: bridge: the blips and a slow line
    bars(40, prog_b, ['F5/8 A5/8', 'G5/8 B5/8', 'E5/8 G5/8', 'A5/16'], half_beat, half_bass,
         blips=True, lead_ins=sq12, echo_on=True, lead_vol=36)
    bars(44, prog_c, ['D5/16', 'B4/16', 'C5/16', 'E5/8 G5/8'], half_beat, half_bass,
         blips=True, fill=True, echo_on=True, lead_vol=38)
    # 48-79: the themes again with the echo and the second voice
    theme_a(48, echo_on=True, harmony=True,
            vs=[['turn', None, None, 'run'], None, ['lower', 'split', None, None],
                [None, 'turn', None, 'octave']])
    theme_b(64, echo_on=True, harmony=True, counter=True, halftime=True,
            vs=[None, ['turn'], ['split', None, 'turn'], [None, 'run', None, 'octave']])
    # 80-95: solo, fast runs on the thin pulse, then the second solo on the wide one
    for k in range(2):
        bars(80 + 4 * k, prog_a, solo, beat_b, bounce, lead_ins=sq12, fill=(k == 1),
             echo_on=True)
    bars(88, prog_a, solo2, beat_b, bounce, echo_on=True, lead_vol=42)
    bars(92, prog_a, solo2, beat_b, bounce, echo_on=True, fill=True, lead_vol=44,
         variations=['turn', 'lower', 'run', 'octave'])
    # 96-103: drum break, the bass alone with the drums, the blips enter
    bars(96, prog_a, None, beat_b, bounce, arp=False)
    bars(100, prog_a, None, beat_b, bounce, arp=False, blips=True, fill=True)
    # 104-135: the themes a whole tone up
    theme_a(104, shift=2, echo_on=True, harmony=True,
            vs=[None, ['split'], ['turn', 'run'], [None, 'lower', None, 'octave']])
    theme_b(120, shift=2, echo_on=True, harmony=True, counter=True,
            vs=[['turn'], None, [None, 'split', 'lower'], ['run', None, None, 'octave']])
    # 136-151: finale, back home
    for k, m in enumerate((mel2, mel1, mel2, mel3)):
        names = prog_b if m is mel2 else prog_a if m is mel1 else prog_c
        late = k >= 2   # the second half: the wide pulse, the counter-line, the busier beat
        bars(136 + 4 * k, names, m, beat_c if late else beat_b, walk if late else bounce,
             echo_on=not late, blips=True, harmony=not late, counter=late,
             lead_ins=wide if late else None, fill=(m is mel3),
             variations=['turn', None, 'run', None] if k % 2 else None)
    # 152-155: outro, 156-159: the last chord rings out
    bars(152, prog_a, mel1b, half_beat, half_bass, echo_on=True)
    bars(156, ['C', 'C', 'C', 'C'], ['C6/16', 'r/16', '~/16', '~/16'], None, ['1/16'],
         blips=True)
    drum_line(s, KD, 156 * 16, 'K', kit)
    s.put(159 * 16, BASS, OFF)
    fade_out(s, HH, 156 * 16 + 4, step=3)
    # The arrangement's level and density: the intro and the drums' entry quieter,
    # the bridge down to the blips and the slow line (the drums out for its first
    # half), the solo and the drum break a step back, the outro fading; the finale
    # plays the second theme's patterns again, as the party comes home.
    s.ride(0, 4, 0.5)
    s.ride(4, 8, 0.7)
    s.ride(8, 16, 0.85)
    s.ride(40, 48, 0.45, 0.6)
    s.thin(40, 44, [KD, SN, HH])
    s.ride(80, 96, 0.8, 0.95)
    s.ride(96, 104, 0.65, 0.8)
    s.ride(152, 160, 0.7, 0.35)
    s.repeat(24, 136, 16)
    return credit(s.finish(), [
        'a party on a sound', 'chip: pulse waves that', 'sweep their width,',
        'a triangle bass, noise', 'drums, 149 bpm'])

