#!/usr/bin/env python3
"""Makes the palettes that ship with the program and their preview strips:

    pal/pal_1.pal .. pal/pal_8.pal     RIFF palettes of 256 colours (1,048 bytes each)
    pal/TmB/1.bmp .. pal/TmB/8.bmp     the preview of each slot: an 8-bit bitmap 256 x 16,
                                       column x in colour x, the palette as colour table
    pal/TmB/temp.bmp                   the preview the Options page recolours (slot 1's)

    python3 resources/tools/make_palettes.py [OUT]          (OUT: resources/programfolder)
    python3 resources/tools/make_palettes.py OUT --table F  (also the colours as text, one
                                                             line "slot index r g b" each)

Standard library only. Index 0 is the bottom of a waterfall's scale and 255 its top. The time
waterfall puts -full scale at 0, zero at 127 and +full scale at 254, so the diverging maps
have their centre colour at exactly 127 and give 254 and 255 the same end colour.

Slots and where each map comes from:

 1  grey           black to white, entry i = (i, i, i).
 2  viridis        perceptually uniform, blue-green-yellow. Map by Stefan van der Walt and
                   Nathaniel Smith (2015), released CC0 1.0; evaluated here through the degree-6
                   least-squares polynomial fit that Matt Zucker published (2019) as
                   public-domain code.
 3  blue-white-red diverging. The eleven colours of the "RdBu" scheme of ColorBrewer (Cynthia
                   A. Brewer, Geography, Pennsylvania State University; Apache License 2.0),
                   blue at the low end, joined by straight lines in CIELAB.
 4  red-white-black
                   the variable-density display of seismic sections: troughs red, zero white,
                   peaks black, straight lines in sRGB between the three colours (our own
                   definition of a long-standing convention; no licence needed).
 5  inferno        perceptually uniform, black-purple-orange-yellow. Nathaniel Smith, Stefan
                   van der Walt and Eric Firing (2015), CC0 1.0; Matt Zucker's polynomial fit.
 6  cubehelix      brightness rising steadily through a helix of hues: D. A. Green, "A colour
                   scheme for the display of astronomical intensity images", Bulletin of the
                   Astronomical Society of India 39 (2011) 289-295, with the paper's default
                   parameters (start 0.5, rotations -1.5, hue 1.0, gamma 1.0).
 7  turbo          an even rainbow for spectra. Anton Mikhailov, Google (2019), Apache License
                   2.0; the polynomial approximation by Ruofei Du published with it.
 8  plasma         perceptually uniform, blue-purple-orange-yellow. Smith, van der Walt and
                   Firing (2015), CC0 1.0; Matt Zucker's polynomial fit.

Every run checks the maps (the perceptually uniform ones rise in CIELAB lightness at every
step, and no map jumps between neighbouring entries), so a mistyped coefficient is caught here.
"""
import math
import os
import struct
import sys

# ---------------------------------------------------------------------------------------------
# Colour spaces (sRGB with the D65 white, CIE 1976 L*a*b*).

WHITE = (0.95047, 1.0, 1.08883)


def _lin(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def _gam(c):
    return 12.92 * c if c <= 0.0031308 else 1.055 * c ** (1 / 2.4) - 0.055


def srgb_to_lab(rgb):
    r, g, b = (_lin(c) for c in rgb)
    xyz = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b,
           0.2126729 * r + 0.7151522 * g + 0.0721750 * b,
           0.0193339 * r + 0.1191920 * g + 0.9503041 * b)

    def f(t):
        return t ** (1 / 3) if t > 216 / 24389 else (24389 / 27 * t + 16) / 116

    fx, fy, fz = (f(v / w) for v, w in zip(xyz, WHITE))
    return (116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz))


def lab_to_srgb(lab):
    L, a, b = lab
    fy = (L + 16) / 116
    fx, fz = fy + a / 500, fy - b / 200

    def finv(t):
        return t ** 3 if t ** 3 > 216 / 24389 else (116 * t - 16) / (24389 / 27)

    x, y, z = (finv(t) * w for t, w in zip((fx, fy, fz), WHITE))
    r = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z
    g = -0.9692660 * x + 1.8760108 * y + 0.0415560 * z
    b = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z
    return tuple(_gam(min(1.0, max(0.0, c))) for c in (r, g, b))


