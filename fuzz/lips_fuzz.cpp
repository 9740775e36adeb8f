// Gould LIPS files: probed, opened and read through the data access layer.
#include "base/gdbfrmts/lips/lips.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { LIPRegister(); }, data, size, {"image.lip"});
}
