#!/usr/bin/env python3
"""Makes the game's sounds, content/sounds/<clip>.wav (mono, 22050 Hz, 16-bit).

Everything is synthesised here: FM bells and brass, additive tones, and noise
shaped in the frequency domain. Noise comes from fixed seeds and is filtered
over the whole clip at once, which makes it periodic: loops (the engine, the
footsteps, the music) wrap every voice's tail round to their start, so they
join without a seam. Jingles are built on major chords, the failure on a
falling minor line. Every clip is scaled to a fixed peak below full scale, so
nothing clips, and one-shots fade in and out over a few milliseconds, so
nothing clicks.

    /usr/bin/python3 tools/content/sounds.py [out_dir]     # default content/sounds
"""
import os
import sys
import wave

import numpy as np

RATE = 22050
TAU = 2 * np.pi

NOTES = {"C": -9, "C#": -8, "D": -7, "D#": -6, "E": -5, "F": -4, "F#": -3,
         "G": -2, "G#": -1, "A": 0, "A#": 1, "B": 2}


def hz(name):
    """'C5', 'F#3' -> frequency (A4 = 440 Hz)."""
    return 440.0 * 2 ** ((NOTES[name[:-1]] + 12 * (int(name[-1]) - 4)) / 12)


def times(seconds):
    return np.arange(int(round(seconds * RATE))) / RATE


def adsr(n, attack, decay, sustain, release):
    """An envelope of n samples: attack, decay to sustain, hold, release to 0."""
    t = np.arange(n) / RATE
    length = n / RATE
    env = np.where(t < attack, t / max(attack, 1e-6),
                   sustain + (1 - sustain) * np.exp(-(t - attack) / max(decay, 1e-6)))
    rel = np.clip((length - t) / max(release, 1e-6), 0, 1)
    return env * rel


def fm(freq, seconds, ratio=1.0, index=1.0, index_decay=0.0, decay=0.0, attack=0.004, release=0.05):
    """A two-operator FM voice; its brightness (index) may fade."""
    t = times(seconds)
    mod_index = index * np.exp(-index_decay * t)
    v = np.sin(TAU * freq * t + mod_index * np.sin(TAU * freq * ratio * t))
    return v * adsr(len(t), attack, 1e9, 1, release) * np.exp(-decay * t)


def bell(freq, seconds, decay=4.0):
    # High notes get a smaller index, so their sidebands stay under 10 kHz
    # (above that, 22 kHz sampling would fold them back as grit).
    index = min(2.2, max(0.3, (10000 / freq - 1) / 3.5 - 1))
    return fm(freq, seconds, ratio=3.5, index=index, index_decay=6, decay=decay, release=0.03)


def pluck(freq, seconds, decay=5.0):
    return fm(freq, seconds, ratio=1.0, index=1.6, index_decay=9, decay=decay, release=0.02)


def pad(freq, seconds, attack=0.08, release=0.12):
    t = times(seconds)
    v = sum(np.sin(TAU * freq * k * t + k) / k ** 1.6 for k in range(1, 6))
    v += 0.5 * np.sin(TAU * freq * 1.003 * t)  # a slow beat against a slightly sharp twin
    return v * adsr(len(t), attack, 1e9, 1, release) * 0.5


def brass(freq, seconds):
    return fm(freq, seconds, ratio=1.0, index=2.6, index_decay=1.5, attack=0.02, release=0.08)


def sweep(f0, f1, seconds, curve=1.0):
    """A sine gliding from f0 to f1 (phase-continuous)."""
    t = times(seconds)
    u = (t / seconds) ** curve
    f = f0 + (f1 - f0) * u
    return np.sin(TAU * np.cumsum(f) / RATE)


def noise(seconds, seed, lo=20.0, hi=10000.0, tilt=0.0):
    """Band-limited noise: white noise with its spectrum cut to lo..hi and
    tilted (dB per octave above lo). Periodic over its own length."""
    n = int(round(seconds * RATE))
    rng = np.random.default_rng(seed)
    spec = np.fft.rfft(rng.standard_normal(n))
    f = np.fft.rfftfreq(n, 1 / RATE)
    gain = ((f >= lo) & (f <= hi)).astype(float)
    with np.errstate(divide="ignore"):
        gain *= np.where(f > 0, (np.maximum(f, lo) / lo) ** (tilt / 6.02), 0)
    out = np.fft.irfft(spec * gain, n)
    return out / (np.max(np.abs(out)) + 1e-12)


