# SPDX-License-Identifier: MIT
"""A small synthesizer for the game's effects and music (stdlib only: math, array, wave).

Music loops are rendered on a circular buffer: a note's tail that runs past the end wraps to
the start, so the last sample flows into the first and the loop has no click. Jingles are
rendered on a plain buffer with a tail of silence, so they end."""

import array
import math
import random
import wave

RATE = 22050
TAU = 2 * math.pi


class Buffer:
    def __init__(self, seconds, loop=False):
        self.n = int(round(seconds * RATE))
        self.s = array.array("f", bytes(4 * self.n))
        self.loop = loop

    def add(self, i, v):
        if self.loop:
            self.s[i % self.n] += v
        elif 0 <= i < self.n:
            self.s[i] += v


def midi(m):
    return 440.0 * 2 ** ((m - 69) / 12.0)


def osc(kind, phase):
    p = phase % 1.0
    if kind == "sine":
        return math.sin(TAU * p)
    if kind == "square":
        return 1.0 if p < 0.5 else -1.0
    if kind == "pulse":
        return 1.0 if p < 0.25 else -1.0
    if kind == "saw":
        return 2.0 * p - 1.0
    if kind == "tri":
        return 4.0 * p - 1.0 if p < 0.5 else 3.0 - 4.0 * p
    raise ValueError(kind)


def note(buf, t0, dur, freq, kind="square", vol=0.2, a=0.005, d=0.08, s=0.6, r=0.08, freq_end=None,
         vibrato=0.0):
    """ADSR note; freq glides exponentially to freq_end when given."""
    start = int(t0 * RATE)
    held = int(dur * RATE)
    total = held + int(r * RATE)
    na, nd = max(1, int(a * RATE)), max(1, int(d * RATE))
    phase = 0.0
    ratio = (freq_end / freq) ** (1.0 / max(1, total)) if freq_end else 1.0
    f = freq
    for k in range(total):
        if k < na:
            e = k / na
        elif k < na + nd:
            e = 1.0 - (1.0 - s) * (k - na) / nd
        else:
            e = s
        if k >= held:
            e *= 1.0 - (k - held) / max(1, total - held)
        ff = f * (1.0 + vibrato * math.sin(TAU * 5.5 * k / RATE)) if vibrato else f
        phase += ff / RATE
        buf.add(start + k, vol * e * osc(kind, phase))
        f *= ratio


def bell(buf, t0, freq, vol=0.2, length=0.8):
    for mult, amp in ((1.0, 1.0), (2.0, 0.5), (3.0, 0.25), (4.2, 0.12)):
        note(buf, t0, 0.0, freq * mult, "sine", vol * amp, a=0.002, d=0.001, s=1.0, r=length / mult)


def noise_hit(buf, t0, dur, vol=0.2, tone=0.5, seed=1, decay=None, sweep=None):
    """Filtered noise; tone in (0, 1] is the low-pass coefficient, sweep moves it linearly."""
    rng = random.Random(seed)
    start = int(t0 * RATE)
    n = int(dur * RATE)
    y = 0.0
    for k in range(n):
        c = tone if sweep is None else tone + (sweep - tone) * k / n
        y += c * (rng.uniform(-1, 1) - y)
        e = (1.0 - k / n) ** (decay or 1.0)
        buf.add(start + k, vol * e * y)


def kick(buf, t0, vol=0.5):
    note(buf, t0, 0.0, 140, "sine", vol, a=0.001, d=0.001, s=1.0, r=0.16, freq_end=42)


def snare(buf, t0, vol=0.2, seed=3):
    noise_hit(buf, t0, 0.14, vol, 0.6, seed, decay=2.0)
    note(buf, t0, 0.0, 220, "tri", vol * 0.5, a=0.001, d=0.001, s=1.0, r=0.06, freq_end=160)


def hat(buf, t0, vol=0.07, seed=5):
    noise_hit(buf, t0, 0.035, vol, 0.95, seed, decay=3.0)


def save(buf, path, peak=0.89):
    if not buf.loop:
        # A one-shot starts and ends at silence: 2 ms in, 30 ms out, so neither edge pops.
        fin, fout = int(0.002 * RATE), int(0.03 * RATE)
        for k in range(min(fin, buf.n)):
            buf.s[k] *= k / fin
        for k in range(min(fout, buf.n)):
            buf.s[buf.n - 1 - k] *= k / fout
    m = max(1e-9, max(abs(v) for v in buf.s))
    g = peak / m
    out = array.array("h", (int(max(-32767, min(32767, round(v * g * 32767)))) for v in buf.s))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(out.tobytes())


# ----------------------------------------------------------------------------------------------
# Effects


