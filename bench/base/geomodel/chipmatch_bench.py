#!/usr/bin/python3
"""Reference of the chip-matching benchmark (chipmatch_bench).

  chipmatch_bench.py DIR   prints the processor seconds OpenCV's
      matchTemplate (TM_CCOEFF_NORMED) and minMaxLoc take to place every
      chip of DIR/chips.raw (64 x 64 float32 each) in the 2,048 x 2,048
      float32 DIR/search.raw, on one thread.
"""
import sys
import time

import cv2
import numpy as np


def main():
    directory = sys.argv[1]
    cv2.setNumThreads(1)
    search = np.fromfile(f"{directory}/search.raw", dtype=np.float32).reshape(2048, 2048)
    chips = np.fromfile(f"{directory}/chips.raw", dtype=np.float32).reshape(-1, 64, 64)
    start = time.process_time()
    for chip in chips:
        cv2.minMaxLoc(cv2.matchTemplate(search, chip, cv2.TM_CCOEFF_NORMED))
    print(time.process_time() - start)


if __name__ == "__main__":
    main()
