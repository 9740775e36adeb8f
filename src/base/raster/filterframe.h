// The line-by-line frame shared by the spatial and speckle filters: it
// reads the mask once, keeps fy window rows of width + fx values with the
// window's edges repeated outward, hands each output line to a kernel and
// writes it; as bytes from end to end when both channels are 8-bit and the
// kernel has a byte path. Internal to the raster layer.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "base/raster/spatialfilters.h"

struct FilterFrame {
  int width = 0, fx = 0, fy = 0, hx = 0, hy = 0;
  int keep = 0;
  bool roundResult = false;
  // fy rows, top first, of width + fx values: window pixel (c, r) of
  // output pixel x is rows[r][x + c].
  std::vector<float*> rows;
  // In a byte run the same rows as bytes, and rows stays empty.
  std::vector<const uint8_t*> bytes;
  const uint8_t* mask = nullptr;  // packed bits of the window, or none
  int64_t lineStart = 0;          // bit index of the current line's pixel 0

  bool Filtered(int x) const {
    if (!mask) return true;
    const int64_t k = lineStart + x;
    return (mask[k >> 3] & (0x80 >> (k & 7))) != 0;
  }
  float Centre(int x) const { return rows[hy][x + hx]; }
  float Kept(int x) const { return keep == 1 ? Centre(x) : 0.0f; }
  uint8_t ByteCentre(int x) const { return bytes[hy][x + hx]; }
  uint8_t ByteKept(int x) const { return keep == 1 ? ByteCentre(x) : 0; }
  float Result(double v) const { return roundResult ? static_cast<float>(std::floor(v + 0.5)) : static_cast<float>(v); }
};

class FilterKernel {
 public:
  virtual ~FilterKernel() = default;
  // A row entering the window (each of the fy first rows, then the new
  // row of each roll) and the row leaving it, before it is refilled.
  virtual void RowIn(const float* /*row*/, int /*length*/) {}
  virtual void RowOut(const float* /*row*/, int /*length*/) {}
  virtual void Line(const FilterFrame& frame, float* out) = 0;
  // Whether the kernel takes this frame (its sizes, mask and keep rule
  // set, rows not yet read) as bytes, asked once when both channels are
  // 8-bit: then the byte calls below stand in for the three above, and
  // their lines must be the ones those would write.
  virtual bool TakesBytes(const FilterFrame& /*frame*/) { return false; }
  virtual void ByteRowIn(const uint8_t* /*row*/, int /*length*/) {}
  virtual void ByteRowOut(const uint8_t* /*row*/, int /*length*/) {}
  virtual void ByteLine(const FilterFrame& /*frame*/, uint8_t* /*out*/) {}
  // After the last line, before the progress function hears of the end.
  virtual void Finish() {}
};

// Parameter error 177 naming the field unless the size is odd and >= 3.
void CheckFilterSize(const char* name, int size);

// Runs the frame; must be called inside an error trap. Answers 0 when the
// progress function asked to stop, 1 when the window was written.
int RunFilterFrame(const FilterIO_t& io, int fx, int fy, int keep, const char* message, ProgressFunc progress,
                   void* data, FilterKernel& kernel);
