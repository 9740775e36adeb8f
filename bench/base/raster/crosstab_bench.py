#!/usr/bin/python3
"""Reference of the cross-tabulation benchmark (crosstab_bench).

  crosstab_bench.py ROWS COLUMNS SIDE   prints the seconds numpy takes to
      tally the class pairs of the two SIDE x SIDE uint8 rasters ROWS and
      COLUMNS with one bincount over their combined codes, and the row and
      column totals of the table.
"""
import sys
import time

import numpy as np


def main():
    side = int(sys.argv[3])
    rows = np.fromfile(sys.argv[1], dtype=np.uint8)
    columns = np.fromfile(sys.argv[2], dtype=np.uint8)
    assert rows.size == side * side and columns.size == side * side
    start = time.perf_counter()
    table = np.zeros(256 * 256, dtype=np.int64)
    step = 1 << 26
    for at in range(0, rows.size, step):
        codes = rows[at:at + step].astype(np.int32) * 256 + columns[at:at + step]
        table += np.bincount(codes, minlength=256 * 256)
    table = table.reshape(256, 256)
    totals = table.sum(axis=1), table.sum(axis=0)
    print(time.perf_counter() - start)
    del totals


if __name__ == "__main__":
    main()
