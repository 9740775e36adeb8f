// GRASS databases: the pieces of the input become a raster map's cell
// header, cell file and colour table and a vector map in both forms with
// its labels, each opened and read through the data access layer.
#include <sys/stat.h>

#include <string>

#include "base/gdbfrmts/grass/grass.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RegisterOnce([] {
    GRSRegister();
    const std::string mapset = fuzz::Scratch() + "/loc/PERMANENT/";
    mkdir((fuzz::Scratch() + "/loc").c_str(), 0700);
    mkdir(mapset.c_str(), 0700);
    for (const char* element : {"cell", "cellhd", "colr", "dig", "dig_ascii", "dig_att"})
      mkdir((mapset + element).c_str(), 0700);
  });
  fuzz::PutPieces(data, size,
                  {"loc/PERMANENT/cellhd/m", "loc/PERMANENT/cell/m", "loc/PERMANENT/colr/m",
                   "loc/PERMANENT/dig_ascii/v", "loc/PERMANENT/dig/v", "loc/PERMANENT/dig_att/v"});
  for (const char* path : {"loc/PERMANENT/cell/m", "loc/PERMANENT/dig_ascii/v", "loc/PERMANENT/dig/v"})
    fuzz::OpenAndRead(fuzz::Scratch() + "/" + path);
  return 0;
}
