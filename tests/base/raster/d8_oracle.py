# An independent D8 of a DEM for the flow tests: the lowest of the eight
# neighbours inside the mask (north first, clockwise, the first of equal
# ones) when it lies below the pixel, and the accumulation of one unit per
# pixel along those directions. Writes into the folder given: mask.u8 (1
# inside), dem.f32 (1e9 outside the mask), directions.f32 (0..7, 8 where
# the flow ends, -1 outside) and accumulation.f32 (1 outside).
import sys
import numpy as np
from osgeo import gdal

folder = sys.argv[2]
d = gdal.Open(sys.argv[1])
b = d.GetRasterBand(1)
raw = b.ReadAsArray().astype(np.float64)
mask = raw != b.GetNoDataValue()
dem = np.where(mask, raw, 1e9)
h, w = dem.shape
steps = [(0, -1), (1, -1), (1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1)]
directions = np.full((h, w), -1.0)
for l in range(h):
    for p in range(w):
        if not mask[l, p]:
            continue
        best, low = 8, None
        for k, (dp, dl) in enumerate(steps):
            q, m = p + dp, l + dl
            if 0 <= q < w and 0 <= m < h and mask[m, q] and (low is None or dem[m, q] < low):
                best, low = k, dem[m, q]
        directions[l, p] = best if low is not None and low < dem[l, p] else 8
accumulation = np.ones((h, w))
order = np.argsort(-dem, axis=None, kind='stable')
for i in order:
    l, p = divmod(int(i), w)
    k = int(directions[l, p])
    if 0 <= k < 8:
        dp, dl = steps[k]
        accumulation[l + dl, p + dp] += accumulation[l, p]
mask.astype(np.uint8).tofile(folder + '/mask.u8')
dem.astype(np.float32).tofile(folder + '/dem.f32')
directions.astype(np.float32).tofile(folder + '/directions.f32')
accumulation.astype(np.float32).tofile(folder + '/accumulation.f32')
print(w, h)
