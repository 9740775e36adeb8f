#!/usr/bin/env python3
"""Writes the buffer wizard's pictures into share/etc, 40 x 40 on cyan
(0, 255, 255), which the wizard replaces by its background colour: the
vertex joins (vertex-round.bmp, vertex-bevel.bmp, vertex-miter.bmp and, for
inputs of points only, vertexp-round.bmp, vertexp-bevel.bmp,
vertexp-miter.bmp), the line ends by side (endstyle-roundBOTH.bmp ...
endstyle-projectedRIGHT.bmp), the four polygon options (bufpoly1.bmp to
bufpoly4.bmp) and combined or separate zones (yesDiss.bmp, noDiss.bmp). The
source shape is black, the zone blue. Run it again after changing a picture
here: `tools/buffer-icons.py share/etc`."""
import math
import os
import struct
import sys

SIZE = 40
CYAN = (0, 255, 255)
ZONE = (90, 140, 230)
EDGE = (20, 40, 120)
SOURCE = (0, 0, 0)


def write_bmp(path, pixels):
    """A 24-bit BMP of rows of (r, g, b), the top row first."""
    h, w = len(pixels), len(pixels[0])
    pad = (4 - (w * 3) % 4) % 4
    body = b""
    for row in reversed(pixels):
        body += b"".join(struct.pack("BBB", b, g, r) for r, g, b in row) + b"\0" * pad
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + body)


def seg_dist(px, py, ax, ay, bx, by):
    """Distance to the segment, and the position along it (0 to 1 inside)."""
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    tc = min(1.0, max(0.0, t))
    return math.hypot(px - ax - tc * dx, py - ay - tc * dy), t


def side_of(px, py, ax, ay, bx, by):
    """Positive on the left of a to b (screen y down: left is up)."""
    return (bx - ax) * (ay - py) - (by - ay) * (ax - px)


def picture(inside, source):
    """Pixels from two tests: in the zone, on the source."""
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            px, py = x + 0.5, y + 0.5
            if source(px, py):
                row.append(SOURCE)
            elif inside(px, py):
                edge = not all(inside(px + dx, py + dy) for dx, dy in ((0.7, 0), (-0.7, 0), (0, 0.7), (0, -0.7)))
                row.append(EDGE if edge else ZONE)
            else:
                row.append(CYAN)
        rows.append(row)
    return rows


def near_line(points, width=0.8):
    def test(px, py):
        return any(seg_dist(px, py, *points[i], *points[i + 1])[0] <= width for i in range(len(points) - 1))
    return test


def in_polygon(px, py, ring):
    inside = False
    for i in range(len(ring)):
        (ax, ay), (bx, by) = ring[i], ring[(i + 1) % len(ring)]
        if (ay > py) != (by > py) and px < ax + (py - ay) * (bx - ax) / (by - ay):
            inside = not inside
    return inside