def to_byte(c):
    return int(math.floor(min(1.0, max(0.0, c)) * 255 + 0.5))


def hex_rgb(h):
    return tuple(int(h[i:i + 2], 16) / 255 for i in (1, 3, 5))


# ---------------------------------------------------------------------------------------------
# The maps: each gives (r, g, b) in 0..1 for an index 0..255.

def poly6(coeffs, t):
    """c0 + c1 t + ... + c6 t^6 per channel; coeffs are seven (r, g, b) rows."""
    out = []
    for ch in range(3):
        v = 0.0
        for row in reversed(coeffs):
            v = v * t + row[ch]
        out.append(v)
    return tuple(out)


VIRIDIS = [(0.2777273272234177, 0.005407344544966578, 0.3340998053353061),
           (0.1050930431085774, 1.404613529898575, 1.384590162594685),
           (-0.3308618287255563, 0.214847559468213, 0.09509516302823659),
           (-4.634230498983486, -5.799100973351585, -19.33244095627987),
           (6.228269936347081, 14.17993336680509, 56.69055260068105),
           (4.776384997670288, -13.74514537774601, -65.35303263337234),
           (-5.435455855934631, 4.645852612178535, 26.3124352495832)]

INFERNO = [(0.0002189403691192265, 0.001651004631001012, -0.01948089843709184),
           (0.1065134194856116, 0.5639564367884091, 3.932712388889277),
           (11.60249308247187, -3.972853965665698, -15.9423941062914),
           (-41.70399613139459, 17.43639888205313, 44.35414519872813),
           (77.162935699427, -33.40235894210092, -81.80730925738993),
           (-71.31942824499214, 32.62606426397723, 73.20951985803202),
           (25.13112622477341, -12.24266895238567, -23.07032500287172)]

PLASMA = [(0.05873234392399702, 0.02333670892565664, 0.5433401826748754),
          (2.176514634195958, 0.2383834171260182, 0.7539604599784036),
          (-2.689460476458034, -7.455851135738909, 3.110799939717086),
          (6.130348345893603, 42.3461881477227, -28.51885465332158),
          (-11.10743619062271, -82.66631109428045, 60.13984767418263),
          (10.02306557647065, 71.41361770095349, -54.07218655560067),
          (-3.658713842777788, -22.93153465461149, 18.19190778539828)]

# ColorBrewer RdBu, 11 classes, from red to blue; used reversed (blue low, red high).
RDBU = ["#67001f", "#b2182b", "#d6604d", "#f4a582", "#fddbc7", "#f7f7f7",
        "#d1e5f0", "#92c5de", "#4393c3", "#2166ac", "#053061"]

TURBO_R = (0.13572138, 4.61539260, -42.66032258, 132.13108234, -152.94239396, 59.28637943)
TURBO_G = (0.09140261, 2.19418839, 4.84296658, -14.18503333, 4.27729857, 2.82956604)
TURBO_B = (0.10667330, 12.64194608, -60.58204836, 110.36276771, -89.90310912, 27.34824973)


def seq_t(i):
    return i / 255


def div_t(i):
    """Diverging maps: index 127 is the centre, 0 and 254 the ends, 255 as 254."""
    return min(i, 254) / 254


def grey(i):
    return (i / 255,) * 3


def viridis(i):
    return poly6(VIRIDIS, seq_t(i))


def inferno(i):
    return poly6(INFERNO, seq_t(i))


def plasma(i):
    return poly6(PLASMA, seq_t(i))


def piecewise_lab(stops, t):
    labs = [srgb_to_lab(hex_rgb(h)) for h in stops]
    x = t * (len(labs) - 1)
    k = min(int(x), len(labs) - 2)
    u = x - k
    return lab_to_srgb(tuple(a + (b - a) * u for a, b in zip(labs[k], labs[k + 1])))


def blue_white_red(i):
    return piecewise_lab(list(reversed(RDBU)), div_t(i))


def red_white_black(i):
    t = div_t(i)
    if t <= 0.5:
        u = t / 0.5               # red (1, 0, 0) to white
        return (1.0, u, u)
    u = (t - 0.5) / 0.5           # white to black
    return (1.0 - u,) * 3


