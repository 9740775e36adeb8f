// BMP files: probed and opened through the data access layer, sized, three
// lines of every channel read, the colour table and a window of the
// bitmap of 1-bit images read, closed.
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/bmp/bmp.h"
#include "base/low/vocabulary.h"
#include "fuzzcommon.h"

#include <algorithm>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    fuzz::Scratch();
    BMPDBRegister();
    return true;
  }();
  (void)once;
  std::string path = fuzz::Put("image.bmp", data, size);
  FILE* fp = nullptr;
  IMPTrap([&] { fp = GDBOpen(path.c_str(), "r"); });
  if (!fp) return 0;
  int pixels = 0, lines = 0, channels = 0;
  IMPTrap([&] { GDBSizeInfo(fp, &pixels, &lines, &channels); });
  // A row at most as wide as the file could hold, so that a header
  // claiming more is the reader's to refuse.
  const int width = std::clamp(pixels, 1, 1 << 16);
  std::vector<uint8_t> row(static_cast<size_t>(width));
  for (int c = 1; c <= channels && c <= 3; ++c)
    for (int line : {0, lines / 2, lines - 1})
      IMPTrap([&] { GDBByteChanIO(fp, 0, 0, line, width, 1, row.data(), width, 1, 1, &c); });
  std::vector<uint8_t> table(768);
  IMPTrap([&] {
    if (GDBSegNext(fp, GDB_SEG_PCT, 0) > 0) GDBPctIO(fp, 0, 1, table.data());
  });
  IMPTrap([&] {
    if (GDBSegNext(fp, GDB_SEG_BITMAP, 0) > 0) GDBBitmapIO(fp, 0, 1, 0, 0, width, 1, row.data(), width, 1);
  });
  IMPTrap([&] { GDBClose(fp); });
  return 0;
}
