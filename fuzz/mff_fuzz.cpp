// Atlantis MFF data sets: a header and one band file, probed, opened and read through the data access layer.
#include "base/gdbfrmts/mff/mff.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { MFFRegister(); }, data, size, {"scene.hdr", "scene.b00"});
}
