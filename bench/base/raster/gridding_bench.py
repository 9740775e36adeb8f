#!/usr/bin/python3
"""Reference of the gridding benchmark (gridding_bench).

  gridding_bench.py unique SIDE DIR   prints the processor seconds that
      numpy's unique(axis=0, return_inverse=True) takes over the pixel
      tuples of DIR/unique1.raw ... unique3.raw, three square 8-bit images
      of SIDE x SIDE
"""
import sys
import time

import numpy as np


def main():
    side, directory = int(sys.argv[2]), sys.argv[3]
    bands = [np.fromfile("%s/unique%d.raw" % (directory, k), dtype=np.uint8) for k in (1, 2, 3)]
    start = time.process_time()
    tuples = np.stack(bands, axis=1)
    _, inverse = np.unique(tuples, axis=0, return_inverse=True)
    inverse.reshape(side, side)
    print(time.process_time() - start)


if __name__ == "__main__":
    main()
