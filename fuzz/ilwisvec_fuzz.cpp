// Ilwis point, segment and polygon maps, tables and georeferences (definition files, table stores, class domains and
// 2.x stores): probed, opened and read through the data access layer.
#include "base/gdbfrmts/ilwis/ilwismaps.h"
#include "base/gdbfrmts/ilwis/ilwisvec.h"
#include "fuzzdataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RegisterOnce([] {
    TBTRegister();
    MPPRegister();
    GRFRegister();
    MPSRegister();
    MPARegister();
  });
  // The first piece is the definition; the others are the files that the
  // seeds' definitions name, under those names. The definition is read as
  // each kind of object in turn.
  fuzz::PutPieces(data, size,
                  {"map.def", "map.pt#", "map.seg", "map.crd", "map.top", "map.pol", "map.pl#", "attr.tbt", "attr.tb#",
                   "map.dom", "map.dm#", "map.sc#"});
  const std::string definition = fuzz::Slurp(fuzz::Scratch() + "/map.def");
  for (const char* name : {"map.mpp", "map.mps", "map.mpa", "map.grf", "map.tbt"}) {
    fuzz::Put(name, definition);
    fuzz::OpenAndRead(fuzz::Scratch() + "/" + name);
  }
  return 0;
}
