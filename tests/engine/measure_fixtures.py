#!/usr/bin/python3
"""Writes test signals for the spectrum measurements into the folder given as the only
argument: for each case NAME, NAME.sp holds one trace (little-endian float32, the work file's
layout) of a full-scale sine centred on a bin plus known harmonics plus white noise, and
NAME.txt the figures of that signal by their textbook definitions, from the known amplitudes
and the noise actually added (no spectrum is involved):
  signal power Ps = A^2/2, harmonic power Ph = sum(a_m^2/2), noise power Pn = mean(noise^2);
  SNR = Ps/Pn, THD = Ph/Ps, THD+N = (Ph+Pn)/Ps, SINAD = Ps/(Ph+Pn), SFDR = Ps/max(a_m^2/2),
  all in dB; THD also in percent; ENOB = (SINAD - 1.76)/6.02.
Exits with 77 when numpy is missing."""
import sys

try:
    import numpy as np
except ImportError:
    sys.exit(77)

out = sys.argv[1]
rng = np.random.default_rng(20240515)

# name: samples, data bits, full scale, fundamental bin, SNR in dB, {harmonic: dBc}
CASES = {
    "bits8": (16384, 8, 127.0, 1363, 60.0, {2: -60.0, 3: -70.0}),
    "bits16": (16384, 16, 32767.0, 1361, 80.0, {2: -80.0, 3: -85.0, 5: -90.0}),
}

for name, (n, bits, full, k, snr, harmonics) in CASES.items():
    i = np.arange(n)
    ps = full ** 2 / 2
    x = full * np.sin(2 * np.pi * k * i / n + 0.3)
    amps = {m: full * 10 ** (dbc / 20) for m, dbc in harmonics.items()}
    for m, a in amps.items():
        x += a * np.sin(2 * np.pi * m * k * i / n + rng.uniform(0, 2 * np.pi))
    noise = rng.normal(0.0, np.sqrt(ps / 10 ** (snr / 10)), n)
    x += noise
    x.astype("<f4").tofile(f"{out}/{name}.sp")

    ph = sum(a ** 2 / 2 for a in amps.values())
    pn = float(np.mean(noise ** 2))
    sinad = 10 * np.log10(ps / (ph + pn))
    figures = {
        "samples": n,
        "bits": bits,
        "fullscale": full,
        "bin": k,
        "SNR": 10 * np.log10(ps / pn),
        "THD": 10 * np.log10(ph / ps),
        "THDpct": 100 * np.sqrt(ph / ps),
        "THDN": 10 * np.log10((ph + pn) / ps),
        "SINAD": sinad,
        "SFDR": 10 * np.log10(ps / max(a ** 2 / 2 for a in amps.values())),
        "ENOB": (sinad - 1.76) / 6.02,
    }
    with open(f"{out}/{name}.txt", "w") as f:
        for key, value in figures.items():
            f.write(f"{key} {float(value)!r}\n")
