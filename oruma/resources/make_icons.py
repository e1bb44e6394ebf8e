#!/usr/bin/env python3
"""Makes the palette saver's icons (32 x 32 PNG files in icons/): the saver and its setup
(100), the configuration sheet (102), and the sheet's pages: the modules (103), the palette
(104), the main settings (105), the display (106) and the sound (107). Each is drawn in the
saver's own manner: colours that run around the hue circle. Run from anywhere; the files land
beside this script. The outputs are committed, so a build needs no Python."""

import colorsys
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "scripts"))
from resource_pictures import near_segment, smooth, write_png  # noqa: E402

SIZE = 32
CLEAR = (0.0, 0.0, 0.0, 0.0)
INK = (0.08, 0.09, 0.14, 1.0)  # the dark of the saver's screen


def hue(h, value=1.0, saturation=0.9):
    return colorsys.hsv_to_rgb(h % 1.0, saturation, value) + (1.0,)


def rounded_box(x, y, left, top, right, bottom, radius):
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return math.hypot(x - cx, y - cy) <= radius


def swirl(x, y, cx, cy, radius):
    """The saver's picture in small: a disc of colours that wind around its centre."""
    d = math.hypot(x - cx, y - cy) / radius
    if d > 1.0:
        return None
    a = math.atan2(y - cy, x - cx) / (2 * math.pi)
    return hue(a + 1.6 * d, value=0.55 + 0.45 * math.cos(d * math.pi / 2) ** 0.5)


def saver(x, y):  # 100
    ring = math.hypot(x - 16, y - 16)
    if ring <= 15.0:
        return swirl(x, y, 16, 16, 13.5) or INK
    return CLEAR


def sheet(x, y):  # 102: a painter's palette with dabs of colour
    inside = ((x - 16) / 15.0) ** 2 + ((y - 17) / 12.0) ** 2 <= 1.0
    if not inside or math.hypot(x - 21, y - 22) <= 2.6:
        return CLEAR
    for k, (dx, dy) in enumerate([(8, 13), (13, 9), (19, 9), (24, 13), (9, 19)]):
        if math.hypot(x - dx, y - dy) <= 2.6:
            return hue(k / 5.0)
    edge = ((x - 16) / 15.0) ** 2 + ((y - 17) / 12.0) ** 2 > 0.8
    return (0.62, 0.48, 0.32, 1.0) if edge else (0.86, 0.74, 0.55, 1.0)


def modules(x, y):  # 103: a ribbon curve whose colour runs along it
    for t in range(0, 101):
        u = t / 100.0
        cx = 3 + 26 * u
        cy = 16 - 10 * math.sin(2 * math.pi * u) * (1 - 0.3 * u)
        if math.hypot(x - cx, y - cy) <= 2.4:
            return hue(u * 0.85)
    return CLEAR


def palette(x, y):  # 104: a strip of the animated colours
    if not rounded_box(x, y, 2, 5, 30, 27, 3):
        return CLEAR
    if not rounded_box(x, y, 4, 7, 28, 25, 1.5):
        return INK
    return hue((x - 4) / 24.0, value=1.0 - 0.45 * (y - 7) / 18.0)


def main_settings(x, y):  # 105: three sliders with coloured knobs
    for row, (knob, h) in enumerate([(22, 0.0), (10, 0.33), (17, 0.62)]):
        cy = 7 + 9 * row
        if math.hypot(x - knob, y - cy) <= 3.6:
            return hue(h)
        if 3 <= x <= 29 and abs(y - cy) <= 1.1:
            return (0.55, 0.58, 0.66, 1.0)
    return CLEAR


def display(x, y):  # 106: a screen showing the saver
    if rounded_box(x, y, 2, 3, 30, 24, 2):
        if 4.5 <= x <= 27.5 and 5.5 <= y <= 21.5:
            return swirl(x, y, 16, 13.5, 14) or INK
        return (0.62, 0.64, 0.70, 1.0)
    if 13 <= x <= 19 and 24 <= y <= 27:
        return (0.45, 0.47, 0.52, 1.0)
    if rounded_box(x, y, 8, 27, 24, 30, 1.2):
        return (0.62, 0.64, 0.70, 1.0)
    return CLEAR


def sound(x, y):  # 107: the analyser's bands, green at the bottom to red at the top
    for k, height in enumerate([12, 22, 27, 17, 9]):
        left = 3 + 5.4 * k
        if left <= x <= left + 4.2 and 29 - height <= y <= 29:
            level = (29 - y) / 27.0
            return hue(0.33 * (1 - level), saturation=0.85)
    if near_segment(x, y, 2, 30, 30, 30, 0.6):
        return (0.55, 0.58, 0.66, 1.0)
    return CLEAR


ICONS = {
    "saver": saver,
    "sheet": sheet,
    "modules": modules,
    "palette": palette,
    "main": main_settings,
    "display": display,
    "sound": sound,
}

if __name__ == "__main__":
    for name, shade in ICONS.items():
        write_png(os.path.join(HERE, "icons", name + ".png"), SIZE, smooth(lambda x, y, s=shade: s(x, y) or CLEAR))
