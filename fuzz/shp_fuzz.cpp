// Shapefiles: the ".shp", ".shx" and ".dbf" files of one layer (kFileBreak
// between them), opened and read through the data access layer.
#include "base/gdbfrmts/dbf/dbf.h"
#include "base/gdbfrmts/shp/shp.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::ReadFiles(
      [] {
        SHPRegister();
        DBFRegister();
      },
      data, size, {"layer.shp", "layer.shx", "layer.dbf"});
}
