// Grid exchange files: probed, opened and read through the data access layer.
#include "base/gdbfrmts/gxf/gxf.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { GXFRegister(); }, data, size, {"grid.gxf"});
}
