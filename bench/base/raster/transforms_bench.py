#!/usr/bin/python3
"""Reference of the transform benchmark (transforms_bench).

  transforms_bench.py FILE   prints the processor seconds numpy.fft.fft
      takes over the complex128 values of FILE (2^20 of them).
"""
import sys
import time

import numpy as np


def main():
    values = np.fromfile(sys.argv[1], dtype=np.complex128)
    start = time.process_time()
    np.fft.fft(values)
    print(time.process_time() - start)


if __name__ == "__main__":
    main()
