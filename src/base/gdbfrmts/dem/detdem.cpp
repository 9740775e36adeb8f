// The sampler: image lines read padded by one pixel each side, the pair of cached lines moved down a line at a time,
// and the bilinear blend, which gives no-data when any of the four neighbours is missing.
#include "base/gdbfrmts/dem/detdem.h"

#include <cmath>

#include "base/gdb/raster/chanio.h"

namespace {

// Reads image line `line` into a padded line: element k + 1 holds pixel k,
// the first and the last element repeat their neighbours.
void ReadPaddedLine(FILE* fp, int channel, int line, int pixels, float* padded) {
  GDBRealChanIO(fp, 0, 0, line, pixels, 1, padded + 1, pixels, 1, 1, &channel);
  padded[0] = padded[1];
  padded[pixels + 1] = padded[pixels];
}

int Clamp(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

}  // namespace

void DetDem(FILE* fp, double x, double y, double* result, double ulX, double ulY, double pixelWidth, double pixelHeight,
            int pixels, int lines, int channel, int* reload, float* buffer, int lineStride, double noData,
            int* cachedLine) {
  *result = noData;
  if (*reload) *cachedLine = -1;
  if (pixels < 1 || lines < 1) return;
  const double fx = (x - ulX) / pixelWidth + 0.5;
  const double fy = (y - ulY) / pixelHeight + 0.5;
  // Checked before any conversion: no number, or one no int holds, is
  // outside the grid.
  if (!(fx > -1 && fx < pixels + 1.0) || !(fy > -1 && fy < lines + 1.0)) return;
  const int col = static_cast<int>(fx);
  const int row = static_cast<int>(fy);
  if (col < 0 || col > pixels || row < 0 || row > lines) return;

  float* a = buffer;
  float* b = buffer + lineStride;
  if (row != *cachedLine) {
    if (row != *cachedLine + 1) *reload = 1;
    for (int k = 0; k < pixels + 2; ++k) a[k] = b[k];
    ReadPaddedLine(fp, channel, Clamp(row, 0, lines - 1), pixels, b);
    // Line A is the image line above the point's row; past the last line
    // that is the last line itself, as the walk from the line before gives.
    if (*reload) {
      const int above = Clamp(row - 1, 0, lines - 1);
      if (above == Clamp(row, 0, lines - 1)) {
        for (int k = 0; k < pixels + 2; ++k) a[k] = b[k];
      } else {
        ReadPaddedLine(fp, channel, above, pixels, a);
      }
    }
    *reload = 0;
    *cachedLine = row;
  }

  const float missing = static_cast<float>(noData);
  if (a[col] != missing && a[col + 1] != missing && b[col] != missing && b[col + 1] != missing) {
    const double ax = fx - col;
    const double ay = fy - row;
    *result = ay * ((1 - ax) * b[col] + ax * b[col + 1]) + (1 - ay) * (ax * a[col + 1] + (1 - ax) * a[col]);
  } else {
    *result = a[col];
  }
}
