// Idrisi images: a documentation file and its data file, probed, opened and read through the data access layer.
#include "base/gdbfrmts/idrisi/idrisi.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { IDRRegister(); }, data, size, {"image.doc", "image.img"});
}
