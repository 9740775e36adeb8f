// X window dumps: probed, opened and read through the data access layer.
#include "base/gdbfrmts/xwd/xwd.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { XWDRegister(); }, data, size, {"image.xwd"});
}
