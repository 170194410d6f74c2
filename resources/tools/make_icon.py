#!/usr/bin/env python3
"""Draws the program's icon: a dark rounded square with a faint grid, a spectrum with two
peaks filled beneath, and its curve in bright teal. Pure Python (zlib for the PNG data);
writes one RGBA PNG per size into the folder given.

    python3 resources/tools/make_icon.py resources/icons
"""
import math
import os
import struct
import sys
import zlib

SIZES = (16, 24, 32, 48, 64, 128, 256)
SUB = 4                      # samples per pixel along each axis

TOP = (38, 58, 82)
BOTTOM = (14, 24, 36)
GRID = (120, 160, 200)
FILL = (40, 190, 170)
LINE = (110, 240, 215)
BASE_V = 0.84                # the spectrum's floor, from the top


def level(u):
    """Height of the spectrum at u (0 left .. 1 right), 0 .. about 0.62."""
    return (0.60 * math.exp(-((u - 0.40) / 0.055) ** 2)
            + 0.26 * math.exp(-((u - 0.70) / 0.045) ** 2)
            + 0.05 + 0.025 * math.sin(31 * u) * math.sin(7 * u + 1))


def curve_v(u):
    return BASE_V - level(u)


def rounded_inside(u, v, r=0.2, m=0.03):
    x = min(max(u, m + r), 1 - m - r)
    y = min(max(v, m + r), 1 - m - r)
    return (u - x) ** 2 + (v - y) ** 2 <= r * r and m <= u <= 1 - m and m <= v <= 1 - m


def over(dst, src, a):
    return tuple(d + (s - d) * a for d, s in zip(dst, src))


def sample(u, v, size):
    if not rounded_inside(u, v):
        return None
    c = over(TOP, BOTTOM, v)
    if size >= 32:
        for g in (0.25, 0.5, 0.75):
            if abs(u - g) < 0.006 or abs(v - g) < 0.006:
                c = over(c, GRID, 0.18)
    if 0.08 <= u <= 0.92:
        cv = curve_v(u)
        if cv < v < BASE_V:
            c = over(c, FILL, 0.30 + 0.35 * (BASE_V - v) / (BASE_V - cv + 1e-9) * 0.5)
        slope = (curve_v(u + 1e-3) - curve_v(u - 1e-3)) / 2e-3
        dist = abs(v - cv) / math.sqrt(1 + slope * slope)
        width = max(0.035, 1.6 / size)
        if dist < width / 2:
            c = over(c, LINE, 1.0)
    if 0.08 <= u <= 0.92 and abs(v - BASE_V) < max(0.008, 0.6 / size):
        c = over(c, GRID, 0.5)
    return c


def render(size):
    rows = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            acc = [0.0, 0.0, 0.0]
            n = 0
            for j in range(SUB):
                for i in range(SUB):
                    s = sample((x + (i + 0.5) / SUB) / size, (y + (j + 0.5) / SUB) / size, size)
                    if s is not None:
                        acc = [a + b for a, b in zip(acc, s)]
                        n += 1
            if n:
                row += bytes(int(round(a / n)) for a in acc) + bytes([round(255 * n / (SUB * SUB))])
            else:
                row += b"\0\0\0\0"
        rows.append(bytes(row))
    return rows


def png(size, rows):
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for size in SIZES:
        with open(os.path.join(out, f"tolmarquesta-{size}.png"), "wb") as f:
            f.write(png(size, render(size)))


if __name__ == "__main__":
    main()