def place(buf, sound, at, gain=1.0, wrap=False):
    """Adds `sound` into `buf` from `at` seconds; a loop wraps what runs over."""
    i = int(round(at * RATE))
    n = len(sound)
    if wrap:
        idx = (i + np.arange(n)) % len(buf)
        np.add.at(buf, idx, sound * gain)
    else:
        end = min(len(buf), i + n)
        if end > i:
            buf[i:end] += sound[:end - i] * gain


def fade(buf, inn=0.003, out=0.01):
    a, b = int(inn * RATE), int(out * RATE)
    if a:
        buf[:a] *= np.linspace(0, 1, a)
    if b:
        buf[-b:] *= np.linspace(1, 0, b)
    return buf


def chord(names, seconds, voice=pluck, **kw):
    return sum(voice(hz(n), seconds, **kw) for n in names) / len(names)


# ---- one-shots ----------------------------------------------------------

def buttonclick():
    t = times(0.06)
    v = np.sin(TAU * 1800 * t) * np.exp(-t * 90) * 0.7
    v += noise(0.06, 11, 2000, 9000) * np.exp(-t * 300) * 0.5
    return fade(v, 0.001, 0.01)


def coinspick():
    buf = np.zeros(int(0.45 * RATE))
    place(buf, bell(hz("B5"), 0.1, decay=8), 0.0, 0.7)
    place(buf, bell(hz("E6"), 0.38, decay=7), 0.075, 0.9)
    place(buf, bell(hz("B6"), 0.3, decay=9), 0.075, 0.25)
    return fade(buf)


def portal():
    s = 1.1
    t = times(s)
    whoosh = noise(s, 21, 300, 6000) * np.sin(np.pi * t / s) ** 2
    shimmer = sweep(hz("C5"), hz("C7"), s, 0.7) * np.sin(np.pi * t / s) * 0.4
    sparkle = np.zeros_like(t)
    for k, n in enumerate(["C6", "E6", "G6", "C7", "E7"]):
        place(sparkle, bell(hz(n), 0.4, decay=6), 0.15 + 0.14 * k, 0.35)
    return fade(whoosh * 0.45 + shimmer + sparkle, 0.01, 0.05)


def lazer():
    s = 0.45
    t = times(s)
    v = sweep(1900, 260, s, 0.5)
    v = np.sin(np.arcsin(np.clip(v, -1, 1)) + 1.5 * np.sin(TAU * 55 * t))  # a buzzing edge
    return fade(v * np.exp(-t * 5) * 0.9, 0.002, 0.04)


def ball_change():
    buf = np.zeros(int(0.8 * RATE))
    for k, n in enumerate(["C6", "E6", "G6", "C7"]):
        place(buf, bell(hz(n), 0.45, decay=6), 0.06 * k, 0.6)
    t = times(0.8)
    buf += noise(0.8, 31, 3000, 9000) * np.exp(-t * 8) * 0.15
    return fade(buf)


def box_hit():
    s = 0.35
    t = times(s)
    thump = sweep(180, 70, s, 0.4) * np.exp(-t * 18)
    knock = noise(s, 41, 300, 2500) * np.exp(-t * 35)
    wood = np.sin(TAU * 420 * t) * np.exp(-t * 40) * 0.4
    return fade(thump * 0.8 + knock * 0.6 + wood, 0.001, 0.03)


def checkpoint():
    buf = np.zeros(int(1.0 * RATE))
    place(buf, chord(["G5", "B5", "D6"], 0.35, bell, decay=5), 0.0, 0.9)
    place(buf, chord(["C6", "E6", "G6"], 0.8, bell, decay=3.5), 0.13, 1.0)
    return fade(buf)


def level_complete():
    buf = np.zeros(int(2.4 * RATE))
    for k, n in enumerate(["C5", "E5", "G5", "C6"]):
        place(buf, brass(hz(n), 0.2), 0.12 * k, 0.5)
        place(buf, bell(hz(n) * 2, 0.3, decay=6), 0.12 * k, 0.15)
    final = 0.55
    place(buf, chord(["C5", "E5", "G5", "C6"], 1.8, brass) * adsr(int(1.8 * RATE), 0.01, 0.6, 0.5, 0.9), final, 0.9)
    place(buf, chord(["C6", "E6", "G6"], 1.6, bell, decay=2.5), final, 0.35)
    place(buf, pad(hz("C3"), 1.8, 0.01, 0.9) * np.exp(-times(1.8) * 1.2), final, 0.5)
    return fade(buf)


