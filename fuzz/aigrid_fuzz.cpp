// Arc/Info ASCII grids (header keys and rows of numbers): probed, opened and read through the data access layer.
#include "base/gdbfrmts/aigrid/aigrid.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { GRDRegister(); }, data, size, {"grid.asc"});
}
