// UNGENERATE TIN texts (nodes, edges, triangles): probed, opened and read through the data access layer.
#include "base/gdbfrmts/tin/tin.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { TINRegister(); }, data, size, {"network.tin"});
}
