// VISION GINA interchange files: probed, opened and read through the data
// access layer.
#include "base/gdbfrmts/gina/gina.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { GIARegister(); }, data, size, {"features.gin"});
}
