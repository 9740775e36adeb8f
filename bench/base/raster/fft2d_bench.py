#!/usr/bin/python3
"""Reference of the field-filter benchmark (fft2d_bench).

  fft2d_bench.py FILE SIDE PIXEL HEIGHT   prints the seconds numpy takes
      to continue the SIDE x SIDE float32 grid of FILE upward by HEIGHT
      over pixels of PIXEL: fft2, the multiplier exp(-2 pi h rho), ifft2
      and the real part.
"""
import sys
import time

import numpy as np


def main():
    side, pixel, height = int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
    grid = np.fromfile(sys.argv[1], dtype=np.float32).reshape(side, side)
    start = time.perf_counter()
    f = np.fft.fftfreq(side, d=pixel)
    rho = np.hypot(f[np.newaxis, :], f[:, np.newaxis])
    result = np.real(np.fft.ifft2(np.fft.fft2(grid) * np.exp(-2 * np.pi * height * rho)))
    print(time.perf_counter() - start)
    del result


if __name__ == "__main__":
    main()
