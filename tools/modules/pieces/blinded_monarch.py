"""music1: "blinded monarch" - a brooding lead in D minor, 100 BPM, XM.

Form (bars of 16 rows, 2.4 s each): a four-bar intro where the lead already speaks,
two verses that vary their melody and gain a counter-voice, a chorus on a falling
line with the lead's echo across the stereo field, a break, the verse a tone higher,
the last chorus there, and an outro that fades on the tonic."""

from ..patterns import (Song, OFF, arpeggio_line, bass_line, chord, counter_line, drum_line,
                        echo, fade_out, note, pad_bar, phrase, vary)
from ..synth import (Envelope, Instrument, cymbal, detuned_pad, hat, kick, pluck, pwm_tone,
                     saw_spectrum, snare, swept_saw, tilt)
from .credits import credit

D_MINOR = {2, 4, 5, 7, 9, 10, 1, 0}  # with the raised seventh (C#) and C
E_MINOR = {(p + 2) % 12 for p in D_MINOR}


def compose():
    s = Song('blinded monarch', 'xm', 10, 6, 100, patterns=20)
    LEAD, ECHO, BELL, BASS, P1, P2, P3, DR, HH, CTR = range(10)
    s.pans = [136, 58, 196, 128, 72, 128, 184, 120, 150, 92]
    s.lead = LEAD
    lead = s.add(Instrument(
        pwm_tone('monarch lead', low=0.18, high=0.42, saw_level=0.5, cutoff=10, volume=46),
        volume_env=Envelope([(0, 0), (2, 64), (18, 48), (60, 42)], sustain=3),
        fadeout=1100, vibrato=(0, 40, 3, 20)))
    pad = s.add(Instrument(
        detuned_pad('cold pad', lambda h: tilt(saw_spectrum(h), 5.0), 28, volume=40),
        volume_env=Envelope([(0, 0), (40, 56), (90, 48)], sustain=2),
        pan_env=Envelope([(0, -10), (96, 10), (192, -10)], loop=(0, 2)), fadeout=500))
    bass = s.add(Instrument(
        swept_saw('low saw', harmonics=48, start=28, settle=6, wobble=1.5, pulse=0.3,
                  volume=56),
        volume_env=Envelope([(0, 64), (10, 50), (40, 42)], sustain=2), fadeout=2600))
    bell = s.add(Instrument(
        pluck('glass bell', [(1, 1.0, 1.0), (2, 0.35, 0.6), (3, 0.2, 0.4), (4.2, 0.18, 0.25)],
              decay=0.45, length=1.3, noise_amount=0.05, volume=34)))
    voice = s.add(Instrument(
        pwm_tone('counter voice', low=0.3, high=0.5, harmonics=20, cutoff=5, loop_cycles=64,
                 volume=36),
        volume_env=Envelope([(0, 0), (8, 52), (30, 44)], sustain=2), fadeout=700,
        vibrato=(0, 60, 2, 16)))
    kick_ = s.add(Instrument(kick('kick', start=140, end=44, decay=0.34, volume=60)))
    snare_ = s.add(Instrument(snare('snare', tone=176, noise_decay=0.17, volume=46)))
    hat_ = s.add(Instrument(hat('closed hat', volume=28)))
    ohat = s.add(Instrument(hat('open hat', decay=0.18, length=0.45, seed=14, volume=24)))
    crash = s.add(Instrument(cymbal('crash', volume=30)))
    kit = {'K': (kick_, 60), 'S': (snare_, 46), 'H': (hat_, 28), 'O': (ohat, 26),
           'C': (crash, 34)}

    verse = ['Dm', 'Bb', 'Gm', 'A']
    chorus = ['Dm', 'C', 'Bb', 'A']
    breaks = ['Gm', 'Bb', 'Dm', 'A']
    mel_a1 = ['A4/6 D5/2 F5/4 E5/2 D5/2', 'D5/6 C5/2 Bb4/4 A4/2 Bb4/2',
              'G4/6 Bb4/2 D5/4 C5/2 Bb4/2', 'A4/8 C#5/4 E5/4']
    mel_a2 = ['A4/6 D5/2 F5/4 G5/2 A5/2', 'Bb5/6 A5/2 G5/2 F5/2 D5/4',
              'G5/4 F5/2 E5/2 D5/4 Bb4/4', 'A4/12 r/4']
    mel_b1 = ['>F5/4 E5/2 F5/2 ^A5/8', 'G5/4 E5/2 C5/2 E5/8', 'F5/4 D5/2 Bb4/2 D5/4 F5/4',
              'E5/8 C#5/4 A4/4']
    mel_b2 = ['D5/2 F5/2 A5/4 >D6/4 C6/2 A5/2', 'G5/6 E5/2 C5/4 G5/4',
              'F5/6 D5/2 Bb4/4 F5/4', 'E5/4 C#5/4 E5/4 A5/4']
    mel_brk = ['D5/16', 'F5/8 ^D5/8', 'A4/16', 'C#5/8 ^E5/8']
    half = ('K.........K.....', '........S.......', 'h.H.h.H.h.H.h.H.')
    verse_dr = ('K.....K...K.....', '....S.......S..s', 'h.H.h.H.h.HhhhO.')
    chorus_dr = ('K.....K...K..K..', '....S.......S..s', 'HhHhOhHhHhHhOhHh')
    sparse = ('K.......K.......', '', '....h.......h...')
    walk = ['1/6 1/2 8/2 5/2 1/4', '1/6 1/2 5/4 8/4', '1/6 1/2 8/2 5/2 3/4', '1/4 5/4 8/4 5/4']
    drive = ['>1/2 1/2 8/2 1/2 1/2 5/2 8/2 5/2']
    pedal = ['1/16']
    fills = ['K...S.S.S*S*SsS*', 'K.S.K.S.SsSsS*S*', 'KK..S..SK.S.S*S*']

    def bars(first, names, melody=None, drums=None, bass_text=None, bells=True, pad_on=True,
             shift=0, lead_vol=42, fill=None, crash_first=False, variations=None,
             counter=False, echo_on=False, scale=D_MINOR, shape='arch'):
        chords = [chord(n, 2) for n in names]
        chords = [(r + shift, sh) for r, sh in chords]
        lines = list(melody) if melody else None
        if lines and variations:
            lines = [vary(t, scale, variations[b % len(variations)], seed=first + b)
                     if variations[b % len(variations)] else t for b, t in enumerate(lines)]
        for b, ch_ in enumerate(chords):
            row = 16 * (first + b)
            if pad_on:
                pad_bar(s, (P1, P2, P3), row, ch_, pad, 38, note('A3') + shift)
            if bells:
                arpeggio_line(s, BELL, row, ch_, bell, 28, [0, 1, 2, 3, 2, 1, 0, 2], step=2,
                              octave_shift=2)
            if bass_text:
                bass_line(s, BASS, row, bass_text[b % len(bass_text)], ch_, bass, 52)
            if lines:
                phrase(s, LEAD, row, lines[b], lead, lead_vol, transpose=shift, vib=(4, 3),
                       vib_after=4, shape=shape)
            if drums:
                k, sn, hh = drums
                if fill is not None and b == 3:
                    drum_line(s, DR, row, fills[fill], kit)
                else:
                    drum_line(s, DR, row, k, kit)
                    for i, c in enumerate(sn):
                        if c != '.':
                            drum_line(s, DR, row + i, c, kit)
                drum_line(s, HH, row, hh, kit)
        if counter and lines:
            for b, text in enumerate(counter_line(lines, chords, note('D4') + shift,
                                                  note('D5') + shift)):
                phrase(s, CTR, 16 * (first + b), text, voice, 34, shape='rise')
        if echo_on and lines:
            echo(s, LEAD, ECHO, 3, 0.5, 16 * first, 16 * (first + 4))
        if crash_first:
            s.put(16 * first, HH, note('C4'), crash, 32)

    # 0: intro - pad and bells, the bass pedal, the lead's first phrase from bar 2
    bars(0, verse, None, sparse, pedal)
    s.fx(0, CTR, 'gvol', 64)
    s.fx(0, BELL, 'speed', 6)
    phrase(s, LEAD, 32, 'A4/6 D5/2 F5/8', lead, 36, vib=(4, 3), vib_after=4, shape='rise')
    phrase(s, LEAD, 48, 'E5/8 C#5/4 A4/4', lead, 38, vib=(4, 3), vib_after=4)
    # 4-19: verse, twice, the second time varied and with the counter-voice
    bars(4, verse, mel_a1, half, walk, crash_first=True)
    bars(8, verse, mel_a2, half, walk, fill=0)
    bars(12, verse, mel_a1, verse_dr, walk, variations=['turn', None, 'lower', 'run'],
         counter=True)
    bars(16, verse, mel_a2, verse_dr, walk, fill=1, counter=True, variations=[None, 'split'])
    # 20-35: chorus on the falling line, the lead echoed across
    bars(20, chorus, mel_b1, chorus_dr, drive, crash_first=True, echo_on=True, lead_vol=44)
    bars(24, chorus, mel_b2, chorus_dr, drive, echo_on=True, lead_vol=44)
    bars(28, chorus, mel_b1, chorus_dr, drive, echo_on=True, counter=True,
         variations=['turn', 'run', 'lower', 'octave'], lead_vol=46)
    bars(32, chorus, mel_b2, chorus_dr, drive, fill=2, counter=True, echo_on=True,
         variations=[None, 'turn', None, 'run'], lead_vol=46, shape='rise')
    # 36-43: break, the lead alone over the pad, then an octave up over a half beat
    bars(36, breaks, mel_brk, sparse, pedal, bells=False, lead_vol=38, echo_on=True)
    bars(40, breaks, mel_brk, half, pedal, shift=0, lead_vol=34, fill=0,
         variations=['lower', 'turn', 'lower', 'turn'])
    for r in range(40 * 16, 44 * 16, 16):
        s.put(r + 8, CTR, note('A4') if r % 32 else note('F4'), voice, 30)
    # 44-59: the verse a whole tone up (E minor), fuller
    bars(44, verse, mel_a1, verse_dr, walk, shift=2, crash_first=True, counter=True,
         variations=['turn', 'lower', None, 'run'], scale=E_MINOR)
    bars(48, verse, mel_a2, verse_dr, walk, shift=2, fill=1, counter=True, scale=E_MINOR,
         variations=['split', None, 'turn', None])
    bars(52, chorus, mel_b1, chorus_dr, drive, shift=2, crash_first=True, echo_on=True,
         counter=True, variations=['octave', 'turn', None, 'run'], lead_vol=48,
         scale=E_MINOR)
    bars(56, chorus, mel_b2, chorus_dr, drive, shift=2, fill=2, echo_on=True, counter=True,
         lead_vol=48, scale=E_MINOR, shape='rise')
    # 60-67: back home, the chorus once more with everything
    bars(60, chorus, mel_b2, chorus_dr, drive, crash_first=True, echo_on=True, counter=True,
         variations=['turn', 'octave', 'lower', None], lead_vol=48)
    bars(64, chorus, mel_b1, chorus_dr, drive, fill=0, echo_on=True, counter=True,
         variations=['split', None, 'turn', 'octave'], lead_vol=46, shape='fall')
    # 68-75: outro - the first verse, thinning out
    bars(68, verse, mel_a1, half, walk, crash_first=True, echo_on=True,
         variations=[None, None, 'lower', None], lead_vol=40, shape='fall')
    bars(72, verse, mel_a2, sparse, pedal, bells=True, lead_vol=36, shape='fall')
    # 76-79: the last chord fades
    bars(76, ['Dm', 'Dm', 'Dm', 'Dm'], None, None, pedal, bells=True)
    phrase(s, LEAD, 76 * 16, 'A4/4 D5/4 F5/8 D5/44 r/4', lead, 38, vib=(3, 3), vib_after=4,
           shape='fall')
    echo(s, LEAD, ECHO, 3, 0.5, 76 * 16)
    s.put(79 * 16 + 12, BASS, OFF)
    fade_out(s, HH, 76 * 16 + 8, step=3)
    # The arrangement's level: a quiet opening, the verses growing into the chorus,
    # the break dropping away to the lead and the pad, the outro fading; the last
    # chorus is the middle chorus played again, and the outro opens on the first verse.
    s.ride(0, 4, 0.55)
    s.ride(4, 12, 0.75)
    s.ride(12, 20, 0.85, 0.95)
    s.ride(36, 40, 0.4)
    s.ride(40, 44, 0.5, 0.75)
    s.ride(44, 52, 0.85, 0.95)
    s.ride(72, 76, 0.65, 0.45)
    s.ride(76, 80, 0.5)
    s.repeat(28, 60, 8)
    s.repeat(4, 68, 4)
    return credit(s.finish(), [
        'a slow march in D minor', 'lead: a breathing', 'pulse, a cold pad',
        'that sways, glass bells'])
