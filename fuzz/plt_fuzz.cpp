// Plot files (blocks, transforms, pens, drawing objects and their inline attributes): probed, opened and read
// through the data access layer.
#include "base/gdbfrmts/plt/plt.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { PLTRegister(); }, data, size, {"map.plt"});
}
