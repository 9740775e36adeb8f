# Writes small Envisat products from the published product layout, apart from the reader under test: a 1247-byte
# main product header, a specific product header ending in 280-byte data set descriptors, then the data sets.
# Usage: envisat_fixture.py OUT key=value...; the pixel values are the formulas below, which the tests recompute.
import struct
import sys

MPH_SIZE = 1247
DSD_SIZE = 280

opts = {
    "product": "ASA_IMS_1PNPDE20021012_000000_000000000000_00000_00000_0000.N1",
    "lines": "4", "length": "6", "dtype": "SWORD", "sample": "DETECTED", "mds": "1", "mds2lines": "",
    "geo": "0", "lower": "0", "recsize": "", "prefix": "17", "tie": "0", "tplines": "2", "tpsamples": "4",
}
for arg in sys.argv[2:]:
    k, v = arg.split("=", 1)
    opts[k] = v

product = opts["product"]
lines = int(opts["lines"])
length = int(opts["length"])
dtype = opts["dtype"]
complex_ = opts["sample"].startswith("COMPLEX")
size = {"FLT32": 4, "UWORD": 2, "SWORD": 2}.get(dtype, 1)
kind14 = product[:10].upper() in ("MER_RR__BP", "MER_RR__2P")
ats = product[:10].upper() == "ATS_AST_BP"


def sample_bytes(ds, line):
    """The samples of one line of data set `ds` (from 0)."""
    out = bytearray()
    if ats:
        for x in range(128):
            out += bytes([(line + x + ds) & 255, (line * 2 + x) & 255, (x * 3 + ds) & 255])
        return bytes(out)
    if kind14:
        for x in range(280):
            out += bytes([(line * 5 + x + ds) & 255, 0, 0])
        return bytes(out)
    for x in range(length):
        value = (line * 100 + x * 3 + ds * 7) % 30000
        parts = [value, -value] if complex_ else [value]
        for p in parts:
            if size == 4:
                out += struct.pack(">f", p + 0.5)
            elif size == 2:
                out += struct.pack(">h" if dtype == "SWORD" else ">H", p if dtype == "SWORD" else p & 0xFFFF)
            else:
                out += bytes([p & 255])
    return bytes(out)


def key(name, value):
    return ("%s=%s\n" % (name, value)).encode()


def quoted(name, text, width):
    return key(name, '"%s"' % text.ljust(width)[:width])


def number(name, value, digits=10, unit=""):
    return key(name, "%+0*d%s" % (digits + 1, value, "<%s>" % unit if unit else ""))


prefix = int(opts["prefix"])
data = []  # (name, type, records, record size, bytes)
mds_count = int(opts["mds"])
for ds in range(mds_count):
    n = lines
    if ds == 1 and opts["mds2lines"]:
        n = int(opts["mds2lines"])
    recs = []
    for line in range(n):
        recs.append(bytes([ds + 1]) * prefix + sample_bytes(ds, line))
    rsize = int(opts["recsize"]) if opts["recsize"] else len(recs[0])
    recs = [r.ljust(rsize, b"\0")[:rsize] for r in recs]
    data.append(("MDS%d" % (ds + 1), "M", n, rsize, b"".join(recs)))

geo = int(opts["geo"])
if geo:
    recs = []
    for r in range(geo):
        rec = bytearray(521)
        first_line = 1 + r * 10
        struct.pack_into(">i", rec, 13, first_line)
        struct.pack_into(">i", rec, 17, 10)
        for k in range(11):
            struct.pack_into(">i", rec, 25 + 4 * k, 1 + k * 100)
            struct.pack_into(">i", rec, 157 + 4 * k, 45000000 + r * 1000 + k)
            struct.pack_into(">i", rec, 201 + 4 * k, 7000000 + r * 1000 + k)
            struct.pack_into(">i", rec, 279 + 4 * k, 2 + k * 100)
            struct.pack_into(">i", rec, 411 + 4 * k, 46000000 + r * 1000 + k)
            struct.pack_into(">i", rec, 455 + 4 * k, 8000000 + r * 1000 + k)
        recs.append(bytes(rec))
    data.append(("GEOLOCATION GRID ADS", "A", geo, 521, b"".join(recs)))

tie = int(opts["tie"])
if tie:
    per = -(-length // int(opts["tpsamples"]))
    recs = []
    for r in range(tie):
        rec = bytearray(13 + 50 * per)
        for k in range(per):
            struct.pack_into(">i", rec, 13 + 4 * k, 50000000 + r * 10000 + k)
            struct.pack_into(">i", rec, 13 + 4 * per + 4 * k, -3000000 - r * 10000 - k)
        recs.append(bytes(rec))
    data.append(("Tie points ADS", "A", tie, len(recs[0]), b"".join(recs)))

# A descriptor of a file the product refers to but does not hold.
data.append(("LEVEL 0 PRODUCT", "R", 0, 0, b""))

sph_keys = quoted("SPH_DESCRIPTOR", "Image Mode SLC Image", 28)
sph_keys += number("LINE_LENGTH", length, 10, "samples") if length else b""
sph_keys += quoted("DATA_TYPE", dtype, 5)
sph_keys += quoted("SAMPLE_TYPE", opts["sample"], 8)
if tie:
    sph_keys += number("LINES_PER_TIE_PT", int(opts["tplines"]), 3)
    sph_keys += number("SAMPLES_PER_TIE_PT", int(opts["tpsamples"]), 3)
sph_size = len(sph_keys) + DSD_SIZE * len(data)

offset = MPH_SIZE + sph_size
dsds = b""
for name, typ, n, rsize, body in data:
    d = quoted("DS_NAME", name, 28) + key("DS_TYPE", typ)
    d += quoted("FILENAME", "" if typ != "R" else "ASA_IM__0PNPDE20021012_000000", 62)
    d += number("DS_OFFSET", offset if body else 0, 20, "bytes") + number("DS_SIZE", len(body), 20, "bytes")
    d += number("NUM_DSR", n) + number("DSR_SIZE", rsize, 10, "bytes")
    dsds += d.ljust(DSD_SIZE - 1, b" ") + b"\n"
    offset += len(body)
total = offset

first = "PRODUCT" if opts["lower"] == "0" else "product"
mph = key(first, '"%s"' % product)
mph += key("PROC_STAGE", "N") + quoted("REF_DOC", "PO-RS-MDA-GS-2009_4/B", 23)
mph += number("TOT_SIZE", total, 20, "bytes") + number("SPH_SIZE", sph_size, 10, "bytes")
mph += number("NUM_DSD", len(data)) + number("DSD_SIZE", DSD_SIZE, 10, "bytes")
mph += number("NUM_DATA_SETS", len([d for d in data if d[4]]))
mph = mph.ljust(MPH_SIZE - 1, b" ") + b"\n"
assert len(mph) == MPH_SIZE

with open(sys.argv[1], "wb") as f:
    f.write(mph + sph_keys + dsds)
    for _, _, _, _, body in data:
        f.write(body)
