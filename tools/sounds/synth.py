"""Fizzlebrook's music and sound effects, synthesised from scratch.

usage: synth.py OUTDIR [music|effects]   render raw WAVs into OUTDIR
       synth.py level IN OUT DB          loudness-match one effect
       synth.py check-loop WAV...        verify loops wrap without a seam
make_sounds.sh drives all of it and encodes the results with sox.

Everything is deterministic: noise comes from fixed seeds.

The two music loops are rendered into a circular buffer: a note whose tail
runs past the end of the loop is wrapped onto its start, and the reverb is a
circular (FFT) convolution, so the last sample flows straight into the first
and the loop has no seam at all.
"""
import os
import sys

import numpy as np
from scipy.io import wavfile
from scipy.signal import butter, sosfilt

SR = 44100
TAU = 2 * np.pi


def midi(n):
    return 440.0 * 2 ** ((n - 69) / 12.0)


NOTE = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note_num(s):
    """'C5', 'Bb4', 'F#3' -> MIDI number."""
    n = NOTE[s[0]]
    i = 1
    while s[i] in "b#":
        n += -1 if s[i] == "b" else 1
        i += 1
    return n + 12 * (int(s[i:]) + 1)


def seq(text):
    """'E5:.5 G5:.5 r:1 ...' -> [(beat, midi or None, beats)]."""
    out, t = [], 0.0
    for tok in text.split():
        name, dur = tok.split(":")
        d = float(dur)
        out.append((t, None if name == "r" else note_num(name), d))
        t += d
    return out, t


# ---------------------------------------------------------------- voices
def partials(f, dur, parts, attack=0.004, phase_seed=0):
    n = int(dur * SR)
    t = np.arange(n) / SR
    out = np.zeros(n)
    rng = np.random.default_rng(phase_seed)
    for ratio, amp, decay in parts:
        fr = f * ratio
        if fr > SR * 0.45:
            continue
        out += amp * np.sin(TAU * fr * t + rng.uniform(0, TAU)) * np.exp(-t * decay)
    env = np.minimum(1.0, t / attack) if attack > 0 else 1.0
    # make sure every tail ends on silence
    tail = np.minimum(1.0, (dur - t) / 0.02)
    return out * env * tail


def marimba(f, beats_len, spb):
    return partials(f, 1.4, [(1, 1.0, 3.2), (4.0, 0.22, 14), (9.9, 0.05, 40)], attack=0.002)


def kalimba(f, beats_len, spb):
    return partials(f, 1.6, [(1, 1.0, 2.6), (2.0, 0.12, 6), (5.9, 0.16, 10), (12.1, 0.04, 30)], attack=0.002)


def glock(f, beats_len=1, spb=0.5, length=1.8):
    return partials(f, length, [(1, 1.0, 2.2), (2.76, 0.35, 5), (5.4, 0.16, 9), (8.93, 0.07, 16)], attack=0.001)


def pluck(f, beats_len, spb):
    parts = [(k, 1.0 / k ** 1.2, 3.0 + 2.2 * k) for k in range(1, 9)]
    return partials(f, 1.0, parts, attack=0.003)


def bass(f, beats_len, spb):
    dur = beats_len * spb
    n = int((dur + 0.25) * SR)
    t = np.arange(n) / SR
    sig = (np.sin(TAU * f * t) + 0.35 * np.sin(TAU * 2 * f * t) + 0.12 * np.sin(TAU * 3 * f * t))
    env = np.minimum(1, t / 0.006) * np.exp(-t * 2.2) * np.clip((dur + 0.2 - t) / 0.2, 0, 1)
    return sig * env


def pad(freqs, dur):
    n = int((dur + 0.8) * SR)
    t = np.arange(n) / SR
    out = np.zeros(n)
    for f in freqs:
        for det in (-0.11, 0.0, 0.12):
            ff = f * 2 ** (det / 12)
            for k in range(1, 7):
                out += np.sin(TAU * ff * k * t + k * 1.3 + det * 40) / k ** 1.8
    env = np.minimum(1, t / 0.35) * np.clip((dur + 0.8 - t) / 0.8, 0, 1) ** 1.5
    trem = 1 + 0.12 * np.sin(TAU * 0.5 * t)
    return out * env * trem / (len(freqs) * 3)