def level_fail():
    buf = np.zeros(int(2.2 * RATE))
    for k, n in enumerate(["A4", "G#4", "G4"]):
        place(buf, brass(hz(n), 0.3) * 0.9, 0.3 * k, 0.5)
    final = 0.92
    place(buf, chord(["F#4", "A4", "D5"], 1.2, brass) * np.exp(-times(1.2) * 1.8), final, 0.7)  # a low, dark resolve
    place(buf, pad(hz("D3"), 1.2, 0.01, 0.6) * np.exp(-times(1.2) * 2.0), final, 0.5)
    return fade(buf)


def bus_horn():
    s = 0.9
    t = times(s)
    v = np.zeros_like(t)
    for f in (311.0, 392.0):  # a major third, as city buses sound
        v += sum(np.sin(TAU * f * k * t) / k for k in range(1, 9))
    env = adsr(len(t), 0.03, 1e9, 1, 0.12)
    return fade(v * env * (1 + 0.04 * np.sin(TAU * 6 * t)))


def bus_door():
    s = 1.5
    t = times(s)
    hiss = noise(s, 51, 1500, 9000, tilt=-2) * adsr(len(t), 0.04, 0.5, 0.35, 0.3)
    hiss *= np.where(t < 1.15, 1.0, np.clip((1.3 - t) / 0.15, 0, 1))
    buf = hiss * 0.5
    clunk = sweep(140, 60, 0.25, 0.5) * np.exp(-times(0.25) * 22)
    clunk += noise(0.25, 52, 200, 1500) * np.exp(-times(0.25) * 40) * 0.6
    place(buf, clunk, 1.12, 0.9)
    return fade(buf, 0.005, 0.05)


def nitro():
    s = 1.3
    t = times(s)
    # Noise filtered through a band that rises: two bands cross-faded.
    low = noise(s, 61, 80, 900)
    high = noise(s, 62, 900, 7000)
    u = np.clip(t / 0.5, 0, 1)
    body = (low * (1 - u) + high * u) * adsr(len(t), 0.05, 1e9, 1, 0.5)
    rumble = np.sin(TAU * 55 * t + 2 * np.sin(TAU * 27.5 * t)) * adsr(len(t), 0.02, 0.4, 0.4, 0.4)
    return fade(body * 0.7 + rumble * 0.5, 0.005, 0.05)


def crash():
    s = 1.2
    t = times(s)
    bang = noise(s, 71, 60, 9000) * np.exp(-t * 9)
    thump = sweep(110, 40, s, 0.3) * np.exp(-t * 7)
    clang = sum(fm(f, s, ratio=1.41, index=3, index_decay=3, decay=5) for f in (523.0, 741.0, 1187.0)) / 3
    glass = noise(s, 72, 4000, 10000) * np.exp(-t * 4) * (0.5 + 0.5 * np.sin(TAU * 23 * t) ** 2)
    return fade(bang * 0.8 + thump * 0.9 + clang * 0.45 + glass * 0.25, 0.001, 0.08)


def traffic_whistle():
    buf = np.zeros(int(1.3 * RATE))
    for at, s in ((0.0, 0.25), (0.38, 0.8)):
        t = times(s)
        trill = 1 + 0.5 * np.sin(TAU * 32 * t)  # the pea rattling
        tone = np.sin(TAU * 2900 * t + 0.9 * np.sin(TAU * 32 * t))
        breath = noise(s, 81, 2000, 6000)
        v = (tone * 0.8 + breath * 0.25) * trill * adsr(len(t), 0.02, 1e9, 1, 0.06)
        place(buf, v, at)
    return fade(buf)


# ---- loops ----------------------------------------------------------------

def bus_engine():
    # A diesel at idle: 40 Hz firing with its harmonics and a 10 Hz throb, all
    # whole numbers of cycles in the loop; the game turns the pitch with speed.
    s = 2.0
    t = times(s)
    v = np.zeros_like(t)
    for k, a in ((1, 0.6), (2, 0.45), (3, 0.3), (4, 0.2), (6, 0.1), (8, 0.05)):
        v += a * np.sin(TAU * 40 * k * t + k)
    throb = 0.8 + 0.2 * np.sin(TAU * 10 * t)
    rattle = noise(s, 91, 150, 1800) * (0.6 + 0.4 * np.sin(TAU * 40 * t) ** 2)
    return (v + rattle * 0.35) * throb


