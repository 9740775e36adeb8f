// Image-chip databases: opened, the file header and pointer list read,
// then of each of the first chips its header, type, pixel sizes, a window
// of each image, and the chip again as a raster data set; a search over
// every chip, closed.
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/chipdb/chipdb.h"
#include "base/low/utilities.h"
#include "fuzzcommon.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    fuzz::Scratch();
    CDBGDBRegister();
    return true;
  }();
  (void)once;
  std::string path = fuzz::Put("chips.cdb", data, size);
  FILE* fp = CDBOpen(path.c_str(), "r");
  if (!fp) return 0;
  CDBFileHeader header;
  IMPTrap([&] { CDBFileHeaderIO(fp, 0, &header); });
  CDBChipPointer** list = nullptr;
  CDBChipPointerIO(fp, 0, nullptr, &list);
  int chips = 0;
  while (list && list[chips]) ++chips;
  for (int chip = 0; chip < chips && chip < 4; ++chip) {
    CDBChipHeader h;
    if (CDBChipHeaderIO(fp, 0, chip, &h) != 0) continue;
    IMPTrap([&] { CDBChanType(fp, chip); });
    double xSize = 0, ySize = 0;
    char unit[8] = {};
    IMPTrap([&] { CDBPixelSize(fp, 0, chip, &xSize, &ySize, unit); });
    // A window of at most 64 x 64 pixels of at most 16 channels: the
    // chip's own size is the reader's to check.
    const int count = std::clamp(h.channels, 1, 16);
    std::vector<int> channels(static_cast<size_t>(count));
    for (int c = 0; c < count; ++c) channels[static_cast<size_t>(c)] = c + 1;
    for (int image = 0; image < 2; ++image) {
      const int w = std::clamp(image ? h.secondWidth : h.width, 1, 64);
      const int ht = std::clamp(image ? h.secondHeight : h.height, 1, 64);
      std::vector<float> window(static_cast<size_t>(w) * ht * count);
      IMPTrap([&] { CDBRealChanIO(fp, 0, chip, image, 0, 0, w, ht, window.data(), w, ht, count, channels.data()); });
    }
    for (int image = 0; image < 2; ++image) {
      FILE* set = nullptr;
      IMPTrap([&] { set = GDBOpen(MkName("CDB:%s %d %d", path.c_str(), chip, image), "r"); });
      if (!set) continue;
      int pixels = 0, lines = 0, bands = 0;
      IMPTrap([&] { GDBSizeInfo(set, &pixels, &lines, &bands); });
      const int w = std::clamp(pixels, 1, 64);
      std::vector<uint8_t> row(static_cast<size_t>(w));
      for (int c = 1; c <= bands && c <= 16; ++c)
        IMPTrap([&] { GDBByteChanIO(set, 0, 0, lines - 1, w, 1, row.data(), w, 1, 1, &c); });
      IMPTrap([&] { GDBClose(set); });
    }
  }
  CDBSearchCriteria all{};
  int* found = CDBSearch(fp, &all);
  std::free(found);
  CDBClose(fp);
  return 0;
}
