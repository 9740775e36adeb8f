# Writes small CEOS scenes from the published record layout, apart from the reader under test: an imagery file
# (image file descriptor and image data records) and, on request, its leader, volume directory, trailer and null
# volume files. Usage: ceos_fixture.py IMAGERY key=value...; pixel values are the formulas below.
import os
import struct
import sys

opts = {
    "pixels": "12", "lines": "5", "channels": "1", "interleave": "BSQ", "type": "IU1", "bpp": "1",
    "prefix": "180", "suffix": "0", "records": "1", "leader": "", "projection": "", "ellipsoid": "WGS 84",
    "zone": "32", "calibration": "0", "step": "2", "companions": "", "summarylines": "",
}
for arg in sys.argv[2:]:
    k, v = arg.split("=", 1)
    opts[k] = v
imagery = sys.argv[1]
pixels, lines, channels = int(opts["pixels"]), int(opts["lines"]), int(opts["channels"])
bpp, prefix_field, suffix = int(opts["bpp"]), int(opts["prefix"]), int(opts["suffix"])
per_line = int(opts["records"])
prefix = prefix_field if prefix_field == 192 else prefix_field + 12
dtype = opts["type"]


def record(seq, code, length):
    r = bytearray(b" " * length)
    struct.pack_into(">I", r, 0, seq)
    r[4:8] = bytes(code)
    struct.pack_into(">I", r, 8, length)
    return r


def put(r, pos, text):
    r[pos - 1:pos - 1 + len(text)] = text.encode()


def num(value, width, fmt="d"):
    return ("%" + str(width) + fmt) % value


def real(value):
    return "%16.7f" % value


def expo(value):
    return "%16.7E" % value


def sample(c, line, x):
    """Pixel x of line `line` of channel c (all from 0), as a signed whole number."""
    return (c * 50 + line * 10 + x) % 120


def pack(value, part):
    if dtype in ("IU1",):
        return bytes([value & 255])
    if dtype in ("IU2",):
        return struct.pack(">H", value)
    if dtype == "CI*2":
        return struct.pack(">bb", value, -value)
    if dtype == "CI*4":
        return struct.pack(">hh", value * 100, -value * 100)
    if dtype == "C*8":
        return struct.pack(">ff", value + 0.25, -value)
    return bytes([value & 255])


body = pixels * bpp // per_line if per_line > 1 else pixels * bpp
rec_len = prefix + body + suffix
desc_len = 720
d = record(1, (63, 192, 18, 18), desc_len)
put(d, 225, num(bpp, 4))
put(d, 233, num(channels, 4))
put(d, 237, num(lines, 8))
put(d, 249, num(pixels, 8))
put(d, 269, opts["interleave"].ljust(4))
put(d, 273, num(per_line, 2))
put(d, 277, num(prefix_field, 4))
put(d, 289, num(suffix, 4))
put(d, 429, dtype.ljust(4))

seq = 2
out = bytearray(d)
# Records in file order: band by band (BSQ) or line by line, channel by channel (BIL).
order = []
if opts["interleave"] == "BSQ":
    order = [(c, l) for c in range(channels) for l in range(lines)]
else:
    order = [(c, l) for l in range(lines) for c in range(channels)]
for c, l in order:
    data = b"".join(pack(sample(c, l, x), 0) for x in range(pixels))
    for piece in range(per_line):
        r = record(seq, (50, 11, 18, 20), rec_len)
        seq += 1
        struct.pack_into(">I", r, 64, 1000 + l)  # slant range of the first pixel
        struct.pack_into(">I", r, 72, 2000 + l)  # and of the last
        chunk = data[piece * body:(piece + 1) * body]
        r[prefix:prefix + len(chunk)] = chunk
        out += r
with open(imagery, "wb") as f:
    f.write(out)

if opts["leader"]:
    seq = 1
    leader = bytearray(record(seq, (63, 192, 18, 18), 720))
    s = record(2, (18, 10, 18, 20), 1620)
    put(s, 21, "SCENE-0042".ljust(16))
    put(s, 69, "19950321123456789".ljust(32))
    put(s, 325, num(int(opts["summarylines"] or lines), 8))
    put(s, 413, "ERS1-SAR".ljust(32))
    put(s, 453, real(4.5))
    leader += s
    name = opts["projection"]
    if name:
        m = record(3, (18, 20, 18, 20), 1620)
        put(m, 413, name.ljust(32))
        put(m, 29, " " * 32)
        put(m, 237, opts["ellipsoid"].ljust(32))
        put(m, 477, opts["zone"].ljust(4))
        for pos, value in ((705, 10.0), (721, 20.0), (737, 9.0), (753, 45.0), (769, 46.0), (785, 47.0),
                           (833, 30.0), (849, 31.0), (881, 0.9996), (897, 0.5)):
            put(m, pos, real(value))
        # Projected corners: 30 m pixels from (500000, 5000000).
        put(m, 945, real(5000000.0))
        put(m, 961, real(500000.0))
        put(m, 993, real(500000.0 + 30 * pixels))
        put(m, 1041, real(5000000.0 - 30 * lines))
        # Geographic corners: 0.01 degree pixels from (9, 45).
        put(m, 1073, real(45.0))
        put(m, 1089, real(9.0))
        put(m, 1121, real(9.0 + 0.01 * pixels))
        put(m, 1169, real(45.0 - 0.01 * lines))
        leader += m
    n = int(opts["calibration"])
    if n:
        rad = record(4, (18, 50, 18, 20), 9860)
        put(rad, 61, num(n, 8))
        put(rad, 85, num(int(opts["step"]), 4))
        for i in range(min(n, 600)):
            if 89 + 16 * i + 16 <= 8316:
                put(rad, 89 + 16 * i, expo(10.0 + i))
        put(rad, 8317, real(1.5))
        leader += rad
        p = record(5, (18, 120, 18, 20), 5120)
        put(p, 4649, real(2.5))
        for k in range(6):
            put(p, 4908 + 16 * k, expo(k + 0.5))
        leader += p
    base, ext = os.path.splitext(imagery)
    folder = os.path.dirname(imagery)
    with open(os.path.join(folder, opts["leader"]), "wb") as f:
        f.write(leader)

for name in filter(None, opts["companions"].split(",")):
    with open(os.path.join(os.path.dirname(imagery), name), "wb") as f:
        f.write(bytes(record(1, (192, 192, 18, 18), 360)))
