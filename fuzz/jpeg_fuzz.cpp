// JPEG images with their world files: the image and then its ".jgw" text (kFileBreak between them), read through the
// data access layer.
#include "base/gdbfrmts/jpeg/jpegdb.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { JDBRegister(); }, data, size, {"image.jpg", "image.jgw"});
}
