// Idrisi vector files (the documentation and the ASCII features): probed, opened and read through the data access
// layer.
#include "base/gdbfrmts/idrisi/idrisivec.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { DVCRegister(); }, data, size, {"features.vec", "features.dvc"});
}
