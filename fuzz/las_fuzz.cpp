// LAS 5.0 pairs: a descriptor and its image, probed, opened and read through the data access layer.
#include "base/gdbfrmts/las/las.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { LASRegister(); }, data, size, {"image.ddr", "image.img"});
}
