// BMP files: probed and opened through the data access layer, sized, three
// lines of every channel read, the colour table and a window of the
// bitmap of 1-bit images read, closed.
#include "base/gdbfrmts/bmp/bmp.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { BMPDBRegister(); }, data, size, {"image.bmp"});
}