def footsteps():
    # Four steps in 2 s, each heel then toe, a little uneven; loops.
    s = 2.0
    buf = np.zeros(int(s * RATE))
    for k in range(4):
        step = fade(noise(0.12, 100 + k, 100, 2500, tilt=-3) * np.exp(-times(0.12) * 45), 0.002, 0.01)
        toe = fade(noise(0.08, 110 + k, 400, 4000) * np.exp(-times(0.08) * 60), 0.002, 0.01)
        g = (0.9, 0.75, 0.85, 0.7)[k]
        place(buf, step, 0.5 * k + 0.01, g, wrap=True)
        place(buf, toe, 0.5 * k + 0.07, g * 0.5, wrap=True)
    return buf


class Song:
    """A loop of bars at a tempo; every note's tail wraps to the start."""

    def __init__(self, bpm, bars, beats=4):
        self.beat = 60.0 / bpm
        self.buf = np.zeros(int(round(bars * beats * self.beat * RATE)))

    def add(self, sound, beat, gain=1.0):
        place(self.buf, sound, beat * self.beat, gain, wrap=True)

    def kick(self, beat, gain=1.0):
        d = 0.3
        self.add(sweep(130, 45, d, 0.35) * np.exp(-times(d) * 12), beat, gain)

    def snare(self, beat, gain=1.0, seed=0):
        d = 0.2
        self.add(noise(d, 200 + seed % 7, 800, 8000) * np.exp(-times(d) * 22) * 0.8
                 + np.sin(TAU * 190 * times(d)) * np.exp(-times(d) * 30) * 0.5, beat, gain)

    def hat(self, beat, gain=1.0, seed=0):
        d = 0.06
        self.add(noise(d, 300 + seed % 5, 6000, 10500) * np.exp(-times(d) * 70), beat, gain)


def menu_music():
    # 8 bars at 120 (16 s): G - D - Em - C twice, soft pads, a bell tune.
    song = Song(120, 8)
    chords = [["G3", "B3", "D4"], ["D3", "F#3", "A3"], ["E3", "G3", "B3"], ["C3", "E3", "G3"]]
    roots = ["G2", "D2", "E2", "C2"]
    tune = ["B4", "D5", "G5", "F#5", "A4", "D5", "F#5", "E5", "G4", "B4", "E5", "D5", "E4", "G4", "C5", "D5"]
    for bar in range(8):
        c = bar % 4
        song.add(sum(pad(hz(n), 4 * song.beat, 0.3, 0.5) for n in chords[c]) / 3, bar * 4, 0.35)
        song.add(pluck(hz(roots[c]), 2 * song.beat, decay=1.5), bar * 4, 0.5)
        song.add(pluck(hz(roots[c]), 2 * song.beat, decay=1.5), bar * 4 + 2.5, 0.35)
        for b in range(4):
            song.add(bell(hz(tune[(bar % 4) * 4 + b]), 1.2, decay=3), bar * 4 + b, 0.22 if bar < 4 else 0.28)
            song.hat(bar * 4 + b + 0.5, 0.05, bar + b)
    return song.buf


def level_music():
    # 8 bars at 132 (14.5 s): C - Am - F - G, a driving bass and drums.
    song = Song(132, 8)
    chords = [["C4", "E4", "G4"], ["A3", "C4", "E4"], ["F3", "A3", "C4"], ["G3", "B3", "D4"]]
    roots = ["C2", "A1", "F1", "G1"]
    riff = ["E5", "G5", "C6", "G5", "E5", "C5", "D5", "E5", "F5", "A5", "C6", "A5", "G5", "D5", "B4", "D5"]
    for bar in range(8):
        c = bar % 4
        for e in range(8):
            song.add(pluck(hz(roots[c]) * (2 if e % 2 else 1), song.beat * 0.5, decay=6), bar * 4 + e * 0.5, 0.5)
        for b in (0.5, 1.5, 2.5, 3.5):
            song.add(chord(chords[c], song.beat * 0.4, pluck, decay=8), bar * 4 + b, 0.3)
        for b in range(4):
            song.kick(bar * 4 + b, 0.8 if b % 2 == 0 else 0.5)
            if b % 2:
                song.snare(bar * 4 + b, 0.35, bar + b)
            song.hat(bar * 4 + b + 0.5, 0.12, bar * 3 + b)
            if bar >= 4:
                song.add(brass(hz(riff[c * 4 + b]), song.beat * 0.9) * 0.8, bar * 4 + b, 0.2)
    return song.buf


