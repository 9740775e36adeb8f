// Finding the common rectangle of two images with data in both and reading
// it from each.
#include "base/geomodel/imageoverlap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/proj/projinfo.h"

// Places image 2 on the grid of image 1, intersects the two, and scans the intersection line by
// line for the box around the pixels where both channels are non-zero. Only that box is then read
// into memory. A value of 0 counts as no data.
void LoadImageOverlap(FILE* fp1, int channel1, FILE* fp2, int channel2, ImageOverlap* o) {
  ProjInfo_t p1{}, p2{};
  GDBProjectionIO(fp1, 0, &p1);
  GDBProjectionIO(fp2, 0, &p2);
  int pixels1 = 0, lines1 = 0, pixels2 = 0, lines2 = 0, channels = 0;
  GDBSizeInfo(fp1, &pixels1, &lines1, &channels);
  GDBSizeInfo(fp2, &pixels2, &lines2, &channels);
  // Captures the sizes by reference, so it may be called only after they have been read.
  const auto empty = [&] { *o = ImageOverlap{0, 0, pixels1, lines1, pixels2, lines2, nullptr, nullptr}; };
  if (p1.pixel_x != p2.pixel_x || p1.pixel_y != p2.pixel_y)
    IMPError(0, IMP_WARNING,
             NLSLookup("@ImageOverlapPixelSizesDiffer_NUM_NUM_NUM_NUM_:The images have different pixel sizes (%g x %g "
                       "and %g x %g); the overlap is taken on the grid of the first.\n"),
             p1.pixel_x, p1.pixel_y, p2.pixel_x, p2.pixel_y);
  if (p1.pixel_x == 0 || p1.pixel_y == 0) return empty();
  const int dx = static_cast<int>((p2.ul_x - p1.ul_x) / p1.pixel_x + 0.5);
  const int dy = static_cast<int>((p2.ul_y - p1.ul_y) / p1.pixel_y + 0.5);
  // With dx = 10 and widths of 100 and 200, image 1 is read from column 10, image 2 from 0, and w
  // is 90. With dx = -10 the offsets change places and w is 100.
  int x1, x2, y1, y2, w, h;
  if (dx >= 0)
    x1 = dx, x2 = 0, w = std::min(pixels1 - dx, pixels2);
  else
    x1 = 0, x2 = -dx, w = std::min(pixels2 + dx, pixels1);
  if (dy >= 0)
    y1 = dy, y2 = 0, h = std::min(lines1 - dy, lines2);
  else
    y1 = 0, y2 = -dy, h = std::min(lines2 + dy, lines1);
  if (w <= 0 || h <= 0) return empty();
  std::vector<float> line1(w), line2(w);
  // Starts inside out, so the first common pixel sets all four bounds; if there is none, maxX
  // stays -1 and the test after the scan answers empty.
  int minX = w, maxX = -1, minY = h, maxY = -1;
  for (int y = 0; y < h; ++y) {
    GDBRealChanIO(fp1, 0, x1, y1 + y, w, 1, line1.data(), w, 1, 1, &channel1);
    GDBRealChanIO(fp2, 0, x2, y2 + y, w, 1, line2.data(), w, 1, 1, &channel2);
    for (int x = 0; x < w; ++x)
      if (line1[x] != 0 && line2[x] != 0) {
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
  }
  // A box only one column or one line wide is refused as well.
  if (maxX <= minX || maxY <= minY) return empty();
  o->width = maxX - minX + 1;
  o->height = maxY - minY + 1;
  o->x1 = x1 + minX;
  o->y1 = y1 + minY;
  o->x2 = x2 + minX;
  o->y2 = y2 + minY;
  const size_t n = static_cast<size_t>(o->width) * o->height;
  // Allocated with malloc, so the caller has to release both with free. Inside the box single
  // pixels may still be 0 in either image.
  o->values1 = static_cast<float*>(std::malloc(n * sizeof(float)));
  o->values2 = static_cast<float*>(std::malloc(n * sizeof(float)));
  GDBRealChanIO(fp1, 0, o->x1, o->y1, o->width, o->height, o->values1, o->width, o->height, 1, &channel1);
  GDBRealChanIO(fp2, 0, o->x2, o->y2, o->width, o->height, o->values2, o->width, o->height, 1, &channel2);
}
