// ERDAS LAN and GIS images: probed, opened and read through the data access layer.
#include "base/gdbfrmts/erdas/erdas.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles([] { ERDRegister(); }, data, size, {"image.lan"});
}
