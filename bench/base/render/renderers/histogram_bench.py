#!/usr/bin/python3
"""References for the histogram benchmark (histogram_bench).

  histogram_bench.py time TOOL NAME DIR SIDE   prints the seconds one run of
                                               the reference takes on the
                                               channel NAME (c16: 16U, c32:
                                               32R): TOOL "stats" and "hist"
                                               run gdalinfo on DIR/NAME.tif,
                                               "numpy" numpy.histogram over
                                               DIR/NAME.bil memory-mapped
  histogram_bench.py compare NAME DIR SIDE     prints the number of bins of
                                               DIR/NAME.bins (our counts, then
                                               first bin and width as text)
                                               that differ from numpy.bincount
                                               of the same binning
"""
import os
import subprocess
import sys
import time

BINS = 65536


def load(directory, name, side):
    import numpy as np
    dtype = np.uint16 if name == "c16" else np.float32
    return np.memmap(f"{directory}/{name}.bil", dtype=dtype, mode="r", shape=(side, side))


def time_reference(tool, name, directory, side):
    if tool in ("stats", "hist"):
        # No side file: every run computes from the pixels.
        env = dict(os.environ, GDAL_PAM_ENABLED="NO")
        start = time.perf_counter()
        subprocess.run(["gdalinfo", "-" + tool, f"{directory}/{name}.tif"], env=env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return time.perf_counter() - start
    import numpy as np
    start = time.perf_counter()
    a = load(directory, name, side)
    if name == "c16":
        np.histogram(a, bins=BINS, range=(0, BINS))
    else:
        np.histogram(a, bins=BINS)
    return time.perf_counter() - start


def compare(name, directory, side):
    import numpy as np
    with open(f"{directory}/{name}.bins", "rb") as f:
        data = f.read()
    ours = np.frombuffer(data[:BINS * 8], dtype=np.int64)
    first, width = (float(v) for v in data[BINS * 8:].split())
    a = load(directory, name, side).reshape(-1)
    if name == "c16":
        theirs = np.bincount(a, minlength=BINS)
    else:
        theirs = np.zeros(BINS, dtype=np.int64)
        step = 1 << 24
        for start in range(0, a.size, step):
            q = (a[start:start + step].astype(np.float64) - first) / width
            index = np.clip(np.floor(q), 0, BINS - 1).astype(np.int64)
            theirs += np.bincount(index, minlength=BINS)
    return int(np.count_nonzero(ours != theirs))


def main():
    if sys.argv[1] == "time":
        print(time_reference(sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])))
    else:
        print(compare(sys.argv[2], sys.argv[3], int(sys.argv[4])))


if __name__ == "__main__":
    main()
