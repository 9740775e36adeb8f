// Geosoft grids: probed, opened and read through the data access layer.
#include "base/gdbfrmts/geosoft/geosoft.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { GGFRegister(); }, data, size, {"grid.grd"});
}
