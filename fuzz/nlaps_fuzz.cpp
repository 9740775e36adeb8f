// NLAPS scenes: a header and one band file, probed, opened and read through the data access layer.
#include "base/gdbfrmts/nlaps/nlaps.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { NDFRegister(); }, data, size, {"scene.H1", "scene.I1"});
}
