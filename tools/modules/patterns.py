"""Notes, chords, phrases and the song's grid of rows.

A piece is written on one long timeline of rows (a phrase may start in the bar before,
a fill may cross into the next pattern) and cut into 64-row patterns at the end;
patterns that came out identical are stored once and ordered twice, as a tracker
musician would. Helpers write melodies with dynamics (accents, swells, softer passing
notes), vary them (neighbour notes, turns, octave lifts, other endings), derive
counter-lines and echoes, and lay down chords, arpeggios, bass lines and drums.
"""

NOTE_INDEX = {'C': 0, 'D': 2, 'E': 4, 'F': 5, 'G': 7, 'A': 9, 'B': 11}
OFF = 'off'
PATTERN_ROWS = 64


def note(name):
    """'C4' is 48 (the C-4 of a tracker), 'F#3', 'Bb5'."""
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
    'sus2': (0, 2, 7), 'add9': (0, 4, 7, 14), 'm9': (0, 3, 7, 10, 14),
}


def chord(name, octave=3):
    """'Dm' -> (root note in the octave, intervals)."""
    if len(name) > 1 and name[1] in '#b':
        root, shape = name[:2], name[2:]
    else:
        root, shape = name[:1], name[1:]
    return note(root + str(octave)), CHORD_SHAPES[shape]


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
    return sorted(set(out))


def jitter(*key):
    """A small deterministic offset -2..2 from the arguments: the unevenness of a hand."""
    h = 2166136261
    for k in key:
        h = ((h ^ (hash_int(k))) * 16777619) & 0xFFFFFFFF
    return (h >> 7) % 5 - 2


def hash_int(k):
    if isinstance(k, int):
        return k & 0xFFFFFFFF
    h = 0
    for ch in str(k):
        h = (h * 31 + ord(ch)) & 0xFFFFFFFF
    return h


class Cell:
    __slots__ = ('note', 'ins', 'vol', 'fx', 'pan')

    def __init__(self):
        self.note = None   # 0..119 (C-0 = 0), OFF, or None
        self.ins = None    # 1-based instrument number or None
        self.vol = None    # 0..64 or None
        self.fx = None     # (kind, a, b) or None
        self.pan = None    # 0..255 or None

    def empty(self):
        return (self.note is None and self.ins is None and self.vol is None
                and self.fx is None and self.pan is None)

    def key(self):
        return (self.note, self.ins, self.vol, self.fx, self.pan)


class Pattern:
    def __init__(self, channels, rows):
        self.rows = rows
        self.channels = channels
        self.cells = [[Cell() for _ in range(channels)] for _ in range(rows)]

    def key(self):
        return tuple(c.key() for row in self.cells for c in row)


