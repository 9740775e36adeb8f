// IIS files: probed, opened and read through the data access layer.
#include "base/gdbfrmts/iis/iis.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { IISRegister(); }, data, size, {"image.iis"});
}