def kick(level=1.0):
    n = int(0.32 * SR)
    t = np.arange(n) / SR
    f = 48 + 120 * np.exp(-t * 32)
    ph = TAU * np.cumsum(f) / SR
    return level * np.sin(ph) * np.exp(-t * 9) * np.minimum(1, (0.32 - t) / 0.02)


def noise(n, seed):
    return np.random.default_rng(seed).standard_normal(n)


def bandnoise(n, lo, hi, seed, order=2):
    sos = butter(order, [lo, hi], btype="band", fs=SR, output="sos")
    return sosfilt(sos, noise(n, seed))


def snap(seed, level=1.0):
    n = int(0.18 * SR)
    t = np.arange(n) / SR
    x = bandnoise(n, 1200, 5000, seed)
    env = np.exp(-t * 28)
    # three quick strikes make a soft hand-clap
    for d in (0.0, 0.009, 0.018):
        env = env + 0.6 * np.exp(-np.maximum(0, t - d) * 120) * (t >= d)
    return level * x * env * 0.5 * np.minimum(1, (0.18 - t) / 0.01)


def shaker(seed, level=1.0):
    n = int(0.09 * SR)
    t = np.arange(n) / SR
    x = bandnoise(n, 5000, 12000, seed)
    env = np.minimum(1, t / 0.012) * np.exp(-t * 45)
    return level * x * env * np.minimum(1, (0.09 - t) / 0.01)


# ---------------------------------------------------------------- mixing helpers
class Loop:
    """Stereo circular buffer."""

    def __init__(self, seconds_total_samples):
        self.n = seconds_total_samples
        self.buf = np.zeros((2, self.n))

    def add(self, sig, t_sec, gain=1.0, pan=0.0):
        start = int(round(t_sec * SR)) % self.n
        l = np.cos((pan + 1) * np.pi / 4) * np.sqrt(2) * gain
        r = np.sin((pan + 1) * np.pi / 4) * np.sqrt(2) * gain
        idx = (start + np.arange(len(sig))) % self.n
        np.add.at(self.buf[0], idx, sig * l)
        np.add.at(self.buf[1], idx, sig * r)


def impulse_response(seconds=2.2, decay=0.55, seed=99):
    n = int(seconds * SR)
    t = np.arange(n) / SR
    ir = np.zeros((2, n))
    for ch in range(2):
        x = noise(n, seed + ch) * np.exp(-t / decay * 3.0)
        # darker as it decays
        lo = sosfilt(butter(1, 2500, fs=SR, output="sos"), x)
        mixk = np.exp(-t * 2.0)
        x = x * mixk + lo * (1 - mixk)
        pre = int(0.018 * SR)
        x[:pre] = 0
        ir[ch] = x
    return ir / np.sqrt(np.sum(ir ** 2, axis=1, keepdims=True))


def circular_reverb(buf, wet=0.2):
    n = buf.shape[1]
    ir = impulse_response()
    out = buf.copy()
    for ch in range(2):
        h = np.zeros(n)
        m = min(n, ir.shape[1])
        h[:m] = ir[ch, :m]
        out[ch] = buf[ch] * (1 - wet * 0.5) + wet * np.real(np.fft.ifft(np.fft.fft(buf[ch]) * np.fft.fft(h)))
    return out


def fft_eq(buf, low_cut=35.0, high_shelf=(9000, 0.7)):
    n = buf.shape[-1]
    f = np.fft.rfftfreq(n, 1 / SR)
    g = 1 / np.sqrt(1 + (low_cut / np.maximum(f, 1e-3)) ** 4)
    g *= np.where(f > high_shelf[0], high_shelf[1], 1.0)
    return np.fft.irfft(np.fft.rfft(buf, axis=-1) * g, n=n, axis=-1)


def master(buf, rms_db=-17.0, ceiling=0.93):
    x = buf / (np.sqrt(np.mean(buf ** 2)) + 1e-12) * 10 ** (rms_db / 20)
    # soft knee limiter: transparent below 0.6, rounds off peaks above
    a = np.abs(x)
    knee = 0.6
    over = a > knee
    y = x.copy()
    y[over] = np.sign(x[over]) * (knee + (ceiling - knee) * np.tanh((a[over] - knee) / (ceiling - knee)))
    return y


def write(path, x):
    x = np.atleast_2d(x)
    data = (np.clip(x, -1, 1) * 32767).round().astype(np.int16).T
    if data.shape[1] == 1:
        data = data[:, 0]
    wavfile.write(path, SR, data)
    print("  rendered", os.path.basename(path), "%.2fs" % (x.shape[-1] / SR))


