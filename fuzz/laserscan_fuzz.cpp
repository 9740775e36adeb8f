// Laser-Scan images: probed, opened and read through the data access
// layer, with the colour table beside them.
#include "base/gdbfrmts/laserscan/laserscan.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { LSCRegister(); }, data, size, {"image.lsc", "image.pal"});
}
