# Writes small ADRI headers and images from the published layout, apart from the reader under test: tab-separated
# keyword lines (optionally ending in ";") naming an 8-bit image beside them. Pixel x of line y is (3 x + y) % 256.
# Usage: adri_fixture.py HEADER key=value...
import os
import sys

opts = {"width": "10", "height": "4", "image": "scene.img", "semicolons": "0", "tabs": "1", "write": "1"}
for arg in sys.argv[2:]:
    k, v = arg.split("=", 1)
    opts[k] = v
end = ";" if opts["semicolons"] == "1" else ""
tabs = "\t" * int(opts["tabs"])
w, h = int(opts["width"]), int(opts["height"])
keys = [("_BASENAME", "scene"), ("_FR_IMAGE", opts["image"]), ("_FR_WIDTH", str(w)), ("_FR_HEIGHT", str(h)),
        ("GEN_NWO", "-10.0"), ("GEN_SEO", "-9.0"), ("GEN_NWA", "50.0"), ("GEN_SEA", "49.6"),
        ("GIN_SPR_NLS", "1"), ("GIN_SPR_NUS", str(w)), ("GIN_SPR_NUL", "1"), ("GIN_SPR_NLL", str(h)),
        ("GEN_LSO", "-10.0"), ("GEN_PSO", "50.0")]
with open(sys.argv[1], "w") as f:
    f.write("ADRI header of a test scene\n")
    for k, v in keys:
        f.write("%s%s%s%s\n" % (k, tabs, v, end))
if opts["write"] == "1":
    with open(os.path.join(os.path.dirname(sys.argv[1]), opts["image"]), "wb") as f:
        f.write(bytes((3 * x + y) % 256 for y in range(h) for x in range(w)))
