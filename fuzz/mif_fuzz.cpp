// MapInfo interchange files (the .mif header and objects with the .mid records): probed, opened and read through the
// data access layer.
#include "base/gdbfrmts/mapinfo/mif.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { MIFRegister(); }, data, size, {"objects.mif", "objects.mid"});
}
