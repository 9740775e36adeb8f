// OTH-Gold message files: probed, opened and read through the data access
// layer.
#include "base/gdbfrmts/othg/othg.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { OTHGRegister(); }, data, size, {"messages.txt"});
}
