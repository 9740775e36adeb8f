# Writes small DIEPS rasters from the published layout, apart from the reader under test, and reads back the ones
# the system writes. Usage: dieps_fixture.py write HEADER key=value... (pixel x of line y is (x + 7 * y) % 256);
# dieps_fixture.py read HEADER DATA: prints the header's lines and the first XSIZE x YSIZE bytes of the data file.
import sys

if sys.argv[1] == "read":
    size = {}
    with open(sys.argv[2]) as f:
        for line in f:
            print(line.rstrip("\n"))
            words = line.split()
            if len(words) >= 3:
                size[words[0].upper()] = words[2]
    with open(sys.argv[3], "rb") as f:
        print(" ".join(str(b) for b in f.read()[:int(size["XSIZE"]) * int(size["YSIZE"])]))
    sys.exit(0)

opts = {"xsize": "16", "ysize": "4", "bits": "8", "bytes": "1", "palette": "0", "data": ""}
for arg in sys.argv[3:]:
    k, v = arg.split("=", 1)
    opts[k] = v
header = sys.argv[2]
lines = ["RECEIVEDATE : 000000", "RECEIVETIME : 000000", "DESCRIPTION : a test scene",
         "XSIZE : " + opts["xsize"], "YSIZE : " + opts["ysize"], "BITSPERPIXEL : " + opts["bits"],
         "BYTESPERPIXEL : " + opts["bytes"]]
n = int(opts["palette"])
if n:
    lines.append("CUSTOMPALETTE : 10 20 30")
    for i in range(1, n):
        lines.append("  %d %d %d" % (10 + i, 20 + i, 30 + i))
    lines.append("XORIGIN : 0")
with open(header, "w") as f:
    f.write("\n".join(lines) + "\n")
data = opts["data"] or header.rsplit(".", 1)[0]
x, y = int(opts["xsize"]), int(opts["ysize"])
with open(data, "wb") as f:
    f.write(bytes((i + 7 * j) % 256 for j in range(y) for i in range(x)))
