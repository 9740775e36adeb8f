// HIBR vector-quantised images and HIDISK images: the input is written as
// a file of each kind and read through the data access layer.
#include "base/gdbfrmts/hibr/hibr.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ReadFiles(
      [] {
        HIBRRegister();
        HIRegister();
      },
      data, size, {"scene_vq.hibr"});
  return fuzz::ReadFiles([] {}, data, size, {"scene.hid"});
}
