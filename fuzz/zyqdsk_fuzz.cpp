// Native ZYQDSK files: opened through the data access layer, sized and
// read at a corner of every channel, closed.
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/registration.h"
#include "fuzzcommon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    fuzz::Scratch();
    CheapRegister();
    return true;
  }();
  (void)once;
  std::string path = fuzz::Put("image.pix", data, size);
  FILE* fp = nullptr;
  IMPTrap([&] { fp = GDBOpen(path.c_str(), "r"); });
  if (!fp) return 0;
  int pixels = 0, lines = 0, channels = 0;
  IMPTrap([&] { GDBSizeInfo(fp, &pixels, &lines, &channels); });
  for (int c = 1; c <= channels && c <= 8; ++c) {
    uint8_t value = 0;
    IMPTrap([&] { GDBByteChanIO(fp, 0, pixels - 1, lines - 1, 1, 1, &value, 1, 1, 1, &c); });
  }
  IMPTrap([&] { GDBClose(fp); });
  return 0;
}
