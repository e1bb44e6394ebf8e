"""Small pictures for the programs' resources (icons, cursors), written as PNG files by the
programs' own scripts (quorvel/resources/make_resources.py, oruma/resources/make_icons.py).
Only the standard library: the outputs are committed, so a build needs no Python."""

import math
import struct
import zlib


def write_png(path, size, pixel):
    """A size x size RGBA picture; pixel(x, y) -> (r, g, b, a), each 0..255."""
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(size)) for y in range(size))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def smooth(shade, samples=4):
    """Turns shade(x, y) -> (r, g, b, a) of a point (floats, 0..1 each) into a pixel function
    that averages samples x samples points of each pixel, so that edges are anti-aliased."""

    def pixel(px, py):
        total = [0.0, 0.0, 0.0, 0.0]
        for j in range(samples):
            for i in range(samples):
                r, g, b, a = shade(px + (i + 0.5) / samples, py + (j + 0.5) / samples)
                total[0] += r * a
                total[1] += g * a
                total[2] += b * a
                total[3] += a
        n = samples * samples
        alpha = total[3] / n
        if alpha <= 0.0:
            return (0, 0, 0, 0)
        return tuple(int(round(255 * min(1.0, c / total[3]))) for c in total[:3]) + (int(round(255 * alpha)),)

    return pixel


def near_segment(x, y, x1, y1, x2, y2, width):
    dx, dy = x2 - x1, y2 - y1
    t = max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) / float(dx * dx + dy * dy)))
    return math.hypot(x - (x1 + t * dx), y - (y1 + t * dy)) <= width
