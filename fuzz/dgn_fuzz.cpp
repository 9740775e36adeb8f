// MicroStation design files (the element scan, level names, linkages, element geometry): probed, opened and read
// through the data access layer.
#include "base/gdbfrmts/dgn/dgn.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { DGNRegister(); }, data, size, {"drawing.dgn"});
}
