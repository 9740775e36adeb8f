// VEMBL internal tables (fixed-size records described by a study-area store): probed, opened and read through the
// data access layer. The input's first byte chooses the table of the store, the rest is its data file.
#include "base/gdbfrmts/vembl/tbb.h"
#include "fuzzdataset.h"
#include "tbbtables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RegisterOnce([] {
    TBBRegister();
    fuzz::MakeTBBStore(fuzz::Scratch());
  });
  if (size == 0) return 0;
  const auto& tables = fuzz::TBBTables();
  const std::string name = std::string(tables[data[0] % tables.size()].name) + ".tbb";
  fuzz::Put(name.c_str(), data + 1, size - 1);
  fuzz::OpenAndRead(fuzz::Scratch() + "/" + name);
  return 0;
}
