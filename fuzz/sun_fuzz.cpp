// Sun raster images: probed, opened and read through the data access layer.
#include "base/gdbfrmts/sun/sun.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { SUNRegister(); }, data, size, {"image.ras"});
}
