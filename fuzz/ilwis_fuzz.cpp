// Ilwis maps: a definition file and its data file, probed, opened and read through the data access layer.
#include "base/gdbfrmts/ilwis/ilwis.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { MPRRegister(); }, data, size, {"map.mpr", "map.mpd"});
}