class Song:
    """A piece on one timeline of rows; finish() cuts it into patterns."""

    def __init__(self, title, fmt, channels, speed, tempo, patterns):
        self.title = title
        self.fmt = fmt
        self.channels = channels
        self.speed = speed
        self.tempo = tempo
        self.rows = patterns * PATTERN_ROWS
        self.instruments = []
        self.grid = {}
        self.pans = [128] * channels  # 0..255 per channel
        self.global_volume = 64       # 0..64
        self.mix = 48                 # master / mix volume for S3M and IT
        self.separation = 128         # IT stereo separation 0..128
        self.lead = 0                 # the channel of the melody
        self.composer = ''
        self.message = []             # lines of the song message
        self.patterns = []
        self.order = []

    def add(self, instrument):
        self.instruments.append(instrument)
        return len(self.instruments)

    def cell(self, row, ch):
        c = self.grid.get((row, ch))
        if c is None:
            c = self.grid[(row, ch)] = Cell()
        return c

    def put(self, row, ch, n=None, ins=None, vol=None, fx=None, pan=None):
        if not 0 <= row < self.rows:
            return
        c = self.cell(row, ch)
        if n is not None:
            c.note = n
            c.ins = ins if n is not OFF else None
        if vol is not None:
            c.vol = max(0, min(64, int(round(vol))))
        if fx is not None:
            c.fx = fx
        if pan is not None:
            c.pan = max(0, min(255, int(pan)))

    def fx(self, row, ch, kind, a=0, b=0):
        self.put(row, ch, fx=(kind, a, b))

    def seconds(self):
        return self.rows * self.speed * 2.5 / self.tempo

    # -- arrangement: what a musician does to whole sections ------------------------
    # Bars are 16 rows; a pattern holds four. These run after the notes are written
    # and before finish(): ride and thin first, repeat last, so a repeat copies the
    # section as it finally sounds.

    def ride(self, first_bar, last_bar, start, end=None, channels=None):
        """Rides the level of bars first_bar to last_bar - 1: every written volume is
        scaled by a factor that goes from start to end across the stretch (a swell or a
        fade when they differ), on the given channels or on all of them."""
        end = start if end is None else end
        lo, hi = 16 * first_bar, 16 * last_bar
        for (row, ch), c in self.grid.items():
            if not lo <= row < hi or c.vol is None:
                continue
            if channels is not None and ch not in channels:
                continue
            factor = start + (end - start) * (row - lo) / max(1, hi - lo - 1)
            c.vol = max(1 if c.vol else 0, min(64, int(round(c.vol * factor))))

    def thin(self, first_bar, last_bar, channels):
        """Takes the given channels out of bars first_bar to last_bar - 1, as a breakdown
        thins the texture: their cells go, and a note still ringing is stopped."""
        lo, hi = 16 * first_bar, 16 * last_bar
        for key in [k for k in self.grid if lo <= k[0] < hi and k[1] in channels]:
            del self.grid[key]
        for ch in channels:
            self.put(lo, ch, OFF)

    def repeat(self, src_bar, dst_bar, bars):
        """Plays bars src_bar.. again at dst_bar, exactly: what was written at the
        destination goes, so the cut patterns come out identical and the order list
        plays the same pattern twice, as a tracker musician reuses a chorus."""
        assert src_bar % 4 == 0 and dst_bar % 4 == 0 and bars % 4 == 0
        lo, hi, shift = 16 * dst_bar, 16 * (dst_bar + bars), 16 * (dst_bar - src_bar)
        for key in [k for k in self.grid if lo <= k[0] < hi]:
            del self.grid[key]
        for (row, ch), c in list(self.grid.items()):
            if 16 * src_bar <= row < 16 * (src_bar + bars):
                copy = self.grid[(row + shift, ch)] = Cell()
                copy.note, copy.ins, copy.vol, copy.fx, copy.pan = c.key()

    def finish(self):
        """Makes the instruments' samples for the notes they play, then cuts the
        timeline into patterns, storing identical ones once."""
        low, high = {}, {}
        current = {}
        for (row, ch), c in sorted(self.grid.items()):
            if isinstance(c.note, int) and (c.ins or ch in current):
                ins = c.ins or current[ch][0]   # a glide keeps the instrument
                current[ch] = (ins, c.note)
                low[ins] = min(low.get(ins, c.note), c.note)
                high[ins] = max(high.get(ins, c.note), c.note)
            if c.fx and c.fx[0] == 'arp' and ch in current:
                ins, n = current[ch]  # an arpeggio plays above the written note
                high[ins] = max(high[ins], n + max(c.fx[1], c.fx[2]))
        for k, ins in enumerate(self.instruments):
            ins.resolve(low.get(k + 1, 48), high.get(k + 1, 48))
        seen = {}
        for start in range(0, self.rows, PATTERN_ROWS):
            p = Pattern(self.channels, PATTERN_ROWS)
            for r in range(PATTERN_ROWS):
                for ch in range(self.channels):
                    c = self.grid.get((start + r, ch))
                    if c is not None:
                        p.cells[r][ch] = c
            k = p.key()
            if k not in seen:
                seen[k] = len(self.patterns)
                self.patterns.append(p)
            self.order.append(seen[k])
        return self


# ----------------------------------------------------------------------------------
# Phrases
# ----------------------------------------------------------------------------------