def se_blip(f0, f1, dur, kind="square", vol=0.4, extra=None):
    def make():
        b = Buffer(dur + 0.06)
        note(b, 0.0, dur * 0.6, f0, kind, vol, a=0.001, d=0.02, s=0.7, r=dur * 0.4, freq_end=f1)
        if extra:
            extra(b)
        return b

    return make


def se_click(b):
    noise_hit(b, 0.0, 0.012, 0.5, 0.9, 9, decay=2.0)


def se_arp(notes, step, kind="pulse", vol=0.25):
    def make():
        b = Buffer(step * len(notes) + 0.25)
        for i, m in enumerate(notes):
            note(b, i * step, step * 0.9, midi(m), kind, vol, a=0.002, d=0.04, s=0.6, r=0.12)
        return b

    return make


def se_whoosh(up):
    def make():
        b = Buffer(0.36)
        noise_hit(b, 0.0, 0.34, 0.7, 0.05 if up else 0.5, 21, decay=0.8, sweep=0.5 if up else 0.05)
        note(b, 0.0, 0.2, 300 if up else 900, "sine", 0.15, a=0.05, d=0.1, s=0.5, r=0.12,
             freq_end=900 if up else 250)
        return b

    return make


def se_attention():
    b = Buffer(1.5)
    for i, (t, m) in enumerate(((0.0, 88), (0.16, 95), (0.5, 88), (0.66, 95))):
        bell(b, t, midi(m), 0.25 if i < 2 else 0.18, 0.7)
    return b


def se_turbo(up):
    def make():
        b = Buffer(0.55)
        if up:
            note(b, 0.0, 0.32, 180, "saw", 0.3, a=0.01, d=0.05, s=0.9, r=0.1, freq_end=1800)
            note(b, 0.0, 0.32, 182, "square", 0.12, a=0.01, d=0.05, s=0.9, r=0.1, freq_end=1820)
            bell(b, 0.3, midi(96), 0.2, 0.25)
        else:
            note(b, 0.0, 0.3, 1400, "saw", 0.3, a=0.005, d=0.05, s=0.9, r=0.15, freq_end=120)
            note(b, 0.0, 0.3, 1410, "square", 0.1, a=0.005, d=0.05, s=0.9, r=0.15, freq_end=121)
        return b

    return make


def se_freeze0():
    # Laser drop into a deep boom: the classic "the machine just froze" hit.
    b = Buffer(1.8)
    note(b, 0.0, 0.7, 2600, "saw", 0.35, a=0.002, d=0.05, s=0.9, r=0.3, freq_end=60)
    note(b, 0.0, 0.7, 2620, "square", 0.15, a=0.002, d=0.05, s=0.9, r=0.3, freq_end=61)
    note(b, 0.55, 0.1, 90, "sine", 0.8, a=0.002, d=0.1, s=0.8, r=1.1, freq_end=30)
    noise_hit(b, 0.55, 1.1, 0.5, 0.08, 31, decay=2.5)
    return b


def se_freeze1():
    # Shatter: bright noise burst and ringing shards over a sub drop.
    b = Buffer(1.6)
    noise_hit(b, 0.0, 0.5, 0.8, 0.95, 41, decay=2.0)
    for i, m in enumerate((96, 101, 103, 108)):
        bell(b, 0.01 + i * 0.03, midi(m), 0.18, 0.9)
    note(b, 0.0, 0.2, 120, "sine", 0.8, a=0.002, d=0.1, s=0.8, r=1.0, freq_end=28)
    return b


def se_freeze2():
    # The big one (a mode's first freeze): a rising whine, a dead stop, then an impact and rumble.
    b = Buffer(2.9)
    note(b, 0.0, 0.9, 200, "saw", 0.25, a=0.3, d=0.1, s=1.0, r=0.01, freq_end=3000, vibrato=0.01)
    note(b, 0.0, 0.9, 201, "square", 0.12, a=0.3, d=0.1, s=1.0, r=0.01, freq_end=3010)
    t = 1.05
    note(b, t, 0.2, 70, "sine", 0.9, a=0.001, d=0.1, s=0.9, r=1.4, freq_end=25)
    note(b, t, 0.05, 140, "square", 0.3, a=0.001, d=0.05, s=0.5, r=0.4, freq_end=40)
    noise_hit(b, t, 1.5, 0.6, 0.12, 51, decay=2.0)
    noise_hit(b, t, 0.25, 0.6, 0.9, 52, decay=3.0)
    bell(b, t + 0.02, midi(84), 0.2, 1.3)
    return b


