// Spectral libraries: probed, opened and read through the data access layer.
#include "base/gdbfrmts/spl/spl.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { SPCBRegister(); }, data, size, {"library.spl"});
}
