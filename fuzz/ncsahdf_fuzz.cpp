// NCSA HDF raster images: probed, opened and read through the data access
// layer.
#include "base/gdbfrmts/ncsahdf/ncsahdf.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { HDFRegister(); }, data, size, {"image.hdf"});
}