def se_puchu(k):
    # "Puchun": everything cuts out with a short digital blip; five pitches and lengths.
    f0 = [1600, 1900, 1300, 2200, 1750][k]
    dur = [0.08, 0.07, 0.1, 0.06, 0.12][k]

    def make():
        b = Buffer(0.45)
        noise_hit(b, 0.0, 0.015, 0.7, 0.9, 60 + k, decay=1.5)
        note(b, 0.0, dur, f0, "square", 0.45, a=0.001, d=0.01, s=0.9, r=0.05, freq_end=f0 / 12)
        note(b, 0.0, dur, f0 / 2, "sine", 0.3, a=0.001, d=0.01, s=0.9, r=0.05, freq_end=f0 / 24)
        if k in (2, 4):  # a second short echo for the longer variants
            note(b, dur + 0.08, dur * 0.5, f0 / 2, "square", 0.15, a=0.001, d=0.01, s=0.9, r=0.04,
                 freq_end=f0 / 20)
        return b

    return make


SE = {
    "Btn01_ON.wav": se_blip(1200, 1800, 0.07, extra=se_click),
    "Btn01_OFF.wav": se_blip(1700, 900, 0.08, extra=se_click),
    "Btn02_ON.wav": se_blip(880, 1320, 0.05, "pulse", extra=se_click),
    "Btn02_OFF.wav": se_blip(660, 390, 0.07, "pulse", extra=se_click),
    "Mode_OPEN.wav": se_arp([72, 76, 79, 84], 0.045),
    "Mode_CLOSE.wav": se_arp([84, 79, 76, 72], 0.045),
    "Swipe_OPEN.wav": se_whoosh(True),
    "Swipe_CLOSE.wav": se_whoosh(False),
    "Attention.wav": se_attention,
    "Turbo_ON.wav": se_turbo(True),
    "Turbo_OFF.wav": se_turbo(False),
    "Movrik_SE_000.wav": se_freeze0,
    "Movrik_SE_001.wav": se_freeze1,
    "Movrik_SE_002.wav": se_freeze2,
}
for _k in range(5):
    SE["SE_Puchu_%03d.wav" % _k] = se_puchu(_k)


# ----------------------------------------------------------------------------------------------
# Music

CHORDS = {  # root midi note and minor/major third
    "Am": (57, [0, 3, 7]), "F": (53, [0, 4, 7]), "G": (55, [0, 4, 7]), "E": (52, [0, 4, 7]),
    "Dm": (50, [0, 3, 7]), "Bb": (46, [0, 4, 7]), "C": (48, [0, 4, 7]), "A": (45, [0, 4, 7]),
    "Em": (52, [0, 3, 7]), "D": (50, [0, 4, 7]), "B": (47, [0, 4, 7]), "Cm": (48, [0, 3, 7]),
    "Ab": (44, [0, 4, 7]), "Eb": (51, [0, 4, 7]),
}


