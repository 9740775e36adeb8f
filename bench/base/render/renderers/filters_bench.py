#!/usr/bin/python3
"""References for the neighbourhood-filter benchmark (filters_bench).

  filters_bench.py time NAME KERNEL DIR   prints the seconds one run of the
                                          reference takes on DIR/image.raw and
                                          the pixels it covered (the slowest
                                          references run on a crop)
  filters_bench.py compare DIR            prints "CASE MISMATCHES" for every
                                          result the benchmark left in DIR
                                          (filters: on two corner crops;
                                          labels: whole), and "cv2_CASE
                                          MISMATCHES" for the average, median
                                          and Sobel against OpenCV (interior)

The image is 8000 x 8000 unsigned bytes; edges are replicated ("nearest")
and kernels are applied without flipping, as the filters do.
"""
import sys
import time

import numpy as np
from scipy import ndimage

try:
    import cv2
    # Single-threaded, as the filters are.
    cv2.setNumThreads(1)
except ImportError:  # the OpenCV cases are then reported as missing
    cv2 = None

SIDE = 8000


def load(directory, name):
    return np.fromfile(f"{directory}/{name}", dtype=np.uint8).reshape(SIDE, SIDE)


def rounded(values):
    # Add 0.5, truncate toward zero, clamp to the byte range.
    return np.clip(np.trunc(values + 0.5), 0, 255).astype(np.uint8)


def laplacian(kind, k):
    n = k * k
    if kind == 1:
        kernel = np.zeros(n)
        kernel[1::2] = 1
        kernel[(n - 1) // 2] = -np.count_nonzero(kernel)
    else:
        kernel = -np.ones(n)
        kernel[(n - 1) // 2] = n - 1
    return kernel.reshape(k, k)


def references(image, name, k):
    """The reference computation of a case, as a function of no arguments."""
    f = image.astype(np.float64)
    if name == "uniform_filter":
        return lambda: ndimage.uniform_filter(f, size=k, mode="nearest")
    if name == "cv2_blur":
        return lambda: cv2.blur(image, (k, k), borderType=cv2.BORDER_REPLICATE)
    if name == "gaussian_filter":
        return lambda: ndimage.gaussian_filter(f, sigma=2.0, mode="nearest", truncate=(k // 2) / 2.0)
    if name == "median_filter":
        return lambda: ndimage.median_filter(image, size=k, mode="nearest")
    if name == "cv2_medianBlur":
        return lambda: cv2.medianBlur(image, k)
    if name == "cv2_Sobel":
        def sobel():
            gx = cv2.Sobel(image, cv2.CV_32F, 1, 0, ksize=3, borderType=cv2.BORDER_REPLICATE)
            gy = cv2.Sobel(image, cv2.CV_32F, 0, 1, ksize=3, borderType=cv2.BORDER_REPLICATE)
            return cv2.magnitude(gx, gy)
        return sobel
    if name == "generic_filter_mode":
        def mode(window):
            return np.bincount(window.astype(np.int64)).argmax()
        return lambda: ndimage.generic_filter(image, mode, size=k, mode="nearest")
    if name == "label":
        return lambda: ndimage.label(image)
    raise SystemExit(f"unknown reference {name}")


# Sides of the crops the references too slow for the whole image run on.
CROPS = {"generic_filter_mode": 500, "median_filter": 2000}


def time_case(name, k, directory):
    image = load(directory, "labels.raw" if name == "label" else "image.raw")
    if name.startswith("cv2") and cv2 is None:
        print("nan 0")
        return
    side = CROPS.get(name, SIDE)
    image = np.ascontiguousarray(image[:side, :side])
    run = references(image, name, k)
    start = time.process_time()
    run()
    print(f"{time.process_time() - start:.6f} {side * side}")


# The results are compared on two corner crops of this side, where the
# references see the same replicated edges as the filters did: the top and
# left edges in one, the bottom and right edges in the other.
CORNER = 1500


def cv2_sobel(image, k):
    gx = cv2.Sobel(image, cv2.CV_32F, 1, 0, ksize=k, borderType=cv2.BORDER_REPLICATE)
    gy = cv2.Sobel(image, cv2.CV_32F, 0, 1, ksize=k, borderType=cv2.BORDER_REPLICATE)
    return rounded(cv2.magnitude(gx, gy).astype(np.float64))


# Our results against OpenCV's on the same image.
OPENCV = {
    "average": lambda image, k: cv2.blur(image, (k, k), borderType=cv2.BORDER_REPLICATE),
    "median": lambda image, k: cv2.medianBlur(image, k),
    "sobel": cv2_sobel,
}


def corners(array, margin):
    side = CORNER + margin
    return array[:side, :side], array[-side:, -side:]


def compare(directory):
    import os
    image = None
    for entry in sorted(os.listdir(directory)):
        if not entry.startswith("ours_"):
            continue
        _, kind, k = entry[:-4].split("_")
        k = int(k)
        ours = load(directory, entry)
        if kind == "label":
            labels, count = ndimage.label(load(directory, "labels.raw"))
            # Ours number the regions in raster order of their first pixel,
            # cycling through 254 labels: rank scipy's regions the same way.
            values, first = np.unique(labels.ravel(), return_index=True)
            order = np.argsort(first[values > 0])
            table = np.zeros(count + 1, dtype=np.uint8)
            table[values[values > 0][order]] = (np.arange(order.size) % 254 + 1).astype(np.uint8)
            expected = table[labels]
            print(f"{kind}_{k} {int(np.count_nonzero(ours != expected))}")
            continue
        if kind in OPENCV and cv2 is not None:
            # OpenCV replicates the edges too, but its rounding there is
            # its own: the interior is compared, whole.
            if image is None:
                image = load(directory, "image.raw")
            m = k // 2
            expected = OPENCV[kind](image, k)
            inner = (slice(m, SIDE - m), slice(m, SIDE - m))
            print(f"cv2_{kind}_{k} {int(np.count_nonzero(ours[inner] != expected[inner]))}")
        if kind == "average":
            def reference(part):
                return rounded(ndimage.uniform_filter(part.astype(np.float64), size=k, mode="nearest"))
        elif kind in ("laplacian1", "laplacian2"):
            kernel = laplacian(1 if kind == "laplacian1" else 2, k)

            def reference(part):
                return rounded(ndimage.correlate(part.astype(np.float64), kernel, mode="nearest"))
        elif kind == "median":
            def reference(part):
                return ndimage.median_filter(part, size=k, mode="nearest")
        else:
            continue
        if image is None:
            image = load(directory, "image.raw")
        first, last = corners(image, k)
        mismatches = np.count_nonzero(ours[:CORNER, :CORNER] != reference(first)[:CORNER, :CORNER])
        mismatches += np.count_nonzero(ours[-CORNER:, -CORNER:] != reference(last)[-CORNER:, -CORNER:])
        print(f"{kind}_{k} {int(mismatches)}")


if __name__ == "__main__":
    if sys.argv[1] == "time":
        time_case(sys.argv[2], int(sys.argv[3]), sys.argv[4])
    else:
        compare(sys.argv[2])
