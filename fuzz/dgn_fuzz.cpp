// MicroStation design files (the element scan, level names, linkages, element geometry, raster headers and the
// style table of each layer): probed, opened and read through the data access layer.
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdbfrmts/dgn/dgn.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/omxinit.h"
#include "fuzzdataset.h"

namespace {

// Every layer's style table, built from its elements' symbology.
void ReadStyles(const std::string& path) {
  FILE* fp = nullptr;
  IMPTrap([&] { fp = GDBOpen(path.c_str(), "r"); });
  if (!fp) return;
  const GDBInfo_s* info = GDBGetFormatInfo(DGN_FORMAT);
  int segment = 0;
  for (int k = 0; k < 16 && IMPTrap([&] { segment = GDBSegNext(fp, GDB_SEG_VECTOR, segment); }) && segment > 0; ++k)
    IMPTrap([&] {
      if (GDBLayer_t* layer = GDBGetLayer(fp, segment)) info->GetRst(layer);
    });
  IMPTrap([&] { GDBClose(fp); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::ReadFiles(
      [] {
        DGNRegister();
        ARTInitSystem();
        OMXInitLayer();
      },
      data, size, {"drawing.dgn"});
  ReadStyles(fuzz::Scratch() + "/drawing.dgn");
  return 0;
}
