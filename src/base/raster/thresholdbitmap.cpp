// Spreading n units over m cells, and the loading of a bitmap window into a bit array: cells decided by their count
// of set pixels when reducing, source pixels repeated when enlarging.
#include "base/raster/thresholdbitmap.h"

#include <algorithm>

#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/imperror.h"

// Scales a bitmap window by dividing source pixels among cells, counting the set pixels in each
// cell and comparing the count with a threshold. LoadThresholdBitmap checks the request and picks
// the cell grid; DecideCells reads the source lines once from top to bottom and hands each decided
// row to a callback, which sets bits in a working copy. SpreadUnits supplies the cell sizes, and
// also the number of destination rows per cell row when enlarging. The caller's array is replaced
// only after the last row.
std::vector<int> SpreadUnits(int n, int m) {
  if (m <= 0) return {};
  std::vector<int> cells(static_cast<size_t>(m), n / m);
  const int r = n % m;
  // The step is at least 1 because r is below m, so the extra units land in different cells. For n
  // = 7 and m = 5 the step is 5 / 3, the positions are 1.67 and 3.33, and the result is 1, 2, 1,
  // 2, 1.
  const double step = static_cast<double>(m) / (r + 1);
  double position = 0;
  for (int k = 1; k <= r; ++k) {
    position += step;
    cells[std::min(static_cast<int>(position), m - 1)] += 1;
  }
  return cells;
}

namespace {

// Bit 0 is the top bit of byte 0; k = 10 is mask 0x20 of byte 1.
bool Bit(const uint8_t* bits, int64_t k) { return (bits[k >> 3] & (0x80 >> (k & 7))) != 0; }

void SetBit(uint8_t* bits, int64_t k, bool on) {
  const uint8_t b = static_cast<uint8_t>(0x80 >> (k & 7));
  if (on)
    bits[k >> 3] |= b;
  else
    bits[k >> 3] &= static_cast<uint8_t>(~b);
}

// The cells of srcWidth x srcHeight source pixels spread over columns x
// rows, decided row by row: set when their count of set pixels exceeds
// trunc(threshold x cell area). Calls row(i, cells) with each decided row.
template <class Row>
void DecideCells(FILE* fp, int segment, int srcX, int srcY, int srcWidth, int srcHeight, int columns, int rows,
                 double threshold, Row&& row) {
  int fileWidth = 0, fileHeight = 0, channels = 0;
  GDBSizeInfo(fp, &fileWidth, &fileHeight, &channels);
  // The lines are read whole; a window reaching past them would count
  // bits that are not there.
  if (srcX < 0 || srcX >= fileWidth) IMPErrInt(62, IMP_ERROR, "SrcX", srcX, -1);
  if (srcY < 0 || srcY >= fileHeight) IMPErrInt(62, IMP_ERROR, "SrcY", srcY, -1);
  if (static_cast<int64_t>(srcX) + srcWidth > fileWidth) IMPErrInt(133, IMP_ERROR, "SrcWidth", srcWidth, -1);
  if (static_cast<int64_t>(srcY) + srcHeight > fileHeight) IMPErrInt(133, IMP_ERROR, "SrcHeight", srcHeight, -1);
  const std::vector<int> widths = SpreadUnits(srcWidth, columns);
  const std::vector<int> heights = SpreadUnits(srcHeight, rows);
  std::vector<uint8_t> line(static_cast<size_t>((static_cast<int64_t>(fileWidth) + 7) / 8));
  std::vector<int64_t> counts(static_cast<size_t>(columns));
  std::vector<uint8_t> decided(static_cast<size_t>(columns));
  // y runs on across the cell rows; the heights add up to srcHeight, so each source line is read
  // once.
  int y = srcY;
  for (int i = 0; i < rows; ++i) {
    std::fill(counts.begin(), counts.end(), 0);
    for (int l = 0; l < heights[i]; ++l, ++y) {
      // The line is read from file column 0, which is why the bit index below starts at srcX.
      GDBBitmapIO(fp, 0, segment, 0, y, fileWidth, 1, line.data(), fileWidth, 1);
      int64_t x = srcX;
      for (int j = 0; j < columns; ++j)
        for (int c = 0; c < widths[j]; ++c, ++x) counts[j] += Bit(line.data(), x);
    }
    // The comparison is strict. A cell of 3 x 2 pixels at threshold 0.5 needs more than 3 set
    // pixels, so 4; threshold 0 needs a single one, and threshold 1 never sets a cell.
    for (int j = 0; j < columns; ++j) decided[j] = counts[j] > static_cast<int64_t>(threshold * widths[j] * heights[i]);
    // The vector is reused for the next row, so the callback has to use it before returning.
    row(i, decided);
  }
}

}  // namespace