def groove(b, bpm, bars, chords, melody, lead="square", drums="four", arp=True, bass="saw"):
    beat = 60.0 / bpm
    bar = 4 * beat
    for i in range(bars):
        t = i * bar
        root, iv = CHORDS[chords[i % len(chords)]]
        # bass on eighths, octave jumps
        for k in range(8):
            m = root - 12 + (12 if k % 2 else 0)
            note(b, t + k * beat / 2, beat / 2 * 0.7, midi(m), bass, 0.16, a=0.003, d=0.05, s=0.5, r=0.03)
        # chord stabs / arpeggio
        if arp:
            for k in range(16):
                m = root + 12 + iv[k % 3] + (12 if (k // 3) % 2 else 0)
                note(b, t + k * beat / 4, beat / 4 * 0.6, midi(m), "pulse", 0.045, a=0.002, d=0.03, s=0.4,
                     r=0.03)
        else:
            for k in (0, 1.5, 2.5):
                for x in iv:
                    note(b, t + k * beat, beat * 0.4, midi(root + 12 + x), "pulse", 0.05, a=0.002, d=0.05,
                         s=0.5, r=0.05)
        # drums
        for k in range(4):
            if drums == "four" or k % 2 == 0:
                kick(b, t + k * beat, 0.45)
            if k % 2 == 1:
                snare(b, t + k * beat, 0.16, seed=3 + i * 4 + k)
        for k in range(8):
            hat(b, t + k * beat / 2 + beat / 4, 0.05, seed=100 + i * 8 + k)
    # melody: list of (beat position, length in beats, midi)
    for pos, ln, m in melody:
        note(b, pos * beat, ln * beat * 0.9, midi(m), lead, 0.12, a=0.005, d=0.06, s=0.7, r=0.06,
             vibrato=0.004)


def mel(seq, start=0.0):
    """'m:len' tokens, 'r:len' for rests, into (beat, len, midi) triples."""
    out, p = [], start
    for tok in seq.split():
        m, ln = tok.split(":")
        ln = float(ln)
        if m != "r":
            out.append((p, ln, int(m)))
        p += ln
    return out


def music_title():
    b = Buffer(16.0, loop=True)  # 120 BPM, 8 bars
    phrase = ("81:1 79:0.5 77:0.5 76:1 72:1 74:1.5 76:0.5 77:1 79:1 "
              "81:0.5 84:0.5 83:1 79:1 76:1 80:2 r:2 ")
    groove(b, 120, 8, ["Am", "F", "G", "E"], mel(phrase * 2), lead="square", arp=True)
    return b


def music_mission(level):
    if level == 1:
        b = Buffer(9.6, loop=True)  # 150 BPM, 6 bars
        phrase = "74:1 r:0.5 74:0.5 77:1 76:1 74:0.5 72:0.5 70:1 72:2 69:1 73:1 76:1 r:1 81:2 79:1 76:1 " \
                 "74:1 r:0.5 74:0.5 77:1 81:1 79:2 76:2"
        groove(b, 150, 6, ["Dm", "Bb", "C", "A", "Dm", "A"], mel(phrase), lead="pulse", arp=True)
    elif level == 2:
        b = Buffer(8.0, loop=True)  # 180 BPM, 6 bars
        phrase = "76:0.5 76:0.5 79:0.5 76:0.5 83:1 81:1 79:0.5 78:0.5 76:1 74:2 " \
                 "76:0.5 76:0.5 79:0.5 81:0.5 83:1 86:1 84:1 83:1 81:2 " \
                 "79:1 78:1 76:1 75:1 76:4"
        groove(b, 180, 6, ["Em", "C", "D", "B", "Em", "B"], mel(phrase), lead="square", arp=True)
    else:
        b = Buffer(6.4, loop=True)  # 150 BPM, 4 bars, urgent
        phrase = "84:0.5 83:0.5 84:0.5 86:0.5 87:1 86:1 84:0.5 83:0.5 80:0.5 83:0.5 84:2 " \
                 "87:0.5 86:0.5 84:0.5 83:0.5 80:1 79:1 80:0.5 83:0.5 84:0.5 86:0.5 87:2"
        groove(b, 150, 4, ["Cm", "Ab", "Eb", "G"], mel(phrase), lead="saw", arp=True)
    return b


def music_result1():
    # Fanfare that ends on a held major chord.
    b = Buffer(4.6)
    beat = 60.0 / 140
    fan = mel("72:0.5 76:0.5 79:0.5 84:1.5 r:0.5 79:0.5 84:0.5 88:0.5 91:3")
    for pos, ln, m in fan:
        note(b, pos * beat, ln * beat * 0.95, midi(m), "square", 0.14, a=0.005, d=0.05, s=0.8, r=0.1)
        note(b, pos * beat, ln * beat * 0.95, midi(m - 12), "saw", 0.07, a=0.005, d=0.05, s=0.8, r=0.1)
    end = 4.0 * beat
    for x in (48, 60, 64, 67, 72):
        note(b, end, 2.4 * beat, midi(x), "saw" if x < 60 else "pulse", 0.06, a=0.01, d=0.2, s=0.7, r=1.0)
    for k in range(8):
        snare(b, end - beat + k * beat / 8, 0.06 + 0.015 * k, seed=200 + k)
    kick(b, end, 0.6)
    bell(b, end, midi(96), 0.1, 1.5)
    return b


def music_result2():
    # A cheeky little tag for a 1/2 freeze.
    b = Buffer(3.2)
    beat = 60.0 / 160
    for pos, ln, m in mel("79:0.5 78:0.5 79:0.5 r:0.5 71:0.5 r:0.5 72:2"):
        note(b, pos * beat, ln * beat * 0.8, midi(m), "pulse", 0.16, a=0.003, d=0.05, s=0.6, r=0.1)
    for pos, m in ((0, 43), (1, 43), (2, 43), (4, 43), (5, 48)):
        note(b, pos * beat, beat * 0.4, midi(m), "saw", 0.12, a=0.003, d=0.05, s=0.5, r=0.05)
    kick(b, 5 * beat, 0.5)
    bell(b, 5 * beat, midi(84), 0.12, 1.0)
    return b


BGM = {
    "title.wav": music_title,
    "mission01.wav": lambda: music_mission(1),
    "mission02.wav": lambda: music_mission(2),
    "mission03.wav": lambda: music_mission(3),
    "result01.wav": music_result1,
    "result02.wav": music_result2,
}


def render(name, path):
    fn = SE.get(name) or BGM.get(name)
    save(fn(), path, 0.7 if name in BGM else 0.89)
