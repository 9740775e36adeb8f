// The frame's run: the size check, rows padded by repeating the window's edge pixels, the rows rotated down a line
// at a time with the kernel told of each row in and out, and each output line written.
#include "base/raster/filterframe.h"

#include <algorithm>

#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanio.h"
#include "base/low/imperror.h"

void CheckFilterSize(const char* name, int size) {
  if (size < 3 || size % 2 == 0) IMPErrInt(177, IMP_ERROR, name, size, -1);
}

namespace {

// Row p of width + fx values: input column clamp(p - hx, 0, width - 1).
void FillRow(float* row, const float* line, int width, int fx, int hx) {
  for (int p = 0; p < width + fx; ++p) row[p] = line[std::clamp(p - hx, 0, width - 1)];
}

}  // namespace

int RunFilterFrame(const FilterIO_t& io, int fx, int fy, int keep, const char* message, ProgressFunc progress,
                   void* data, FilterKernel& kernel) {
  if (!progress) progress = IMPDummyProgress;
  const int width = io.width, height = io.height;
  if (width <= 0) IMPErrInt(177, IMP_ERROR, "width", width, -1);
  if (height <= 0) IMPErrInt(177, IMP_ERROR, "height", height, -1);
  FilterFrame f;
  f.width = width;
  f.fx = fx;
  f.fy = fy;
  f.hx = (fx - 1) / 2;
  f.hy = (fy - 1) / 2;
  f.keep = keep;
  const int outType = GDBChanType(io.outputFile, io.outputChannel);
  if (outType == 0) IMPErrInt(21, IMP_ERROR, "channel", io.outputChannel, -1);
  f.roundResult = outType != GDB_CHAN_32R;

  std::vector<uint8_t> mask;
  if (io.maskSegment > 0) {
    mask.assign(static_cast<size_t>((static_cast<int64_t>(width) * height + 7) / 8), 0);
    GDBBitmapIO(io.maskFile, 0, io.maskSegment, io.inputXOffset, io.inputYOffset, width, height, mask.data(), width,
                height);
    f.mask = mask.data();
  }
  progress(-1.0, nullptr, data);

  const size_t rowLength = static_cast<size_t>(width) + fx;
  std::vector<float> store(rowLength * fy);
  std::vector<float> line(width), out(width);
  for (int r = 0; r < fy; ++r) f.rows.push_back(store.data() + rowLength * r);
  auto read = [&](int windowLine) {
    GDBRealChanIO(io.inputFile, 0, io.inputXOffset, io.inputYOffset + windowLine, width, 1, line.data(), width, 1, 1,
                  &io.inputChannel);
  };

  // Rows above the first line repeat it; row r holds line max(0, r - hy).
  int lastRead = -1;
  for (int r = 0; r < fy; ++r) {
    const int want = std::min(std::max(0, r - f.hy), height - 1);
    if (want != lastRead) {
      read(want);
      lastRead = want;
    }
    FillRow(f.rows[r], line.data(), width, fx, f.hx);
    kernel.RowIn(f.rows[r], static_cast<int>(rowLength));
  }

  for (int j = 0; j < height; ++j) {
    if (!progress(static_cast<double>(j + 1) / height, message, data)) return 0;
    f.lineStart = static_cast<int64_t>(j) * width;
    kernel.Line(f, out.data());
    GDBRealChanIOLow(io.outputFile, 1, io.outputXOffset, io.outputYOffset + j, width, 1, out.data(), width, 1, 1,
                     &io.outputChannel);
    if (j == height - 1) break;
    // Below the window's last line its last line repeats.
    const int next = j + f.hy + 1;
    if (next < height && next != lastRead) {
      read(next);
      lastRead = next;
    }
    kernel.RowOut(f.rows[0], static_cast<int>(rowLength));
    FillRow(f.rows[0], line.data(), width, fx, f.hx);
    std::rotate(f.rows.begin(), f.rows.begin() + 1, f.rows.end());
    kernel.RowIn(f.rows[fy - 1], static_cast<int>(rowLength));
  }
  kernel.Finish();
  progress(1.0, nullptr, data);
  return 1;
}
