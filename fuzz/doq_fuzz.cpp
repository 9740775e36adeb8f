// DOQ files of both header kinds: probed, opened and read through the data access layer.
#include "base/gdbfrmts/doq/doq.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles(
      [] {
        DO2Register();
        DOQRegister();
      },
      data, size, {"quad.doq"});
}