def dance_music():
    # 8 bars at 112 (17.1 s): Am - F - C - G, four to the floor, off-beat
    # hats, a bouncing octave bass and chord stabs.
    song = Song(112, 8)
    chords = [["A3", "C4", "E4"], ["F3", "A3", "C4"], ["C4", "E4", "G4"], ["G3", "B3", "D4"]]
    roots = ["A1", "F1", "C2", "G1"]
    hook = ["E5", "E5", "C5", "D5", "C5", "A4", "C5", "A4", "G5", "E5", "G5", "E5", "D5", "B4", "D5", "G5"]
    for bar in range(8):
        c = bar % 4
        for b in range(4):
            song.kick(bar * 4 + b, 0.95)
            song.hat(bar * 4 + b + 0.5, 0.2, bar + b)
            song.hat(bar * 4 + b + 0.75, 0.07, bar + b + 3)
            if b % 2:
                song.snare(bar * 4 + b, 0.3, bar * 2 + b)
            song.add(pluck(hz(roots[c]), song.beat * 0.45, decay=5), bar * 4 + b, 0.5)
            song.add(pluck(hz(roots[c]) * 2, song.beat * 0.45, decay=5), bar * 4 + b + 0.5, 0.4)
        for b in (0.5, 1.5, 2.75, 3.5):
            song.add(chord(chords[c], song.beat * 0.3, brass), bar * 4 + b, 0.22)
        if bar % 2 == 1 or bar >= 4:
            for k in range(4):
                song.add(bell(hz(hook[c * 4 + k]), 0.6, decay=4), bar * 4 + k, 0.2)
    return song.buf


def gp_sound():
    # The ball-run tracks' loop: 4 bars at 120 (8 s), light and bright.
    song = Song(120, 4)
    chords = [["D4", "F#4", "A4"], ["B3", "D4", "F#4"], ["G3", "B3", "D4"], ["A3", "C#4", "E4"]]
    roots = ["D2", "B1", "G1", "A1"]
    for bar in range(4):
        for e in range(8):
            n = chords[bar][[0, 1, 2, 1][e % 4]]
            song.add(pluck(hz(n) * 2, song.beat * 0.5, decay=7), bar * 4 + e * 0.5, 0.3)
        song.add(pad(hz(roots[bar]) * 2, 4 * song.beat, 0.05, 0.3), bar * 4, 0.3)
        for b in range(4):
            song.kick(bar * 4 + b, 0.6)
            song.hat(bar * 4 + b + 0.5, 0.1, bar + b)
    return song.buf


# ---- writing ------------------------------------------------------------

# (clip, maker, peak): one-shots peak at 0.8 of full scale, loops a little lower.
CLIPS = [
    ("buttonclick", buttonclick, 0.7),
    ("coinspick", coinspick, 0.8),
    ("PortalSound", portal, 0.8),
    ("LazerSound", lazer, 0.7),
    ("BallChangeSound", ball_change, 0.8),
    ("BoxHitSound", box_hit, 0.8),
    ("checkpointsound", checkpoint, 0.8),
    ("LevelCompleteSound", level_complete, 0.8),
    ("LevelFailsound", level_fail, 0.8),
    ("bus_horn", bus_horn, 0.75),
    ("bus_door", bus_door, 0.7),
    ("nitro", nitro, 0.75),
    ("crash", crash, 0.85),
    ("traffic_whistle", traffic_whistle, 0.7),
    ("bus_engine", bus_engine, 0.6),
    ("footsteps", footsteps, 0.6),
    ("menu_music", menu_music, 0.7),
    ("level_music", level_music, 0.7),
    ("dance_music", dance_music, 0.7),
    ("GPSound", gp_sound, 0.7),
]


def write(path, samples, peak):
    x = np.asarray(samples, dtype=np.float64)
    x = x * (peak / (np.max(np.abs(x)) + 1e-12))
    pcm = np.round(np.clip(x, -1, 1) * 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())
    return len(pcm)


def main():
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "content", "sounds")
    os.makedirs(out, exist_ok=True)
    total = 0
    for name, make, peak in CLIPS:
        path = os.path.join(out, name + ".wav")
        frames = write(path, make(), peak)
        size = os.path.getsize(path)
        total += size
        print("%-20s %6.2f s %8d bytes" % (name, frames / RATE, size))
    print("%-20s %17d bytes" % ("total", total))


if __name__ == "__main__":
    main()