MARKS = '>^'


def split_mark(name):
    """'>A5' -> ('>', 'A5'): the marks before a note ('>' accent, '^' glide to it)."""
    bare = name.lstrip(MARKS)
    return name[:len(name) - len(bare)], bare


def parse_phrase(text):
    """'A4/6 D5/2 r/4 ~/4' -> [(row, note or OFF or None, length, marks)]. 'r' rests
    (note off), '~' holds the previous note; '>' before a note accents it, '^' glides
    to it from the note before (tone portamento)."""
    out, row = [], 0
    for tok in text.split():
        name, _, length = tok.partition('/')
        length = int(length) if length else 1
        marks, name = split_mark(name)
        if name == 'r':
            out.append((row, OFF, length, ''))
        elif name == '~':
            out.append((row, None, length, ''))
        else:
            out.append((row, note(name), length, marks))
        row += length
    return out, row


def tokens(text):
    return [(t.partition('/')[0], int(t.partition('/')[2] or 1)) for t in text.split()]


def untokens(toks):
    return ' '.join('%s/%d' % (n, ln) for n, ln in toks)


def shift_name(name, semis):
    names = ['C', 'C#', 'D', 'Eb', 'E', 'F', 'F#', 'G', 'Ab', 'A', 'Bb', 'B']
    marks, bare = split_mark(name)
    n = note(bare) + semis
    return marks + names[n % 12] + str(n // 12)


def scale_step(name, scale, steps):
    """The note steps scale degrees above (or below) name; scale: pitch classes."""
    n = note(split_mark(name)[1])
    k = 0
    direction = 1 if steps > 0 else -1
    while k < abs(steps):
        n += direction
        if n % 12 in scale:
            k += 1
    return shift_name('C0', n)


def vary(text, scale, kind, seed=0):
    """A variation of a bar of melody:
    'turn'    the longest note becomes note, the step above, note
    'lower'   a long note gets a lower neighbour before it
    'run'     the last long note is reached by a short scale run
    'octave'  the last note an octave away (up, or down from above A-5)
    'split'   long notes re-struck in eighths"""
    toks = tokens(text)
    notes = [i for i, (n, ln) in enumerate(toks) if n not in ('r', '~')]
    if not notes:
        return text
    longest = max(notes, key=lambda i: (toks[i][1], -((i + seed) % 3)))
    n, ln = toks[longest]
    if kind == 'turn' and ln >= 4:
        up = scale_step(n, scale, 1)
        toks[longest:longest + 1] = [(n, ln - 2), (up, 1), (n, 1)]
    elif kind == 'lower' and ln >= 4:
        low = scale_step(n, scale, -1)
        toks[longest:longest + 1] = [(low, 1), (n, ln - 1)]
    elif kind == 'run':
        last = notes[-1]
        n, ln = toks[last]
        if ln >= 4:
            a = scale_step(n, scale, -2)
            b = scale_step(n, scale, -1)
            toks[last:last + 1] = [(a, 1), (b, 1), (n, ln - 2)]
    elif kind == 'octave':
        # The last note leaps an octave: up from the middle, down from high up.
        last = notes[-1]
        n, ln = toks[last]
        toks[last] = (shift_name(n, 12 if note(split_mark(n)[1]) < note('A5') else -12), ln)
    elif kind == 'split':
        out = []
        for n, ln in toks:
            if n not in ('r', '~') and ln >= 4 and ln % 2 == 0:
                out += [(n, 2)] * (ln // 2)
            else:
                out.append((n, ln))
        toks = out
    return untokens(toks)


def phrase(song, ch, row, text, ins, vol, transpose=0, vib=None, vib_after=3,
           shape='arch'):
    """Writes a melody with dynamics. vol is the phrase's level; notes on the beat sit
    a little above it, passing notes below, accented notes ('>') higher, and the
    phrase swells ('arch'), grows ('rise') or falls ('fall') over its length. Long
    notes get vibrato after vib_after rows, deepening as they are held."""
    events, length = parse_phrase(text)
    count = max(1, len(events))
    for k, (r, n, ln, marks) in enumerate(events):
        accent = '>' in marks
        at = row + r
        if n is None:
            continue
        if n is OFF:
            song.put(at, ch, OFF)
            continue
        pos = k / count
        if shape == 'arch':
            curve = 4 * pos * (1 - pos) * 6 - 2
        elif shape == 'rise':
            curve = 6 * pos - 3
        elif shape == 'fall':
            curve = 3 - 6 * pos
        else:
            curve = 0
        beat = 3 if r % 4 == 0 else -3 if r % 2 else 0
        v = vol + curve + beat + (6 if accent else 0) + (2 if ln >= 6 else 0) \
            + jitter(ch, at, n)
        if '^' in marks and k > 0:
            # A glide: the new pitch without striking again, reached within two rows.
            song.put(at, ch, n + transpose, None, min(64, v), fx=('porta', 0x20, 0))
            song.fx(at + 1, ch, 'porta', 0, 0)
        else:
            song.put(at, ch, n + transpose, ins, min(64, v))
        if vib and ln > vib_after:
            depth = vib[1]
            for j in range(max(vib_after, 2 if '^' in marks else 0), ln):
                d = min(depth, 1 + (j - vib_after) // 2)  # the vibrato deepens as it is held
                song.fx(at + j, ch, 'vib', vib[0], d)
    return length


def melody_notes(text, row=0, transpose=0):
    """[(row, note, length)] of the sounding notes of a phrase."""
    events, _ = parse_phrase(text)
    return [(row + r, n + transpose, ln) for r, n, ln, _ in events if n not in (None, OFF)]


def counter_line(lead_bars, chords, low, high, step=8):
    """A second voice against the lead: every step rows a chord tone in [low, high),
    the one nearest the last (so it moves by steps), avoiding the lead's own note and,
    where the lead rises, preferring to fall (contrary motion). Returns one phrase
    text per bar."""
    bars = []
    prev = (low + high) // 2
    last_lead = None
    for text, (root, shape) in zip(lead_bars, chords):
        notes = melody_notes(text) if text else []
        toks = []
        for at in range(0, 16, step):
            sounding = [n for r, n, ln in notes if r <= at < r + ln]
            lead = sounding[0] if sounding else last_lead
            tones = [n for n in range(low, high)
                     if (n - root) % 12 in [s % 12 for s in shape]]
            tones = [n for n in tones if lead is None or (n - lead) % 12 != 0] or tones
            rising = lead is not None and last_lead is not None and lead > last_lead

            def cost(n):
                c = abs(n - prev)
                if rising and n > prev:
                    c += 3
                if n == prev:
                    c += 1  # prefer a little movement
                if (n - root) % 12 in (shape[1] % 12, shape[-1] % 12):
                    c -= 1  # third and seventh colour the chord
                return c
            pick = min(tones, key=lambda n: (cost(n), n))
            if toks and pick == prev and toks[-1][0] == pick:
                toks[-1] = (pick, toks[-1][1] + step)   # the same note: held, not struck
            else:
                toks.append((pick, step))
            prev = pick
            if lead is not None:
                last_lead = lead
        bars.append(' '.join('%s/%d' % (shift_name('C0', n), ln) for n, ln in toks))
    return bars


def echo(song, src, dst, delay, level=0.55, first=0, last=None, transpose=0):
    """Copies the notes of channel src to dst, delay rows later and softer: the
    tracker's echo, on another channel (and so another place in the stereo field)."""
    last = song.rows if last is None else last
    for (row, ch), c in sorted(song.grid.items()):
        if ch != src or not first <= row < last or c.note is None:
            continue
        if c.note is OFF:
            song.put(row + delay, dst, OFF)
        else:
            v = (c.vol if c.vol is not None else 48) * level
            song.put(row + delay, dst, c.note + transpose, c.ins, v)


def drum_line(song, ch, row, text, kit, step=1, vol_scale=1.0, pans=None):
    """One character per row: a kit letter, lower case for a ghost note, '.' nothing,
    '*' the last hit again as a roll (retriggered twice a row). Hits on the beat are
    a touch louder than those between. pans: places in the stereo field the hits walk
    through, one per hit."""
    last = None
    hits = 0
    for i, chr_ in enumerate(text.replace(' ', '')):
        if chr_ == '.':
            continue
        if chr_ == '*':
            if last:
                ins, vol = kit[last]
                at = row + i * step
                song.put(at, ch, note('C4'), ins, (vol * 3 // 4) * vol_scale,
                         fx=('retrig', 3, 0))
            continue
        last = chr_.upper()
        if pans:
            song.put(row + i * step, ch, pan=pans[hits % len(pans)])
        hits += 1
        ins, vol = kit[chr_.upper()]
        if chr_.islower():
            vol = vol * 9 // 16
        elif i % 4 != 0:
            vol -= 3
        at = row + i * step
        song.put(at, ch, note('C4'), ins, (vol + jitter('d', ch, at)) * vol_scale)


def bass_line(song, ch, row, text, chord_, ins, vol, octave=0):
    """Tokens of a bass bar, with /length as in phrases: '1', '3', '5', '7', '8' and '9'
    are the chord's root, third, fifth, minor seventh, octave and ninth; '2', '4' and
    '6' the scale steps between; '1-' and '5-' the root and fifth an octave down;
    'r' a rest, '~' holds; a '>' accents."""
    root, shape = chord_
    third = shape[1]
    fifth = shape[2] if len(shape) > 2 else 7
    degree = {'1': 0, '3': third, '5': fifth, '8': 12, '7': 10,
              '9': 14, '1-': -12, '5-': fifth - 12, '4': 5, '2': 2,
              '6': 8 if third == 3 else 9}
    r = row
    for tok in text.split():
        name, _, length = tok.partition('/')
        length = int(length) if length else 1
        marks, name = split_mark(name)
        accent = '>' in marks
        if name == 'r':
            song.put(r, ch, OFF)
        elif name != '~':
            v = vol + (5 if accent else 0) + (2 if (r - row) % 4 == 0 else -2) \
                + jitter('b', ch, r)
            song.put(r, ch, root + degree[name] + 12 * octave, ins, v)
        r += length


def arpeggio_line(song, ch, row, chord_, ins, vol, order, step=2, octave_shift=1,
                  length=16):
    root, shape = chord_
    tones = list(shape) + [s + 12 for s in shape]
    for i, k in enumerate(order * (length // (len(order) * step) + 1)):
        r = i * step
        if r >= length:
            break
        v = vol + (3 if r % 8 == 0 else 0) + jitter('a', ch, row + r)
        song.put(row + r, ch, root + tones[k % len(tones)] + 12 * octave_shift, ins, v)


def pad_bar(song, chans, row, chord_, ins, vol, low):
    for ch, n in zip(chans, voiced(chord_, low)):
        song.put(row, ch, n, ins, vol)


def fade_out(song, ch, first_row, last_row=None, step=3, stepped=False):
    """The global volume down to nothing from first_row to last_row. S3M has no slide
    of the global volume, so there (stepped) the volume is set lower and lower."""
    last_row = song.rows if last_row is None else last_row
    rows = list(range(first_row, last_row, step))
    if stepped:
        for k, r in enumerate(rows):
            song.fx(r, ch, 'gvol', 64 - 64 * (k + 1) // len(rows))
        return
    per_row = 64.0 / max(1, len(rows))
    amount = max(1, min(15, int(round(per_row / (song.speed - 1)))))
    for r in rows:
        song.fx(r, ch, 'gslide', 0, amount)


def swell(song, chans, row, rows, speed=1):
    """A volume slide up on each channel from row for rows rows: a pad that breathes
    in, for formats whose instruments have no envelopes."""
    for ch in chans:
        for r in range(row + 1, row + rows):
            song.fx(r, ch, 'vslide', speed, 0)
