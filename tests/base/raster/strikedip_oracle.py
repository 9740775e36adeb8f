# Strike and dip of a sliding window along a list of vertices, the plane of
# each window fitted by numpy least squares: reads "x y z" lines and the
# window size from the arguments, prints "dip strike" per vertex.
import math
import sys

import numpy as np

SMALL = 1e-5
DEG = 180 / math.pi


def orientation(a, b, c):
    x, y, z = a, b, -c
    m = max(abs(x), abs(y), abs(z))
    if m >= SMALL:
        x, y, z = x / m, y / m, z / m
    sx, sy, sz = abs(x) < SMALL, abs(y) < SMALL, abs(z) < SMALL
    s = lambda: 90 - math.atan(-x / y) * DEG
    d = lambda: abs(math.atan(math.hypot(x, y) / z)) * DEG
    if sz:
        if sx and sy:
            return -1, -1
        return 90, (90 if sx else 0 if sy else s())
    if sx and sy:
        return 0, -1
    if sy:
        return d(), (180 if z * x > 0 else 0)
    return d(), s() + (180 if z * y < 0 else 0)


def fit(window):
    p = np.array(window, dtype=float)
    p = p - p.min(axis=0) + 1
    scale = np.maximum(np.abs(p).max(axis=1), 1.0)
    a = p / scale[:, None]
    rhs = 1 / scale
    coef = np.linalg.lstsq(a, rhs, rcond=None)[0]
    return orientation(*coef)


def main():
    w = int(sys.argv[1])
    pts = [tuple(map(float, line.split())) for line in sys.stdin if line.strip()]
    half = (w - 1) // 2
    out = [None] * len(pts)
    for end in range(w - 1, len(pts)):
        angles = fit(pts[end - w + 1:end + 1])
        out[end - half] = angles
        if end == w - 1:
            for k in range(half):
                out[k] = angles
    for k in range(len(pts) - half, len(pts)):
        out[k] = angles
    for dip, strike in out:
        print("%.9f %.9f" % (dip, strike))


main()
