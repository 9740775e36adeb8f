// USGS DEM files (header, profiles in every record layout): probed, opened and read through the data access layer.
#include "base/gdbfrmts/dem/usgsdem.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { DEMRegister(); }, data, size, {"cell.dem"});
}
