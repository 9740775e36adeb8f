// GDE terrain models (a text header and its grid): probed, opened and read through the data access layer.
#include "base/gdbfrmts/dte/dte.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { DTERegister(); }, data, size, {"model.dth", "model.dte"});
}
