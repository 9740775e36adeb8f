// ADRG distributions (the ISO 8211 general and image files): probed, opened and read through the data access layer.
#include "base/gdbfrmts/adrg/adrg.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { ADRGRegister(); }, data, size, {"ABCDEF01.GEN", "ABCDEF01.IMG"});
}
