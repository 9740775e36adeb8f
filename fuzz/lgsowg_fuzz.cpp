// LGSOWG imagery files (a file descriptor record and image records): probed, opened and read through the data
// access layer.
#include "base/gdbfrmts/lgsowg/lgsowg.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { LIMRegister(); }, data, size, {"image.dat"});
}
