// The thick raster line: a Bresenham walk in the major direction with a
// span of the thickness across it at every pixel.
#include "base/vector/geometry/bufferline.h"

#include <cstdlib>

// Works for steep and flat lines alike by mapping x and y onto a major and a minor axis, and clips
// pixel by pixel, so a line may start or end outside the raster.
void BufferLine(unsigned char* raster, int width, int height, int x0, int y0, int x1, int y1, unsigned char value,
                int thickness) {
  if ((x0 < 0 && x1 < 0) || (x0 > width && x1 > width) || (y0 < 0 && y1 < 0) || (y0 > height && y1 > height)) return;
  if (x0 == x1 && y0 == y1) return;
  if (thickness < 0) thickness = -thickness;
  if (thickness == 0) thickness = 1;
  const int dx = x1 - x0, dy = y1 - y0;
  const bool xMajor = 2 * std::abs(dx) > 2 * std::abs(dy);
  const int major = xMajor ? std::abs(dx) : std::abs(dy), minor = xMajor ? std::abs(dy) : std::abs(dx);
  const int majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1, minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
  int a = xMajor ? x0 : y0, b = xMajor ? y0 : x0;
  const int end = xMajor ? x1 : y1;
  int error = 2 * minor - major;
  // The odd pixel of an even thickness goes to the positive side: 4 spans -1 to 2, while 3 spans
  // -1 to 1.
  const int from = -((thickness - 1) / 2), to = thickness / 2;
  for (;;) {
    for (int o = from; o <= to; ++o) {
      const int x = xMajor ? a : b + o, y = xMajor ? b + o : a;
      if (x >= 0 && x < width && y >= 0 && y < height) raster[static_cast<long>(y) * width + x] = value;
    }
    // Tested after the stamping, so the end pixel is drawn too.
    if (a == end) break;
    if (error >= 0) {
      b += minorStep;
      error -= 2 * major;
    }
    a += majorStep;
    error += 2 * minor;
  }
}
