#!/usr/bin/env python3
"""Makes the game's sounds: a button click, the level-complete and
level-failed jingles, a music loop, an engine hum loop and a coin blip.
Every sound is synthesised here from sine, triangle and noise voices, so the
game ships nothing it did not make itself. Run it from anywhere; it writes
the WAV files (22050 Hz, mono, 16-bit) next to itself. The output is the same
on every run."""

import math
import os
import random
import struct
import wave

RATE = 22050
HERE = os.path.dirname(os.path.abspath(__file__))


def note(name):
    """Frequency of a note such as 'C5' or 'F#4' (A4 = 440 Hz)."""
    steps = {"C": -9, "C#": -8, "D": -7, "D#": -6, "E": -5, "F": -4, "F#": -3,
             "G": -2, "G#": -1, "A": 0, "A#": 1, "B": 2}
    pitch, octave = name[:-1], int(name[-1])
    return 440.0 * 2 ** ((steps[pitch] + 12 * (octave - 4)) / 12)


def tri(phase):
    p = phase % 1.0
    return 4 * p - 1 if p < 0.5 else 3 - 4 * p


def envelope(t, length, attack=0.005, release=0.08):
    if t < attack:
        return t / attack
    if t > length - release:
        return max(0.0, (length - t) / release)
    return 1.0


def tone(buf, start, length, freq, volume, kind="tri", decay=0.0):
    first = int(start * RATE)
    for i in range(int(length * RATE)):
        t = i / RATE
        if first + i >= len(buf):
            break
        phase = freq * t
        v = tri(phase) if kind == "tri" else math.sin(2 * math.pi * phase)
        buf[first + i] += v * volume * envelope(t, length) * math.exp(-decay * t)


def write(name, buf, peak=0.85):
    top = max(1e-9, max(abs(x) for x in buf))
    scale = peak / top if top > peak else 1.0
    with wave.open(os.path.join(HERE, name + ".wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, x * scale)) * 32767)) for x in buf))


def click():
    rnd = random.Random(1)
    buf = [0.0] * int(0.05 * RATE)
    for i in range(len(buf)):
        t = i / RATE
        buf[i] = (math.sin(2 * math.pi * 1900 * t) * 0.6 + (rnd.random() * 2 - 1) * 0.4) * math.exp(-t * 140)
    write("click", buf)


def level_complete():
    buf = [0.0] * int(1.5 * RATE)
    for i, n in enumerate(["C5", "E5", "G5", "C6"]):
        tone(buf, i * 0.11, 0.16, note(n), 0.5)
        tone(buf, i * 0.11, 0.16, note(n) * 2, 0.12, "sine")
    for n in ["C5", "E5", "G5", "C6"]:
        tone(buf, 0.48, 0.95, note(n), 0.22, decay=2.2)
    write("level_complete", buf)


def level_failed():
    buf = [0.0] * int(1.6 * RATE)
    for i, n in enumerate(["G4", "F#4", "F4"]):
        tone(buf, i * 0.26, 0.3, note(n), 0.45)
    tone(buf, 0.78, 0.8, note("E4"), 0.45, decay=1.5)
    tone(buf, 0.78, 0.8, note("E3"), 0.3, "sine", decay=1.5)
    write("level_failed", buf)


def music():
    # Eight seconds at 120 beats a minute: four bars of I-vi-IV-V that loop
    # without a seam (every voice ends inside the loop).
    beat = 0.5
    buf = [0.0] * int(16 * beat * RATE)
    chords = [["C4", "E4", "G4"], ["A3", "C4", "E4"], ["F3", "A3", "C4"], ["G3", "B3", "D4"]]
    bass = ["C3", "A2", "F2", "G2"]
    melody = ["E5", "G5", "A5", "G5", "E5", "C5", "D5", "E5", "F5", "E5", "D5", "C5", "D5", "B4", "G4", "B4"]
    rnd = random.Random(7)
    for bar, chord in enumerate(chords):
        for b in range(4):
            start = (bar * 4 + b) * beat
            tone(buf, start, beat * 0.95, note(bass[bar]), 0.35, "sine", decay=1.0)
            for n in chord:
                tone(buf, start + beat * 0.5, beat * 0.4, note(n), 0.08)
            tone(buf, start, beat * 0.9, note(melody[bar * 4 + b]), 0.16, decay=2.0)
            first = int(start * RATE)
            for i in range(int(0.04 * RATE)):  # a soft hi-hat on every beat
                buf[first + i] += (rnd.random() * 2 - 1) * 0.08 * math.exp(-i / RATE * 120)
    write("music", buf, peak=0.7)


def engine():
    # Two seconds of a diesel's idle: whole numbers of cycles of every
    # partial and of the throb, so the loop point cannot be heard.
    length = 2.0
    buf = [0.0] * int(length * RATE)
    rnd = random.Random(3)
    partials = [(45, 0.5), (90, 0.3), (135, 0.18), (180, 0.1), (270, 0.05)]
    noise = 0.0
    for i in range(len(buf)):
        t = i / RATE
        throb = 0.75 + 0.25 * math.sin(2 * math.pi * 6 * t)
        v = sum(a * math.sin(2 * math.pi * f * t) for f, a in partials)
        noise = noise * 0.97 + (rnd.random() * 2 - 1) * 0.03
        buf[i] = (v + noise * 0.6) * throb
    write("engine", buf, peak=0.6)


def coin():
    buf = [0.0] * int(0.3 * RATE)
    tone(buf, 0.0, 0.08, note("B5"), 0.45, "sine")
    tone(buf, 0.07, 0.22, note("E6"), 0.45, "sine", decay=6)
    write("coin", buf)


if __name__ == "__main__":
    click()
    level_complete()
    level_failed()
    music()
    engine()
    coin()
