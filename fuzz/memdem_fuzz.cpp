// MEM DEM files: probed, opened and read through the data access layer.
#include "base/gdbfrmts/memdem/memdem.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { MEMRegister(); }, data, size, {"grid.dem"});
}
