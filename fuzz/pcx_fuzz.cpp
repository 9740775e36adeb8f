// PCX images: probed, opened and read through the data access layer.
#include "base/gdbfrmts/pcx/pcx.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { PCXRegister(); }, data, size, {"image.pcx"});
}
