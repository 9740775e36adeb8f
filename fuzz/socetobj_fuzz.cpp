// Socet Set annotation files: probed, opened and read through the data
// access layer.
#include "base/gdbfrmts/socet/socetobj.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { OBJRegister(); }, data, size, {"notes.obj"});
}
