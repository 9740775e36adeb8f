// VPF libraries: the input cut into the tables of one library with one
// tile, opened through the data access layer with a whole-world window,
// and every table also read row by row through the table layer.
#include <sys/stat.h>

#include "base/gdbfrmts/vpf/vpf.h"
#include "base/gdbfrmts/vpf/vpftable.h"
#include "fuzzdataset.h"

// Writes the ten pieces of the input under the names in kNames, then reads those files twice:
// table by table through the table layer in both storage modes, and last as one library through
// the data access layer. The folders are made once, before the first piece is written, as the
// names reach down into them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kNames[] = {"db/dht",
                                       "db/lat",
                                       "db/LIB/cat",
                                       "db/LIB/tileref/fbr",
                                       "db/LIB/tileref/tileref.aft",
                                       "db/LIB/HY/A/B/end",
                                       "db/LIB/HY/A/B/edg",
                                       "db/LIB/HY/A/B/edx",
                                       "db/LIB/HY/HYpoint.pft",
                                       "db/LIB/HY/HYline.lft"};
  fuzz::RegisterOnce([] {
    VPFRegister();
    // mkdir makes one level at a time, so a parent stands before its children in this list.
    for (const char* dir : {"/db", "/db/LIB", "/db/LIB/tileref", "/db/LIB/HY", "/db/LIB/HY/A", "/db/LIB/HY/A/B"})
      mkdir((fuzz::Scratch() + dir).c_str(), 0755);
  });
  fuzz::PutPieces(
      data, size,
      {kNames[0], kNames[1], kNames[2], kNames[3], kNames[4], kNames[5], kNames[6], kNames[7], kNames[8], kNames[9]});
  for (const char* name : kNames) {
    for (int storage : {0, 1}) {
      VPFTable_t table = vpf_open_table((fuzz::Scratch() + "/" + name).c_str(), storage, "rb", nullptr);
      // Rows count from 1. The cap of 64 keeps a header that claims millions of rows from
      // stretching the run.
      for (int row = 1; table.status == 1 && row <= table.rowCount && row <= 64; ++row) {
        VPFRow_t r = vpf_fetch_row(row, table);
        for (int column = 0; r && column < table.fieldCount; ++column) {
          char value[64];
          int32_t count = 0;
          free(vpf_row_value(column, r, table, value, &count));
        }
        vpf_free_row(r, table);
      }
      vpf_release_table(&table);
    }
  }
  // Quotes part the path from the four window bounds behind it.
  fuzz::OpenAndRead("\"" + fuzz::Scratch() + "/db\" -180 -90 180 90");
  return 0;
}
