// Drawing-exchange files (their layers, entities and fields): probed, opened and read through the data access layer.
#include "base/gdbfrmts/dxf/dxf.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { GDBDXFRegister(); }, data, size, {"drawing.dxf"});
}
