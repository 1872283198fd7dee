"""music3: "sparta external remix" - a driving remix in E minor with breaks, 140 BPM, IT.

Written for Impulse Tracker's instrument mode: the bass and the lead open and close
their resonant filters with an envelope on every note, the stabs are cut short by
their volume envelopes, pads and crashes ring on under the next note (new-note
action "continue" or "fade"), and the pads spread across the stereo field with the
pitch they play."""

from ..patterns import (Song, OFF, bass_line, chord, counter_line, drum_line, echo, fade_out,
                        note, pad_bar, phrase, vary)
from ..synth import (Envelope, Instrument, clap, cymbal, detuned_pad, hat, kick, pulse_spectrum,
                     pwm_tone, riser, saw_spectrum, swept_saw, tilt, tom, mix)
from .credits import credit

E_MINOR = {4, 6, 7, 9, 11, 0, 2}


def compose():
    s = Song('sparta external remix', 'it', 12, 6, 140, patterns=16)
    s.mix = 44
    KD, CL, HH, BASS, S1, S2, S3, LEAD, FX, CR, ECHO, CTR = range(12)
    s.pans = [128, 104, 178, 128, 52, 128, 204, 140, 96, 160, 40, 200]
    s.lead = LEAD
    kick_ = s.add(Instrument(kick('punch kick', start=180, end=48, sweep=0.035, decay=0.22,
                                  drive=1.8, volume=64)))
    clap_ = s.add(Instrument(clap('clap', volume=50), pan=112))
    hat_ = s.add(Instrument(hat('hat', decay=0.03, volume=30), nna='cut'))
    ohat = s.add(Instrument(hat('open hat', decay=0.16, length=0.4, seed=14, volume=26),
                            nna='cut'))
    crash = s.add(Instrument(cymbal('crash', seed=15, volume=34), nna='continue',
                             fadeout=200))
    rise = s.add(Instrument(riser('riser', length=2.2, volume=40),
                            pan_env=Envelope([(0, -24), (60, 24), (120, -24)], loop=(0, 2))))
    bass = s.add(Instrument(
        swept_saw('drive bass', harmonics=48, start=36, settle=10, wobble=2, pulse=0.2,
                  volume=54),
        volume_env=Envelope([(0, 64), (6, 52), (30, 46)], sustain=2), fadeout=1600,
        filter=(72, 48), filter_env=Envelope([(0, 24), (4, 8), (14, -8), (40, -12)],
                                             sustain=3)))
    stab = s.add(Instrument(
        detuned_pad('stab', lambda h: tilt(saw_spectrum(h), 10), 32, loop_cycles=64,
                    voices=((0, 0), (1, 0.3), (-1, 0.6), (2, 0.1)),
                    volume=38),
        volume_env=Envelope([(0, 64), (3, 40), (9, 0)]), nna='off', fadeout=800,
        filter=(90, 30), filter_env=Envelope([(0, 16), (6, -10)]), pitch_pan=6))
    lead = s.add(Instrument(
        pwm_tone('hard lead', low=0.2, high=0.45, saw_level=0.6, harmonics=36, cutoff=14,
                 volume=42),
        volume_env=Envelope([(0, 0), (1, 64), (16, 50), (50, 46)], sustain=3), fadeout=900,
        filter=(110, 30), filter_env=Envelope([(0, 18), (10, 0), (40, -4)], sustain=2),
        vibrato=(0, 20, 3, 22)))
    pad = s.add(Instrument(
        detuned_pad('dark pad', lambda h: tilt(mix(pulse_spectrum(h, 0.5),
                                                   saw_spectrum(h, 0.4)), 4), 24,
                    volume=40),
        volume_env=Envelope([(0, 0), (30, 52), (80, 44)], sustain=2), fadeout=300,
        nna='fade', pitch_pan=10,
        pan_env=Envelope([(0, -8), (80, 8), (160, -8)], loop=(0, 2))))
    tom_ = s.add(Instrument(tom('tom', pitch=120, decay=0.2, volume=48)))
    kit = {'K': (kick_, 64), 'C': (clap_, 48), 'H': (hat_, 30), 'O': (ohat, 28),
           'T': (tom_, 46)}

    main = ['Em', 'Em', 'C', 'D']
    lift = ['C', 'D', 'Bm', 'Em']
    riff = ['E5/2 E5/1 E5/1 G5/2 E5/2 F#5/2 E5/2 D5/2 B4/2',
            'E5/2 E5/1 E5/1 G5/2 A5/2 B5/4 A5/2 G5/2',
            'C6/3 B5/3 A5/2 G5/3 F#5/3 E5/2', 'D5/3 E5/3 F#5/2 G5/4 F#5/4']
    riff_end = riff[:3] + ['D5/2 E5/2 F#5/2 A5/2 >B5/8']
    soar = ['G5/6 E5/2 G5/4 ^A5/4', 'F#5/6 D5/2 F#5/4 ^A5/4', 'B5/8 A5/4 F#5/4',
            'G5/6 F#5/2 E5/8']
    four = ('K...K...K...K...', '....C.......C...', '..H...H...H...H.')
    four_busy = ('K...K...K...K...', '....C.......C..c', 'hhOhhhOhhhOhhhOh')
    breakbeat = ('K.....K..K......', '....C.......C.c.', 'HhHhHhHhHhHhHhHh')
    pump = ['1 1 8 1 1 1 8 1 1 1 8 1 1 5 8 5', '1 1 8 1 1 1 8 1 >3 1 8 1 5 1 8 7']
    pump_soft = ['1/2 8/2 1/2 8/2 1/2 8/2 1/2 8/2']

    def bars(first, names, melody=None, drums=None, bass_text=None, stabs=False, pads=False,
             shift=0, crash_first=False, fill=False, bass_vol=52, variations=None,
             counter=False, echo_on=False, lead_vol=42):
        chords = [chord(n, 2) for n in names]
        lines = list(melody) if melody else None
        if lines and variations:
            lines = [vary(t, E_MINOR, variations[b % len(variations)], seed=first + b)
                     if variations[b % len(variations)] else t for b, t in enumerate(lines)]
        for b, ch_ in enumerate(chords):
            row = 16 * (first + b)
            if bass_text:
                bass_line(s, BASS, row, bass_text[(first + b) % len(bass_text)], ch_, bass,
                          bass_vol)
            if stabs:
                for r in ((0, 6, 10) if b % 2 == 0 else (0, 3, 10, 14)):
                    pad_bar(s, (S1, S2, S3), row + r, ch_, stab, 34, note('G4'))
            if pads:
                pad_bar(s, (S1, S2, S3), row, ch_, pad, 40, note('E4'))
            if lines:
                phrase(s, LEAD, row, lines[b], lead, lead_vol, transpose=shift, vib=(5, 3),
                       vib_after=3)
            if drums:
                k, c, h = drums
                if fill and b == 3:
                    drum_line(s, KD, row, 'K...K...K.K.KKKK', kit)
                    drum_line(s, CL, row, '....T...T.T.T*T*', kit)
                else:
                    drum_line(s, KD, row, k, kit)
                    drum_line(s, CL, row, c, kit)
                drum_line(s, HH, row, h, kit)
        if crash_first:
            s.put(16 * first, CR, note('C4'), crash, 36)
        if lines and echo_on:
            echo(s, LEAD, ECHO, 3, 0.45, 16 * first, 16 * (first + 4))
        if lines and counter:
            cl = counter_line(lines, chords, note('E4'), note('E5'))
            for b, text in enumerate(cl):
                phrase(s, CTR, 16 * (first + b), text, pad, 30)

    # 0-3: intro - the riff arrives over the pumping bass at once
    bars(0, main, riff, ('K...K...K...K...', '', '..H...H...H...H.'), pump, bass_vol=40)
    s.fx(0, FX, 'gvol', 64)
    s.fx(0, CR, 'speed', 6)
    bars(4, main, riff_end, four, pump, stabs=True, fill=True, echo_on=True)
    # 8-19: the riff with the stabs, then an octave up
    bars(8, main, riff, four, pump, crash_first=True, echo_on=True,
         variations=[None, 'turn', None, 'run'])
    bars(12, main, riff_end, four, pump, stabs=True, echo_on=True)
    bars(16, main, riff, four_busy, pump, stabs=True, shift=12, fill=True, lead_vol=38,
         variations=['split', None, 'lower', None])
    # 20-27: break, no drums, the pads; then the build
    bars(20, lift, soar, None, pump_soft, pads=True, crash_first=True, echo_on=True)
    bars(24, lift, soar, None, pump_soft, pads=True, variations=['turn', 'lower', None, 'run'])
    for r in range(0, 32, 4):
        s.put(24 * 16 + r, CL, note('C4'), clap_, 30 + r // 2)
    for r in range(32, 48, 2):
        s.put(24 * 16 + r, CL, note('C4'), clap_, 40 + (r - 32) // 2)
    for r in range(48, 64):
        s.put(24 * 16 + r, CL, note('C4'), clap_, 48)
    s.put(24 * 16 + 42, FX, note('C4'), rise, 44)
    for r in range(43, 64):
        s.fx(24 * 16 + r, FX, 'pup', 3)
    # 28-43: soaring theme with its counter-voice, then the riff again
    bars(28, lift, soar, four_busy, pump, stabs=True, crash_first=True, counter=True,
         echo_on=True)
    bars(32, lift, soar, four_busy, pump, stabs=True, shift=12, lead_vol=38, counter=True,
         variations=['turn', None, 'run', 'lower'])
    bars(36, main, riff, four_busy, pump, crash_first=True, echo_on=True,
         variations=['lower', 'turn', None, None])
    bars(40, main, riff_end, four_busy, pump, stabs=True, fill=True)
    # 44-51: breakbeat, the riff's answer on the pads
    bars(44, main, None, breakbeat, pump_soft, stabs=True, crash_first=True)
    for b in range(4):
        s.put((44 + b) * 16 + 8, LEAD, note('B5') if b % 2 else note('E6'), lead, 34)
        s.put((44 + b) * 16 + 14, LEAD, OFF)
    bars(48, lift, soar, breakbeat, pump_soft, stabs=True, fill=True, echo_on=True,
         variations=['split', 'split', None, 'run'])
    # 52-59: last riff, high, and the outro
    bars(52, main, riff, four_busy, pump, stabs=True, shift=12, crash_first=True,
         echo_on=True, lead_vol=40, variations=['turn', None, 'lower', 'octave'])
    bars(56, main, None, four, pump, stabs=True, fill=True)
    # 60-63: the end
    bars(60, ['Em', 'Em', 'Em', 'Em'], ['E5/16', '~/16', '~/16', '~/12 r/4'],
         ('K...............', '', '..H...H...H...H.'), ['1/16'], pads=True,
         crash_first=True)
    s.put(63 * 16 + 8, BASS, OFF)
    fade_out(s, FX, 60 * 16 + 4, step=3)
    # The arrangement's level: the riff arrives quieter and grows, the break drops to
    # the pads and builds back, the breakbeat a step back before the last riff; the
    # riff's return plays its first statement's pattern again.
    s.ride(0, 4, 0.6)
    s.ride(4, 8, 0.75)
    s.ride(8, 12, 0.85)
    s.ride(20, 24, 0.45)
    s.ride(24, 28, 0.5, 0.9)
    s.ride(44, 48, 0.75)
    s.ride(60, 64, 0.8, 0.5)
    s.repeat(8, 36, 4)
    return credit(s.finish(), [
        'a remix in E minor', 'for impulse tracker:', 'filter envelopes on',
        'the bass and the lead,', 'pads that ring on'])
