// Text export files (layer headers, records and metadata): probed, opened and read through the data access layer.
#include "base/gdbfrmts/gte/gte.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { GTERegister(); }, data, size, {"layers.gte"});
}
