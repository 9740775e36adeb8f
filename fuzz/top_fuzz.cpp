// VEMBL topology and vertex file pairs (.top and .vtx): probed, opened through the plug-in's entry and read
// through the data access layer.
#include "base/gdb/core/deferredstubs.h"
#include "base/gdb/core/gdbinfo.h"
#include "fuzzdataset.h"

extern "C" GDBInfo_s* TopVtxFullRegister(GDBInfo_s* record);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles(
      [] {
        VTXRegister();
        TopVtxFullRegister(GDBGetFormatInfo(63));
      },
      data, size, {"map.top", "map.vtx"});
}
