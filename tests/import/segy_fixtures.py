#!/usr/bin/python3
"""Writes SEG-Y test files with segyio (formats 1, 3 and 5, both byte orders) into the folder
given as the only argument, and beside each NAME.sgy the samples as segyio reads them back,
little-endian float32, in NAME.expect. Exits with 77 when segyio is missing."""
import sys

try:
    import numpy as np
    import segyio
except ImportError:
    sys.exit(77)

out = sys.argv[1]
S, T = 300, 7
rng = np.random.default_rng(7)
for fmt in (1, 3, 5):
    for endian in ("big", "little"):
        name = f"{out}/f{fmt}{endian}"
        spec = segyio.spec()
        spec.samples = np.arange(S) * 0.5          # milliseconds: 500 us, 2000 Hz
        spec.format = fmt
        spec.tracecount = T
        spec.endian = endian
        with segyio.create(name + ".sgy", spec) as f:
            for t in range(T):
                f.header[t] = {segyio.TraceField.TRACE_SEQUENCE_LINE: t + 1,
                               segyio.TraceField.TRACE_SAMPLE_COUNT: S,
                               segyio.TraceField.TRACE_SAMPLE_INTERVAL: 500}
                if fmt == 3:
                    data = rng.integers(-32768, 32768, S).astype(np.int16)
                    data[:2] = (-32768, 32767)
                else:
                    data = (rng.standard_normal(S) * 10.0 ** rng.integers(-6, 7, S)).astype(np.float32)
                    data[:3] = (0.0, -118.625, 1.0e30)
                f.trace[t] = data
        with segyio.open(name + ".sgy", ignore_geometry=True, endian=endian) as f:
            f.trace.raw[:].astype("<f4").tofile(name + ".expect")
