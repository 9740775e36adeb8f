// VEMBL ASCII tables (keyword header, column definitions, values after DATA): probed, opened and read through the
// data access layer.
#include "base/gdbfrmts/vembl/tba.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { TBARegister(); }, data, size, {"table.tba"});
}
