#!/usr/bin/python3
"""References for the flow-routing benchmark (flowrouting_bench).

  flowrouting_bench.py NAME SIDE DIR   prints the processor seconds of one
      run on the square SIDE x SIDE arrays DIR/dem.f32 and DIR/weights.f32:
      NAME d8 is a vectorised numpy D8 (the lowest of the eight neighbours,
      north first clockwise, the first of equal ones, when below the pixel);
      NAME cost is skimage's MCP_Geometric from the centre pixel.
"""
import sys
import time

import numpy as np


def main():
    name, side, directory = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    if name == "d8":
        dem = np.fromfile(f"{directory}/dem.f32", dtype=np.float32).reshape(side, side)
        start = time.process_time()
        padded = np.pad(dem, 1, constant_values=np.inf)
        steps = [(0, -1), (1, -1), (1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1)]
        low = np.full(dem.shape, np.inf, dtype=np.float32)
        direction = np.full(dem.shape, 8, dtype=np.uint8)
        for k, (dp, dl) in enumerate(steps):
            n = padded[1 + dl:1 + dl + side, 1 + dp:1 + dp + side]
            better = n < low
            low = np.where(better, n, low)
            direction = np.where(better, k, direction)
        direction = np.where(low < dem, direction, 8)
        print(time.process_time() - start)
    else:
        from skimage.graph import MCP_Geometric
        weights = np.fromfile(f"{directory}/weights.f32", dtype=np.float32).reshape(side, side).astype(np.float64)
        start = time.process_time()
        MCP_Geometric(weights, fully_connected=True).find_costs([(side // 2, side // 2)])
        print(time.process_time() - start)


if __name__ == "__main__":
    main()
