#!/usr/bin/python3
"""References for the spatial-filter benchmark (spatialfilters_bench).

  spatialfilters_bench.py NAME TYPE KERNEL LINES DIR   prints the processor
      seconds one run of the reference takes on the first LINES lines of
      DIR/image8.raw (TYPE 8) or DIR/image32.raw (TYPE 32), square images;
      NAME canny times OpenCV's Canny on the square 8-bit DIR/canny.raw

The mean is OpenCV's box filter and the median OpenCV's median blur
(scipy's median filter for 32-bit reals, which OpenCV takes only up to
5 x 5); the Gaussian and Sobel are scipy's. Edges are replicated as the
filters replicate them.
"""
import math
import os
import sys
import time

import numpy as np
from scipy import ndimage


def main():
    name, kind, k, lines, directory = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]

    def square(file, dtype):
        side = math.isqrt(os.path.getsize(file) // np.dtype(dtype).itemsize)
        return np.fromfile(file, dtype=dtype).reshape(side, side)

    if name == "canny":
        import cv2
        cv2.setNumThreads(1)
        image = square(f"{directory}/canny.raw", np.uint8)
        run = lambda: cv2.Canny(image, 50, 150)
    else:
        import cv2
        cv2.setNumThreads(1)
        dtype = np.uint8 if kind == "8" else np.float32
        image = square(f"{directory}/image{kind}.raw", dtype)[:lines]
        f = image.astype(np.float32)
        g = np.exp(-0.5 * ((np.arange(k) - k // 2) / (k / 6.0)) ** 2)
        g = (g / g.sum()).astype(np.float32)
        runs = {
            "mean": lambda: cv2.blur(image, (k, k), borderType=cv2.BORDER_REPLICATE),
            "median": (lambda: cv2.medianBlur(image, k)) if kind == "8" else
                      (lambda: ndimage.median_filter(image, size=k, mode="nearest")),
            "gaussian": lambda: ndimage.correlate1d(ndimage.correlate1d(f, g, axis=0, mode="nearest"), g, axis=1,
                                                    mode="nearest"),
            "sobel": lambda: np.hypot(ndimage.sobel(f, 0, mode="nearest"), ndimage.sobel(f, 1, mode="nearest")),
        }
        run = runs[name]
    start = time.process_time()
    run()
    print(time.process_time() - start)


main()
