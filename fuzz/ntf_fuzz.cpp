// NTF volumes of every product, grids and generic vectors: probed, opened
// and read through the data access layer, under a name that every product
// driver's probe accepts.
#include "base/gdbfrmts/ntf/ntf.h"
#include "base/gdbfrmts/ntf/ntfproduct.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles(
      [] {
        NTFLLRegister();
        NTFCTRegister();
        NTFSTRegister();
        NTFOSRegister();
        NTFBDRegister();
        NTFBLRegister();
        NTFAPRegister();
        NTFMDRegister();
        NTFRegister();
      },
      data, size, {"volume.ntf"});
}
