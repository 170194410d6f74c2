#!/usr/bin/python3
"""Times python3-segyio reading a SEG-Y file's samples into a float32 array, the comparison
for bench/segy_bench. Usage: segyio_read.py READS FILE ENDIAN (ENDIAN big or little).
Reads the file READS times and prints the median time of one read in seconds.
Exits with 77 when python3-segyio is missing."""
import statistics
import sys
import time

try:
    import numpy as np
    import segyio
except ImportError:
    sys.exit(77)

reads, path, endian = int(sys.argv[1]), sys.argv[2], sys.argv[3]
times = []
for _ in range(reads):
    start = time.perf_counter()
    with segyio.open(path, ignore_geometry=True, endian=endian) as f:
        samples = np.asarray(f.trace.raw[:], dtype=np.float32)
    times.append(time.perf_counter() - start)
    assert samples.shape[0] > 0
print(f"{statistics.median(times):.6f}")
