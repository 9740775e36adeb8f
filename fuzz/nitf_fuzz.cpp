// NITF and NSIF files: probed, opened and read through the data access layer.
#include "base/gdbfrmts/nitf/nitf.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { NITFRegister(); }, data, size, {"image.ntf"});
}
