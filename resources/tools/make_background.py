#!/usr/bin/env python3
"""Draws the main window's background picture, ico/lumivo.gif: a calm blue-grey gradient with
a faint grid and a few faint waveform traces. Pure Python (no imaging library); writes a
256-colour GIF with its own LZW encoder.

    python3 resources/tools/make_background.py resources/programfolder/ico/lumivo.gif
"""
import math
import struct
import sys

W, H = 1024, 768
LEVELS = 32          # gradient shades
OVERLAY = 8          # trace / grid intensities per shade

TOP = (236, 242, 247)
BOTTOM = (196, 211, 224)
TRACE = (70, 110, 150)
MAX_ALPHA = 0.55

BAYER4 = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]


def palette():
    pal = []
    for g in range(LEVELS):
        t = g / (LEVELS - 1)
        base = [TOP[i] + (BOTTOM[i] - TOP[i]) * t for i in range(3)]
        for o in range(OVERLAY):
            a = MAX_ALPHA * o / (OVERLAY - 1)
            pal.append(tuple(int(round(base[i] + (TRACE[i] - base[i]) * a)) for i in range(3)))
    return pal


def trace_y(k, x):
    """Trace k (0..4): a damped wave packet travelling across the picture."""
    y0 = 190 + k * 100
    centre = 180 + k * 170
    f = 0.045 - k * 0.004
    env = math.exp(-((x - centre) / (140 + 25 * k)) ** 2)
    ripple = 0.15 * math.sin(0.011 * x + k)
    return y0 + 34 * env * math.sin(f * (x - centre)) + 6 * ripple


def overlay_field():
    ov = [bytearray(W) for _ in range(H)]
    # Faint grid every 64 pixels.
    for y in range(0, H, 64):
        for x in range(W):
            ov[y][x] = max(ov[y][x], 1)
    for x in range(0, W, 64):
        for y in range(H):
            ov[y][x] = max(ov[y][x], 1)
    # Traces, drawn with a soft edge by distance to the curve.
    for k in range(5):
        strength = 7 if k == 2 else 5
        prev = trace_y(k, 0)
        for x in range(W):
            cur = trace_y(k, x + 1)
            lo, hi = min(prev, cur), max(prev, cur)
            for y in range(int(lo) - 3, int(hi) + 4):
                if 0 <= y < H:
                    d = max(0.0, lo - y, y - hi)
                    v = int(round(strength * max(0.0, 1.0 - d / 2.2)))
                    if v > ov[y][x]:
                        ov[y][x] = v
            prev = cur
    return ov


def pixels():
    ov = overlay_field()
    out = bytearray(W * H)
    i = 0
    for y in range(H):
        for x in range(W):
            # Gentle diagonal gradient, ordered dither between shades.
            t = (y / (H - 1)) * 0.85 + (x / (W - 1)) * 0.15
            level = t * (LEVELS - 1)
            g = int(level)
            if level - g > (BAYER4[y & 3][x & 3] + 0.5) / 16 and g < LEVELS - 1:
                g += 1
            out[i] = g * OVERLAY + ov[y][x]
            i += 1
    return out


def lzw(data, min_code=8):
    clear, end = 1 << min_code, (1 << min_code) + 1
    out = bytearray()
    acc = nbits = 0
    size = min_code + 1

    def emit(code):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    table = {}
    nxt = end + 1
    emit(clear)
    w = data[0]
    for c in data[1:]:
        key = (w << 8) | c
        code = table.get(key)
        if code is not None:
            w = code
            continue
        emit(w)
        if nxt < 4096:
            table[key] = nxt
            nxt += 1
            if nxt > (1 << size) and size < 12:
                size += 1
        else:
            emit(clear)
            table = {}
            nxt = end + 1
            size = min_code + 1
        w = c
    emit(w)
    emit(end)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def write_gif(path):
    pal = palette()
    data = lzw(pixels())
    with open(path, "wb") as f:
        f.write(b"GIF89a")
        f.write(struct.pack("<HHBBB", W, H, 0xF7, 0, 0))
        for r, g, b in pal:
            f.write(bytes((r, g, b)))
        f.write(b"\x2C" + struct.pack("<HHHHB", 0, 0, W, H, 0))
        f.write(b"\x08")
        for i in range(0, len(data), 255):
            chunk = data[i:i + 255]
            f.write(bytes((len(chunk),)) + chunk)
        f.write(b"\x00\x3B")


if __name__ == "__main__":
    write_gif(sys.argv[1] if len(sys.argv) > 1 else "lumivo.gif")
