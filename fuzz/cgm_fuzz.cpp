// Binary Computer Graphics Metafiles (elements, attributes, primitives): probed, opened and read through the data
// access layer.
#include "base/gdbfrmts/cgm/cgm.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { CGMRegister(); }, data, size, {"picture.cgm"});
}