# ---------------------------------------------------------------- music
def chord_notes(name, octave=4):
    root = note_num(name.rstrip("m7") + str(octave)) if name[1:2] not in "b#" else note_num(name[:2] + str(octave))
    minor = name.endswith("m")
    seventh = name.endswith("7")
    third = 3 if minor else 4
    notes = [root, root + third, root + 7]
    if seventh:
        notes.append(root + 10)
    return root, notes


def render_song(bpm, chords, melody, lead, bass_pattern, drum_pattern, arp_pattern, lead_gain=0.5,
                sparkle_bars=(), counter=None, seed=1):
    spb = 60.0 / bpm
    bars = len(chords)
    total = int(round(bars * 4 * spb * SR))
    L = Loop(total)
    # pad chords
    for b, ch in enumerate(chords):
        root, notes = chord_notes(ch, 4)
        L.add(pad([midi(n) for n in notes], 4 * spb), b * 4 * spb, gain=0.11, pan=0.0)
        # bass
        for beat, off, ln, g in bass_pattern:
            f = midi(root - 24 + off)
            L.add(bass(f, ln, spb), (b * 4 + beat) * spb, gain=0.34 * g)
        # arpeggio
        arp = notes + [notes[0] + 12, notes[1] + 12]
        for k, (beat, idx) in enumerate(arp_pattern):
            n = arp[idx % len(arp)] + 12
            L.add(pluck(midi(n), 0.5, spb), (b * 4 + beat) * spb, gain=0.085, pan=(-0.45 if k % 2 else 0.45))
        # drums
        for beat, kind, g in drum_pattern:
            t = (b * 4 + beat) * spb
            if kind == "k":
                L.add(kick(), t, gain=0.42 * g)
            elif kind == "s":
                L.add(snap(seed * 1000 + b * 10 + int(beat * 2)), t, gain=0.3 * g, pan=0.1)
            else:
                L.add(shaker(seed * 2000 + b * 16 + int(beat * 4)), t, gain=0.16 * g, pan=-0.25)
    # melody
    notes, _ = seq(melody)
    for beat, n, d in notes:
        if n is None:
            continue
        t = beat * spb
        L.add(lead(midi(n), d, spb), t, gain=lead_gain, pan=0.08)
        # a little echo of the lead, a dotted eighth later, panned away
        L.add(lead(midi(n), d, spb), t + 0.75 * spb, gain=lead_gain * 0.22, pan=-0.5)
        bar = int(beat // 4)
        if bar in sparkle_bars:
            L.add(glock(midi(n + 12)), t, gain=lead_gain * 0.22, pan=0.35)
    if counter:
        cnotes, _ = seq(counter)
        for beat, n, d in cnotes:
            if n is not None:
                L.add(marimba(midi(n), d, spb), beat * spb, gain=lead_gain * 0.45, pan=-0.3)
    buf = circular_reverb(L.buf, wet=0.22)
    buf = fft_eq(buf)
    return master(buf, rms_db=-17.5)


MAIN_CHORDS = ["C", "G", "Am", "F", "C", "G", "F", "G", "Am", "F", "C", "G", "F", "G", "C", "G7"]
MAIN_MELODY = """
E5:.5 G5:.5 C6:1 B5:.5 G5:.5 E5:1
D5:.5 G5:.5 B5:1 A5:.5 G5:.5 D5:1
C5:.5 E5:.5 A5:1 G5:.5 E5:.5 C5:.5 E5:.5
F5:1.5 E5:.5 D5:.5 C5:.5 A4:1
E5:.5 G5:.5 C6:1 D6:.5 C6:.5 G5:1
B5:.5 D6:.5 B5:.5 G5:.5 A5:1 G5:1
A5:.5 G5:.5 F5:.5 E5:.5 F5:.5 A5:.5 C6:1
B5:1.5 A5:.5 G5:1 r:1
A5:.5 B5:.5 C6:1 B5:.5 A5:.5 E5:1
F5:.5 G5:.5 A5:1 G5:.5 F5:.5 C5:1
E5:.5 F5:.5 G5:1 C6:.5 G5:.5 E5:1
D5:.5 E5:.5 G5:.5 B5:.5 D6:2
C6:.5 A5:.5 F5:.5 A5:.5 C6:.5 D6:.5 C6:1
B5:.5 G5:.5 D5:.5 G5:.5 B5:.5 D6:.5 B5:1
C6:1 G5:.5 E5:.5 G5:.5 E5:.5 C5:1
D5:.5 F5:.5 G5:.5 B5:.5 D6:.5 B5:.5 G5:1
"""

GAME_CHORDS = ["F", "Dm", "Bb", "C", "F", "Am", "Bb", "C", "Dm", "Bb", "Gm", "C"]
GAME_MELODY = """
r:.5 C5:.5 F5:.5 A5:.5 G5:1 F5:1
r:.5 D5:.5 F5:.5 A5:.5 C6:1 A5:1
Bb5:.5 A5:.5 G5:.5 F5:.5 D5:1 F5:1
E5:.5 F5:.5 G5:1 C5:2
r:.5 C5:.5 F5:.5 A5:.5 C6:1 A5:1
r:.5 E5:.5 A5:.5 C6:.5 E6:1 C6:1
D6:.5 C6:.5 Bb5:.5 A5:.5 G5:1 Bb5:1
A5:.5 G5:.5 E5:.5 G5:.5 C6:2
F5:.75 E5:.25 D5:.5 F5:.5 A5:1 D6:1
D6:.75 C6:.25 Bb5:.5 A5:.5 F5:2
G5:.5 A5:.5 Bb5:.5 D6:.5 C6:1 Bb5:1
A5:.5 Bb5:.5 G5:.5 E5:.5 C5:1 r:1
"""
GAME_COUNTER = """
r:16 r:16
A4:2 F4:2 D5:2 C5:2 Bb4:2 D5:2 E5:2 G4:2
"""


def music(outdir):
    # menu theme: bright and bouncy
    drums = [(0, "k", 1), (2, "k", 0.8), (1, "s", 1), (3, "s", 1)] + [(x * 0.5, "h", 1.0 if x % 2 else 0.6) for x in range(8)]
    bass_pat = [(0, 0, 0.75, 1), (1.5, 7, 0.5, 0.7), (2, 0, 0.75, 0.9), (3.5, 12, 0.5, 0.7)]
    arp = [(x * 0.5, i) for x, i in enumerate([0, 2, 1, 3, 2, 4, 3, 1])]
    x = render_song(128, MAIN_CHORDS, MAIN_MELODY, marimba, bass_pat, drums, arp, lead_gain=0.55,
                    sparkle_bars=range(8, 16), seed=1)
    write(os.path.join(outdir, "main.wav"), x)
    # level theme: softer, kalimba lead, lighter drums, syncopated bass
    drums = [(0, "k", 0.8), (2.5, "k", 0.55), (1, "s", 0.7), (3, "s", 0.7)] + \
            [(x * 0.5, "h", 0.9 if x % 2 else 0.45) for x in range(8)]
    bass_pat = [(0, 0, 1.0, 1), (1.5, 7, 0.5, 0.6), (2.5, 0, 0.5, 0.8), (3, 12, 0.5, 0.6), (3.5, 7, 0.5, 0.6)]
    arp = [(x * 0.5, i) for x, i in enumerate([0, 1, 2, 1, 3, 2, 1, 2])]
    x = render_song(120, GAME_CHORDS, GAME_MELODY, kalimba, bass_pat, drums, arp, lead_gain=0.5,
                    sparkle_bars=range(8, 12), counter=GAME_COUNTER, seed=2)
    write(os.path.join(outdir, "game.wav"), x)


# ---------------------------------------------------------------- effects
def sweep(f0, f1, dur, curve=1.0):
    n = int(dur * SR)
    t = np.linspace(0, 1, n, endpoint=False)
    f = f0 + (f1 - f0) * t ** curve
    return np.sin(TAU * np.cumsum(f) / SR), n


def env_ad(n, attack, decay_rate):
    t = np.arange(n) / SR
    return np.minimum(1, t / max(attack, 1e-4)) * np.exp(-t * decay_rate)


def fade_tail(x, ms=15):
    k = int(ms * SR / 1000)
    x[-k:] *= np.linspace(1, 0, k)
    return x


def place(total, parts):
    out = np.zeros(int(total * SR))
    for t0, sig, g in parts:
        s = int(t0 * SR)
        e = min(len(out), s + len(sig))
        out[s:e] += sig[:e - s] * g
    return out


def fx_click():
    s, n = sweep(1500, 700, 0.07, 0.6)
    body = s * env_ad(n, 0.001, 70)
    s2, _ = sweep(3000, 1400, 0.07, 0.6)
    tick = bandnoise(n, 3000, 9000, 5) * env_ad(n, 0.0005, 400) * 0.25
    return fade_tail(body + 0.25 * s2 * env_ad(n, 0.001, 110) + tick)


def fx_ball():
    s, n = sweep(560, 170, 0.16, 0.5)
    body = s * env_ad(n, 0.002, 24)
    thump, _ = sweep(120, 70, 0.16)
    return fade_tail(body + 0.5 * thump * env_ad(n, 0.002, 30))


def fx_combine():
    s, n = sweep(260, 780, 0.07, 0.7)
    plop = s * env_ad(n, 0.002, 30)
    c1 = glock(midi(84), length=0.7)
    c2 = glock(midi(88), length=0.7)
    return fade_tail(place(0.75, [(0, plop, 0.8), (0.045, c1, 0.55), (0.075, c2, 0.45)]))


def fx_combine_mul():
    s, n = sweep(200, 900, 0.09, 0.7)
    plop = s * env_ad(n, 0.002, 22)
    parts = [(0, plop, 0.8)]
    for k, m in enumerate((84, 88, 91, 96)):
        parts.append((0.05 + 0.055 * k, glock(midi(m), length=0.9), 0.42))
    boom, bn = sweep(110, 55, 0.35)
    parts.append((0, boom * env_ad(bn, 0.003, 12), 0.5))
    shim = bandnoise(int(0.7 * SR), 6000, 14000, 21) * np.sin(np.linspace(0, np.pi, int(0.7 * SR))) ** 2
    parts.append((0.1, shim, 0.08))
    return fade_tail(place(1.1, parts))


def fx_bomb():
    dur = 1.3
    n = int(dur * SR)
    t = np.arange(n) / SR
    # low boom with a pitch drop
    f = 34 + 110 * np.exp(-t * 9)
    boom = np.sin(TAU * np.cumsum(f) / SR) * np.exp(-t * 3.8)
    # noisy blast, darkening as it fades
    x = noise(n, 77)
    lo = sosfilt(butter(2, 900, fs=SR, output="sos"), x)
    hi = sosfilt(butter(2, [1500, 6000], btype="band", fs=SR, output="sos"), x)
    blast = lo * np.exp(-t * 4.5) * 1.6 + hi * np.exp(-t * 14) * 0.6
    # cartoon crackles
    rng = np.random.default_rng(78)
    cr = np.zeros(n)
    for _ in range(26):
        s = int(rng.uniform(0.05, 0.7) * SR)
        k = int(0.012 * SR)
        cr[s:s + k] += bandnoise(k, 2000, 7000, int(rng.integers(1 << 30))) * np.exp(-np.arange(k) / SR * 300) * rng.uniform(0.3, 1)
    pop, pn = sweep(900, 200, 0.05)
    y = boom * 0.9 + blast * 0.5 + cr * 0.35
    y[:pn] += pop * env_ad(pn, 0.0005, 60) * 0.6
    y *= np.minimum(1, t / 0.002)
    return fade_tail(y, 60)


def fx_grade_up():
    parts = []
    scale = [72, 74, 76, 79, 81, 84, 86, 88, 91, 93]
    for k, m in enumerate(scale):
        parts.append((0.045 * k, glock(midi(m), length=0.7), 0.35 + 0.02 * k))
    n = int(0.9 * SR)
    t = np.arange(n) / SR
    shim = bandnoise(n, 5000, 13000, 31) * (t / 0.9) ** 2 * np.exp(-np.maximum(0, t - 0.5) * 12)
    parts.append((0, shim, 0.12))
    s, sn = sweep(300, 1200, 0.45, 1.5)
    parts.append((0, s * np.sin(np.linspace(0, np.pi, sn)) ** 2, 0.12))
    parts.append((0.48, glock(midi(96), length=1.0), 0.5))
    return fade_tail(place(1.5, parts), 30)


def brass(f, dur, vib=0.0, bend=0.0, bright=1.0):
    n = int(dur * SR)
    t = np.arange(n) / SR
    fm = f * (1 + vib * 0.012 * np.sin(TAU * 5.5 * t) * np.minimum(1, t / 0.25)) * 2 ** (bend * t / dur / 12)
    ph = TAU * np.cumsum(fm) / SR
    # brightness opens with the attack, like a brass player's lips
    open_ = np.minimum(1, t / 0.06) * bright
    y = np.zeros(n)
    for k in range(1, 12):
        amp = (1.0 / k) * np.clip(open_ * 1.4 - (k - 1) * 0.08, 0, 1)
        y += amp * np.sin(k * ph)
    env = np.minimum(1, t / 0.02) * np.clip((dur - t) / 0.06, 0, 1)
    return y * env * 0.35


def fx_success():
    parts = []
    seqn = [(0.0, 67, 0.16), (0.14, 72, 0.16), (0.28, 76, 0.16), (0.42, 79, 0.16), (0.58, 84, 1.5)]
    for t0, m, d in seqn:
        parts.append((t0, brass(midi(m), d, vib=1.0 if d > 1 else 0), 0.8))
        parts.append((t0, brass(midi(m - 12), d), 0.35))
    for m in (60, 64, 67):
        parts.append((0.58, brass(midi(m), 1.5, bright=0.6), 0.28))
    for k, m in enumerate((96, 100, 103, 108)):
        parts.append((0.62 + 0.07 * k, glock(midi(m), length=1.2), 0.25))
    parts.append((0.58, kick(), 0.6))
    n = int(1.6 * SR)
    t = np.arange(n) / SR
    cym = bandnoise(n, 4000, 14000, 51) * np.exp(-t * 2.8) * np.minimum(1, t / 0.01)
    parts.append((0.58, cym, 0.18))
    return fade_tail(place(2.6, parts), 80)


def fx_defeat():
    parts = []
    seqn = [(0.0, 67, 0.42, 0, 0), (0.45, 66, 0.42, 0, 0), (0.9, 65, 0.42, 0, 0), (1.35, 64, 0.95, 1.5, -0.9)]
    for t0, m, d, vib, bend in seqn:
        wah = brass(midi(m), d, vib=vib, bend=bend, bright=0.75)
        # muted 'wah': brightness swells and closes within each note
        n = len(wah)
        tt = np.arange(n) / SR
        wah *= 0.55 + 0.45 * np.sin(np.pi * np.clip(tt / d, 0, 1)) ** 0.7
        parts.append((t0, wah, 0.9))
        parts.append((t0, brass(midi(m - 12), d, bend=bend, bright=0.5), 0.3))
    return fade_tail(place(2.4, parts), 80)


def fx_wind():
    dur = 1.5
    n = int(dur * SR)
    x = noise(n, 61)
    # time-varying band-pass (Chamberlin state-variable filter) sweeping up then down
    t = np.arange(n) / SR
    fc = 350 + 1500 * np.sin(np.pi * t / dur) ** 1.6
    q = 0.45
    # two cascaded stages give a steeper, more 'airy tube' band
    l1 = b1 = l2 = b2 = 0.0
    y = np.empty(n)
    f = 2 * np.sin(np.pi * fc / SR)
    for i in range(n):
        h1 = x[i] - l1 - q * b1
        b1 += f[i] * h1
        l1 += f[i] * b1
        h2 = b1 - l2 - q * b2
        b2 += f[i] * h2
        l2 += f[i] * b2
        y[i] = b2
    y /= np.max(np.abs(y))
    env = np.sin(np.pi * np.clip(t / dur, 0, 1)) ** 1.3
    air = bandnoise(n, 2500, 7000, 62) * env ** 2 * 0.05
    y = y * env + air
    # stereo drift left to right
    pan = t / dur
    return np.vstack([y * np.cos(pan * np.pi / 2), y * np.sin(pan * np.pi / 2)]) * 1.2


# The link's notes: one short pluck per ball, up a major scale from G5 to G6 (the link plays
# link1, link2, ... and starts again at link1 past the octave).
LINK_SCALE = [79, 81, 83, 84, 86, 88, 90, 91]


def fx_link(k):
    f = midi(LINK_SCALE[k])
    parts = [(h, 1.0 / h ** 1.4, 9.0 + 5.0 * h) for h in range(1, 7)]
    body = partials(f, 0.38, parts, attack=0.002, phase_seed=40 + k)
    tick = bandnoise(int(0.01 * SR), 2500, 8000, 50 + k) * env_ad(int(0.01 * SR), 0.0005, 500) * 0.15
    return fade_tail(place(0.4, [(0, body, 1.0), (0, tick, 1.0)]))


def fx_refuse():
    """A soft "no": two short, muffled low notes, the second lower."""
    parts = []
    for k, m in enumerate((64, 59)):
        n = int(0.11 * SR)
        t = np.arange(n) / SR
        f = midi(m)
        tone = (np.sin(TAU * f * t) + 0.25 * np.sin(TAU * 2 * f * t)) * env_ad(n, 0.004, 28)
        parts.append((0.085 * k, sosfilt(butter(2, 1400, fs=SR, output="sos"), tone), 0.9 - 0.2 * k))
    return fade_tail(place(0.24, parts))


def fx_no_moves():
    """A short falling chime for "No moves!"."""
    parts = [(0, glock(midi(88), length=0.5), 0.5), (0.09, glock(midi(84), length=0.5), 0.45),
             (0.18, glock(midi(79), length=0.55), 0.45)]
    return fade_tail(place(0.75, parts), 30)


def fx_star(k):
    """A star landing on the end screen: a bright ding, higher for each star."""
    m = (84, 88, 91)[k]
    n = int(0.5 * SR)
    shim = bandnoise(n, 6000, 13000, 70 + k) * env_ad(n, 0.002, 9) * 0.1
    return fade_tail(place(0.6, [(0, glock(midi(m), length=0.6), 0.6), (0.02, glock(midi(m + 12), length=0.4), 0.2),
                                 (0, shim, 1.0)]), 30)


def effects(outdir):
    fx = {
        "click": fx_click(),
        "ball": fx_ball(),
        "combine": fx_combine(),
        "combine_mul": fx_combine_mul(),
        "bomb": fx_bomb(),
        "gradeUp": fx_grade_up(),
        "success": fx_success(),
        "defeat": fx_defeat(),
        "wind": fx_wind(),
        "refuse": fx_refuse(),
        "noMoves": fx_no_moves(),
    }
    for k in range(len(LINK_SCALE)):
        fx["link%d" % (k + 1)] = fx_link(k)
    for k in range(3):
        fx["star%d" % (k + 1)] = fx_star(k)
    for name, x in fx.items():
        x = np.atleast_2d(x)
        x = x / (np.max(np.abs(x)) + 1e-12) * 0.8
        write(os.path.join(outdir, name + ".wav"), x)




# ---------------------------------------------------------------- finishing
def loudness(x, win=0.3):
    """RMS of the loudest `win` seconds: a fair measure for short effects."""
    m = np.mean(np.atleast_2d(x) ** 2, axis=0)
    k = max(1, min(len(m), int(win * SR)))
    c = np.convolve(m, np.ones(k) / k, mode="valid")
    return np.sqrt(c.max())


def level(src, dst, target_db, peak=0.89):
    """Bring an effect to a common loudness, never letting a peak pass -1 dBFS."""
    sr, x = wavfile.read(src)
    x = x.astype(np.float64) / 32768.0
    x = x.T if x.ndim == 2 else x[None, :]
    g = 10 ** (target_db / 20) / (loudness(x) + 1e-12)
    g = min(g, peak / (np.max(np.abs(x)) + 1e-12))
    write(dst, x * g)


def check_loop(path):
    """A loop is seamless when stepping from its last sample to its first is
    no bigger than the steps found inside it."""
    sr, x = wavfile.read(path)
    x = x.astype(np.float64) / 32768.0
    x = x if x.ndim == 2 else x[:, None]
    inner = np.abs(np.diff(x, axis=0))
    wrap = np.abs(x[0] - x[-1])
    limit = np.percentile(inner, 99.9, axis=0)
    ok = bool(np.all(wrap <= limit))
    print("  loop %-10s wrap step %s, 99.9%% of inner steps below %s -> %s"
          % (os.path.basename(path), np.round(wrap, 4), np.round(limit, 4), "seamless" if ok else "CLICK"))
    return ok


def cli():
    cmd = sys.argv[1]
    if cmd == "level":
        level(sys.argv[2], sys.argv[3], float(sys.argv[4]))
    elif cmd == "check-loop":
        sys.exit(0 if all(check_loop(p) for p in sys.argv[2:]) else 1)
    else:
        out = cmd
        os.makedirs(out, exist_ok=True)
        what = sys.argv[2:] or ["music", "effects"]
        if "effects" in what:
            effects(out)
        if "music" in what:
            music(out)


if __name__ == "__main__":
    cli()
