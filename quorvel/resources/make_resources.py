#!/usr/bin/env python3
"""Makes the saver's own sounds and pictures: short synthesised WAVE sounds (mono, 8-bit PCM)
and the icon and cursors as PNG files. Run from anywhere; the files land beside this script.
The outputs are committed, so a build needs no Python."""

import math
import os
import random
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "scripts"))
from resource_pictures import near_segment, write_png  # noqa: E402


def wave(name, rate, seconds, voice):
    """voice(t, fraction) -> sample in -1..1; a short fade at both ends avoids clicks."""
    n = int(rate * seconds)
    data = bytearray()
    for i in range(n):
        t = i / rate
        fade = min(1.0, i / (rate * 0.01), (n - i) / (rate * 0.03))
        v = max(-1.0, min(1.0, voice(t, i / n))) * fade
        data.append(int(128 + 110 * v))
    riff = b"WAVE" + b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate, 1, 8)
    riff += b"data" + struct.pack("<I", len(data)) + bytes(data)
    if len(data) % 2:
        riff += b"\0"
    with open(os.path.join(HERE, "sounds", name + ".wav"), "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(riff)) + riff)


def tone(freq, t):
    return math.sin(2 * math.pi * freq * t)


def chime(notes, length, t):
    """Notes that start one after another and ring on with a soft decay."""
    v = 0.0
    for k, f in enumerate(notes):
        start = k * length
        if t >= start:
            d = t - start
            v += 0.45 * math.exp(-3.0 * d) * (tone(f, d) + 0.3 * tone(2 * f, d))
    return v


def make_sounds():
    random.seed(30)
    wave("begin", 8000, 2.3, lambda t, p: chime([262, 330, 392, 523, 659], 0.32, t))
    wave("birth", 22050, 0.6, lambda t, p: 0.8 * math.exp(-4 * (t % 0.3)) * tone(600 + 900 * (t % 0.3), t))
    wave("death", 22050, 0.5, lambda t, p: 0.8 * (1 - p) * tone(440 - 300 * p, t))
    wave("old", 22050, 0.7, lambda t, p: 0.7 * (1 - p) * (tone(330 - 120 * p, t) + 0.4 * tone(165 - 60 * p, t)))
    wave("extinct", 11025, 1.6, lambda t, p: chime([392, 330, 262, 196], 0.35, t))
    wave("FOOD", 11025, 0.3, lambda t, p: 0.9 * math.exp(-6 * p) * tone(880 + 440 * p, t))
    wave("PUNISH", 10000, 0.2, lambda t, p: 0.7 * (1 if tone(120, t) > 0 else -1) * (1 - p))
    wave("slurp", 44100, 0.3, lambda t, p: 0.6 * (1 - p) * (tone(700 - 550 * p, t) + 0.3 * (random.random() - 0.5)))


def png(name, size, pixel):
    """pixel(x, y) -> (r, g, b, a)."""
    write_png(os.path.join(HERE, "images", name + ".png"), size, pixel)


def make_pictures():
    colours = [(0, 255, 0), (0, 0, 255), (255, 0, 0), (0, 255, 255), (255, 255, 255)]

    def icon(x, y):
        # A small biot: five coloured arms around a centre, on black.
        for k, c in enumerate(colours):
            a = 2 * math.pi * k / 5 - math.pi / 2
            if near_segment(x, y, 16, 16, 16 + 13 * math.cos(a), 16 + 13 * math.sin(a), 1.2):
                return c + (255,)
        return (0, 0, 0, 255)

    def feed(x, y):
        # A green drop; hot spot at its tip (16, 2).
        if near_segment(x, y, 16, 3, 16, 14, 1.0 + (y - 3) * 0.35) or math.hypot(x - 16, y - 19) <= 7:
            return (40, 220, 40, 255)
        return (0, 0, 0, 0)

    def punish(x, y):
        # A yellow lightning bolt; hot spot at its tip (8, 30).
        if near_segment(x, y, 22, 2, 12, 16, 1.6) or near_segment(x, y, 12, 16, 20, 16, 1.6) or \
                near_segment(x, y, 20, 16, 8, 30, 1.6):
            return (255, 230, 0, 255)
        return (0, 0, 0, 0)

    png("quorvel", 32, icon)
    png("feed", 32, feed)
    png("punish", 32, punish)


if __name__ == "__main__":
    make_sounds()
    make_pictures()
