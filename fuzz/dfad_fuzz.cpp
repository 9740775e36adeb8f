// DFAD feature files (the header and the 36-bit word stream): probed, opened and read through the data access layer.
#include "base/gdbfrmts/dfad/dfad.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { DFADRegister(); }, data, size, {"cell.lvc"});
}
