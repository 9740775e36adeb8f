#!/usr/bin/python3
"""Reference for the radar and scaling benchmark (radarscaling_bench).

  radarscaling_bench.py lee SIDE DIR   prints the processor seconds of a
      numpy Lee filter of 7 x 7 over DIR/lee.raw (square 32-bit reals,
      four looks), built on scipy's uniform_filter with nearest edges.
"""
import sys
import time

import numpy as np
from scipy import ndimage


def main():
    name, side, directory = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    if name != "lee":
        sys.exit(2)
    image = np.fromfile(f"{directory}/lee.raw", dtype=np.float32).reshape(side, side).astype(np.float64)
    looks, k, n = 4.0, 7, 49.0
    start = time.process_time()
    mean = ndimage.uniform_filter(image, k, mode="nearest")
    square = ndimage.uniform_filter(image * image, k, mode="nearest")
    variance = np.maximum(0.0, (square - mean * mean) * n / (n - 1))
    m2 = mean * mean
    with np.errstate(divide="ignore", invalid="ignore"):
        w = np.where(m2 < variance * looks, (variance * looks - m2) / (looks * variance), 0.0)
    out = (w * image + (1 - w) * mean).astype(np.float32)
    seconds = time.process_time() - start
    out[:1, :1].tofile(f"{directory}/lee_out.raw")
    print(seconds)


if __name__ == "__main__":
    main()
