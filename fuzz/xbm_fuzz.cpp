// X bitmaps: probed, opened and read through the data access layer.
#include "base/gdbfrmts/xbm/xbm.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { XBMRegister(); }, data, size, {"image.xbm"});
}
