// GTOPO30 tiles: a header and its grid, probed, opened and read through the data access layer.
#include "base/gdbfrmts/gtopo30/gtopo30.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { GTORegister(); }, data, size, {"tile.hdr", "tile.dem"});
}
