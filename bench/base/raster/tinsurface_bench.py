#!/usr/bin/python3
"""Reference of the network benchmark (tinsurface_bench).

  tinsurface_bench.py delaunay COUNT DIR   prints the seconds that
      scipy.spatial.Delaunay takes over the COUNT points of DIR/points.raw
      (x, y pairs of native doubles)
"""
import sys
import time

import numpy as np
from scipy.spatial import Delaunay


def main():
    count, directory = int(sys.argv[2]), sys.argv[3]
    points = np.fromfile("%s/points.raw" % directory, dtype=np.float64).reshape(count, 2)
    start = time.perf_counter()
    Delaunay(points)
    print(time.perf_counter() - start)


if __name__ == "__main__":
    main()
