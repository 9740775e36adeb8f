// Intergraph rasters: probed, opened and read through the data access layer.
#include "base/gdbfrmts/intergraph/intergraph.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles(
      [] {
        NDBRegister();
        NDBRGBRegister();
      },
      data, size, {"image.cot"});
}
