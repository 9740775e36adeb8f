// ORBIMAGE SeaWiFS scenes with their LEADER and ANNOTATION side files: probed, opened and read through the data access
// layer.
#include "base/gdbfrmts/orbimage/orbimage.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { ORBRegister(); }, data, size, {"scene.l1b", "LEADER", "ANNOTATION"});
}