void LoadThresholdBitmap(FILE* fp, int srcX, int srcY, int srcWidth, int srcHeight, int bitmapSegment,
                         uint8_t* destination, int destOffsetX, int destOffsetY, int destSizeX, int destSizeY,
                         int bitmapSizeX, int bitmapSizeY, double threshold) {
  IMPTrap([&] {
    if (!destination) IMPErrChar(88, IMP_ERROR, "Bitmap", "(null)");
    if (bitmapSizeX <= 0) IMPErrInt(105, IMP_ERROR, "BitmapSizeX", bitmapSizeX, -1);
    if (bitmapSizeY <= 0) IMPErrInt(105, IMP_ERROR, "BitmapSizeY", bitmapSizeY, -1);
    // Written as a negation so that NaN, which fails both comparisons, is rejected too.
    if (!(threshold >= 0 && threshold <= 1)) IMPErrReal(309, IMP_ERROR, "Threshold", threshold, -1);
    if (destOffsetX < 0 || destOffsetX >= bitmapSizeX) IMPErrInt(62, IMP_ERROR, "DestOffsetX", destOffsetX, -1);
    if (destSizeX < 0 || static_cast<int64_t>(destOffsetX) + destSizeX > bitmapSizeX)
      IMPErrInt(133, IMP_ERROR, "DestSizeX", destSizeX, -1);
    if (destOffsetY < 0 || destOffsetY >= bitmapSizeY) IMPErrInt(62, IMP_ERROR, "DestOffsetY", destOffsetY, -1);
    if (destSizeY < 0 || static_cast<int64_t>(destOffsetY) + destSizeY > bitmapSizeY)
      IMPErrInt(133, IMP_ERROR, "DestSizeY", destSizeY, -1);
    // An empty source or destination changes nothing, but the destination parameters have been
    // checked by then.
    if (destSizeX == 0 || destSizeY == 0 || srcWidth <= 0 || srcHeight <= 0) return;

    // Decided into a copy first, so that a read failing half-way leaves
    // the caller's bits as they were.
    const int64_t total = static_cast<int64_t>(bitmapSizeX) * bitmapSizeY;
    std::vector<uint8_t> result(destination, destination + (total + 7) / 8);
    auto put = [&](int destRow, const std::vector<uint8_t>& cells, const std::vector<int>& columnOf) {
      // Rows follow each other without padding, so positions are counted in bits. In a bitmap 10
      // wide, offset (2, 1) starts at bit 12, in the middle of byte 1.
      const int64_t start = static_cast<int64_t>(destOffsetY + destRow) * bitmapSizeX + destOffsetX;
      for (int j = 0; j < destSizeX; ++j) SetBit(result.data(), start + j, cells[columnOf[j]] != 0);
    };
    if (srcWidth >= destSizeX && srcHeight >= destSizeY) {
      std::vector<int> identity(static_cast<size_t>(destSizeX));
      for (int j = 0; j < destSizeX; ++j) identity[j] = j;
      DecideCells(fp, bitmapSegment, srcX, srcY, srcWidth, srcHeight, destSizeX, destSizeY, threshold,
                  [&](int i, const std::vector<uint8_t>& cells) { put(i, cells, identity); });
    } else {
      // Each axis is treated by itself: one may be reduced while the other is enlarged. Taking the
      // minimum gives each cell at least one source pixel.
      const int columns = std::min(srcWidth, destSizeX), rows = std::min(srcHeight, destSizeY);
      std::vector<int> columnOf(static_cast<size_t>(destSizeX));
      const double b = static_cast<double>(srcWidth) / destSizeX;
      // Samples at destination pixel centres. Enlarging 2 columns to 6 gives b = 1/3 and the
      // source columns 0, 0, 0, 1, 1, 1.
      for (int j = 0; j < destSizeX; ++j)
        columnOf[j] = srcWidth < destSizeX ? std::min(static_cast<int>(b / 2 + j * b), columns - 1) : j;
      // Destination rows per cell row; they add up to destSizeY, so destRow ends exactly there.
      const std::vector<int> share = SpreadUnits(destSizeY, rows);
      int destRow = 0;
      DecideCells(fp, bitmapSegment, srcX, srcY, srcWidth, srcHeight, columns, rows, threshold,
                  [&](int i, const std::vector<uint8_t>& cells) {
                    for (int k = 0; k < share[i]; ++k) put(destRow++, cells, columnOf);
                  });
    }
    std::copy(result.begin(), result.end(), destination);
  });
}
