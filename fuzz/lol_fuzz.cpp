// List of Light files: probed, opened and read through the data access
// layer.
#include "base/gdbfrmts/lol/lol.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { LOLRegister(); }, data, size, {"lights.txt"});
}
