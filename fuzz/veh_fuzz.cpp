// VEMBL ASCII vector sets (a .veh header, .vec data and a .tba table): probed, opened and read through the data
// access layer.
#include "base/gdbfrmts/vembl/veh.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { VEHRegister(); }, data, size, {"map.vec", "map.veh", "map.tba"});
}
