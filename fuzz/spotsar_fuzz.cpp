// SpotSAR radar images (the parameter header and the magnitudes): probed, opened and read through the data access
// layer.
#include "base/gdbfrmts/spotsar/spotsar.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { SPSRegister(); }, data, size, {"scene.sar"});
}