def cubehelix(i, start=0.5, rotations=-1.5, hue=1.0, gamma=1.0):
    lam = seq_t(i) ** gamma
    amp = hue * lam * (1 - lam) / 2
    phi = 2 * math.pi * (start / 3 + 1 + rotations * seq_t(i))
    c, s = math.cos(phi), math.sin(phi)
    return (lam + amp * (-0.14861 * c + 1.78277 * s),
            lam + amp * (-0.29227 * c - 0.90649 * s),
            lam + amp * (1.97294 * c))


def turbo(i):
    x = seq_t(i)
    return tuple(sum(k * x ** n for n, k in enumerate(ch)) for ch in (TURBO_R, TURBO_G, TURBO_B))


MAPS = [("pal_1.pal", grey), ("pal_2.pal", viridis), ("pal_3.pal", blue_white_red),
        ("pal_4.pal", red_white_black), ("pal_5.pal", inferno), ("pal_6.pal", cubehelix),
        ("pal_7.pal", turbo), ("pal_8.pal", plasma)]
PERCEPTUAL = (viridis, inferno, plasma)          # lightness rises evenly
MONOTONE = PERCEPTUAL + (grey, cubehelix)       # lightness never falls


def colours(fn):
    return [tuple(to_byte(c) for c in fn(i)) for i in range(256)]


# ---------------------------------------------------------------------------------------------
# Checks.

def check(fn, cols):
    name = fn.__name__
    labs = [srgb_to_lab(tuple(c / 255 for c in rgb)) for rgb in cols]
    steps = [math.dist(a, b) for a, b in zip(labs, labs[1:])]
    if max(steps) > 12:
        raise SystemExit(f"{name}: a jump of {max(steps):.1f} between neighbouring colours")
    light = [lab[0] for lab in labs]
    if fn in MONOTONE:
        for k in range(255):
            if light[k + 1] < light[k] - 0.1:
                raise SystemExit(f"{name}: lightness falls at index {k + 1}")
    if fn in PERCEPTUAL:
        for k in range(256):
            line = light[0] + (light[255] - light[0]) * k / 255
            if abs(light[k] - line) > 8:
                raise SystemExit(f"{name}: lightness {light[k]:.1f} at index {k} is off its even "
                                 f"rise ({line:.1f})")
    if fn in (blue_white_red, red_white_black) and min(cols[127]) < 240:
        raise SystemExit(f"{name}: the centre colour is not near white: {cols[127]}")


# ---------------------------------------------------------------------------------------------
# Files.

def riff_palette(cols):
    body = b"".join(struct.pack("<BBBB", r, g, b, 0) for r, g, b in cols)
    data = struct.pack("<HH", 0x0300, 256) + body
    chunk = b"data" + struct.pack("<I", len(data)) + data
    form = b"PAL " + chunk
    return b"RIFF" + struct.pack("<I", len(form)) + form


def bitmap8(cols, width, height, pixel):
    """Header, colour table (blue, green, red, 0) and rows bottom first; pixel(x, y) with y
    counted from the bottom."""
    stride = (width + 3) // 4 * 4
    head = struct.pack("<HIHHIIiiHHIIiiII", 0x4D42, 0, 0, 0, 1078, 40, width, height, 1, 8, 0, 0,
                       2835, 2835, 0, 0)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in cols)
    rows = b"".join(bytes(pixel(x, y) for x in range(width)) + bytes(stride - width)
                    for y in range(height))
    return head + table + rows


def preview(cols):
    return bitmap8(cols, 256, 16, lambda x, y: x)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main(argv):
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "programfolder")
    table = None
    args = list(argv)
    if "--table" in args:
        k = args.index("--table")
        table = args[k + 1]
        del args[k:k + 2]
    if args:
        out = args[0]
    made = []
    for name, fn in MAPS:
        cols = colours(fn)
        check(fn, cols)
        made.append((name, cols))
    lines = []
    for slot, (name, cols) in enumerate(made, start=1):
        write(os.path.join(out, "pal", name), riff_palette(cols))
        write(os.path.join(out, "pal", "TmB", f"{slot}.bmp"), preview(cols))
        if slot == 1:
            write(os.path.join(out, "pal", "TmB", "temp.bmp"), preview(cols))
        lines += [f"{slot} {i} {r} {g} {b}" for i, (r, g, b) in enumerate(cols)]
    if table:
        write(table, ("\n".join(lines) + "\n").encode())


if __name__ == "__main__":
    main(sys.argv[1:])
