// VEMBL header rasters (an "rnh" header and its "rnl" band file): probed, opened and read through the data access
// layer.
#include "base/gdbfrmts/vembl/rnh.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { RNHRegister(); }, data, size, {"img.rnh", "img.rnl"});
}
