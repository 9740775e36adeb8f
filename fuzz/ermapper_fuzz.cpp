// ER Mapper data sets: the ".ers" header and the data file named like it without the extension (kFileBreak between
// them), opened by the header, read through the data access layer.
#include "base/gdbfrmts/ermapper/ermapper.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { ERSRegister(); }, data, size, {"image.ers", "image"});
}
