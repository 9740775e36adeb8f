// CCOGIF interchange files (tagged records): probed, opened and read through the data access layer.
#include "base/gdbfrmts/ccogif/ccogif.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { CCGRegister(); }, data, size, {"map.ccg"});
}
