// Binary any-maps (P4, P5, P6): probed, opened and read through the data access layer.
#include "base/gdbfrmts/ppm/ppm.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { PPMDBRegister(); }, data, size, {"image.pnm"});
}
