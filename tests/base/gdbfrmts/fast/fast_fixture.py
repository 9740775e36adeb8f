# Writes small EOSAT Fast Format scenes from the published header layout, apart from the reader under test: a
# 4608-byte header of three 1536-byte records and one headerless 8-bit file per band beside it.
# Usage: fast_fixture.py HEADER key=value...; pixel v of band b, line y, pixel x is (b * 40 + y * 3 + x) % 256.
import os
import sys

opts = {"revision": "A", "bands": "1234567", "pixels": "20", "lines": "10", "orientation": "0.00",
        "missing": "", "naming": "imag", "zone": "32", "projection": "UTM "}
for arg in sys.argv[2:]:
    k, v = arg.split("=", 1)
    opts[k] = v
path = sys.argv[1]
rev = opts["revision"]
pixels, lines = int(opts["pixels"]), int(opts["lines"])
h = bytearray(b" " * 4608)


def put(offset, text):
    h[offset:offset + len(text)] = text.encode()


put(0, "PRODUCT ID =P0001")
put(51, " ACQUISITION DATE =19950321")
put(480, " ORIENTATION =")
if rev == "C":
    put(91, "LANDSAT7")
    put(1120, "FILENAME")
    put(1532, "L7A ")
    put(3103, opts["projection"])
    put(4066, "%10s" % opts["orientation"])
    put(3232, "%24.1f" % float(opts["zone"]))
    put(842, "%7d" % pixels)
    put(864, "%7d" % lines)
    put(1055, opts["bands"])
    put(3664, "%13.3f" % 500000.0)
    put(3680, "%13.3f" % 5000000.0)
    put(3824, "%13.3f" % (500000.0 + 30 * pixels))
    put(3838, "%13.3f" % (5000000.0 - 30 * lines))
else:
    put(494, "%6s" % opts["orientation"])
    put(513, opts["projection"])
    put(559, "%6d" % int(opts["zone"]))
    if rev == "A":
        put(1086, "%4d" % pixels)
        put(1108, "%4d" % lines)
    else:
        put(1085, "%5d" % pixels)
        put(1107, "%5d" % lines)
        put(1535, "B")
    put(1143, "%13.3f" % 500000.0)
    put(1157, "%13.3f" % 5000000.0)
    put(1259, "%13.3f" % (500000.0 + 30 * pixels))
    put(1273, "%13.3f" % (5000000.0 - 30 * lines))
    put(1360, opts["bands"])
# The corners: geographic words, then projected ones.
corners = [("UL", "0090000.0000E", "450000.0000N", 500000.0, 5000000.0),
           ("UR", "0091000.0000E", "450000.0000N", 500000.0 + 30 * pixels, 5000000.0),
           ("LL", "0090000.0000E", "445000.0000N", 500000.0, 5000000.0 - 30 * lines),
           ("LR", "0091000.0000W", "445000.0000S", 500000.0 + 30 * pixels, 5000000.0 - 30 * lines)]
at = 1700
for name, lon, lat, x, y in corners:
    fmt = "%s = %s %s %.3f %.3f\n" if rev == "C" else " %s %s %s %.3f %.3f\n"
    line = fmt % (name, lon, lat, x, y)
    put(at, line)
    at += len(line)
# The first record's text ends in a line feed.
h[1530] = 10
with open(path, "wb") as f:
    f.write(h)

folder = os.path.dirname(path)
missing = set(filter(None, opts["missing"].split(",")))
names = []
for b in opts["bands"]:
    if not b.isdigit():
        continue
    n = int(b)
    if rev == "C":
        name = "L71%02d.FST" % n
        names.append(name)
    elif opts["naming"] == "imag":
        name = "imag_0%d.dat" % n
    elif opts["naming"] == "banddat":
        name = "band%d.dat" % n
    else:
        name = "band%d" % n
    if b in missing:
        continue
    with open(os.path.join(folder, name), "wb") as f:
        f.write(bytes((n * 40 + y * 3 + x) % 256 for y in range(lines) for x in range(pixels)))
if rev == "C":
    with open(path, "r+b") as f:
        for i, name in enumerate(names):
            k, second = divmod(i, 2)
            f.seek((1169 if second else 1130) + 80 * k)
            f.write(name.ljust(29).encode())
