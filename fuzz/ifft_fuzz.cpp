// Laser-Scan IFF text: probed, opened and read through the data access layer.
#include "base/gdbfrmts/iff/ifft.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { IFFTRegister(); }, data, size, {"map.iff"});
}