def ring_dist(px, py, ring):
    return min(seg_dist(px, py, *ring[i], *ring[(i + 1) % len(ring)])[0] for i in range(len(ring)))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "share/etc"
    out = lambda name, pixels: write_bmp(os.path.join(folder, name), pixels)
    d = 6.0

    # Joins at the corner of a bent line.
    a, b, c = (7.0, 31.0), (20.0, 11.0), (33.0, 31.0)
    line = [a, b, c]

    def bands(px, py):
        return any(seg_dist(px, py, *p, *q)[0] <= d and 0 <= seg_dist(px, py, *p, *q)[1] <= 1 for p, q in ((a, b), (b, c)))

    def unit_normal(p, q):
        dx, dy = q[0] - p[0], q[1] - p[1]
        n = math.hypot(dx, dy)
        return (dy / n, -dx / n)

    n1, n2 = unit_normal(a, b), unit_normal(b, c)
    o1 = (b[0] + n1[0] * d, b[1] + n1[1] * d)
    o2 = (b[0] + n2[0] * d, b[1] + n2[1] * d)
    bis = ((o1[0] + o2[0]) / 2 - b[0], (o1[1] + o2[1]) / 2 - b[1])
    half = math.hypot(*bis)
    cos_half = half / d
    tip = (b[0] + bis[0] / half * d / cos_half, b[1] + bis[1] / half * d / cos_half)
    ends = lambda px, py: math.hypot(px - a[0], py - a[1]) <= d or math.hypot(px - c[0], py - c[1]) <= d
    joins = {
        "round": lambda px, py: math.hypot(px - b[0], py - b[1]) <= d,
        "bevel": lambda px, py: in_polygon(px, py, [b, o1, o2]),
        "miter": lambda px, py: in_polygon(px, py, [b, o1, tip, o2]),
    }
    for name, join in joins.items():
        out("vertex-%s.bmp" % name,
            picture(lambda px, py, j=join: bands(px, py) or ends(px, py) or j(px, py), near_line(line)))
    centre = (20.0, 20.0)
    point = lambda px, py: math.hypot(px - centre[0], py - centre[1]) <= 1.5
    shapes = {
        "round": lambda px, py: math.hypot(px - 20, py - 20) <= 12,
        "bevel": lambda px, py: abs(px - 20) + abs(py - 20) <= 14,
        "miter": lambda px, py: max(abs(px - 20), abs(py - 20)) <= 11,
    }
    for name, shape in shapes.items():
        out("vertexp-%s.bmp" % name, picture(shape, point))

    # Line ends by side: a segment from left to right.
    p, q = (11.0, 20.0), (29.0, 20.0)
    styles = {
        "round": lambda px, py: seg_dist(px, py, *p, *q)[0] <= d,
        "button": lambda px, py: p[0] <= px <= q[0] and abs(py - p[1]) <= d,
        "projected": lambda px, py: p[0] - d <= px <= q[0] + d and abs(py - p[1]) <= d,
    }
    sides = {
        "BOTH": lambda px, py: True,
        "LEFT": lambda px, py: side_of(px, py, *p, *q) >= 0,
        "RIGHT": lambda px, py: side_of(px, py, *p, *q) <= 0,
    }
    for style, zone in styles.items():
        for side, keep in sides.items():
            out("endstyle-%s%s.bmp" % (style, side),
                picture(lambda px, py, z=zone, k=keep: z(px, py) and k(px, py), near_line([p, q])))

    # Polygon options on a square.
    square = [(13.0, 13.0), (27.0, 13.0), (27.0, 27.0), (13.0, 27.0)]
    edge = lambda px, py: ring_dist(px, py, square) <= 0.8
    band = 5.0
    options = [
        lambda px, py: in_polygon(px, py, square) or ring_dist(px, py, square) <= band,
        lambda px, py: ring_dist(px, py, square) <= band,
        lambda px, py: not in_polygon(px, py, square) and ring_dist(px, py, square) <= band,
        lambda px, py: in_polygon(px, py, square) and ring_dist(px, py, square) <= band,
    ]
    for i, option in enumerate(options, 1):
        out("bufpoly%d.bmp" % i, picture(option, edge))

    # Two overlapping zones, combined or kept apart.
    c1, c2 = (15.0, 20.0), (25.0, 20.0)
    dots = lambda px, py: math.hypot(px - c1[0], py - c1[1]) <= 1.5 or math.hypot(px - c2[0], py - c2[1]) <= 1.5
    r = 9.0
    either = lambda px, py: math.hypot(px - c1[0], py - c1[1]) <= r or math.hypot(px - c2[0], py - c2[1]) <= r
    out("yesDiss.bmp", picture(either, dots))
    circles = lambda px, py: either(px, py) and not (
        abs(math.hypot(px - c1[0], py - c1[1]) - r) < 0.6 or abs(math.hypot(px - c2[0], py - c2[1]) - r) < 0.6)
    out("noDiss.bmp", picture(circles, dots))


if __name__ == "__main__":
    main()
