// xBase tables (fields and records): probed, opened and read through the data access layer.
#include "base/gdbfrmts/dbf/dbf.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { DBFRegister(); }, data, size, {"table.dbf"});
}
