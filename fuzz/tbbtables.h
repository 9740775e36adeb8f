// The study-area tables the internal-table target reads against, shared with the seed writer: one table for each
// kind of position, and one whose column records no tool writes (widths out of range, codes past every string).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdbfrmts/vembl/vemblstore.h"

namespace fuzz {

struct TBBColumn {
  const char* name;
  int16_t recordCode;  // the column record's code (strings: 20 plus the width)
  float width;         // the column record's print width w.d
  uint16_t dataCode;   // the code the seeds give the column in the data file
};

struct TBBTable {
  const char* name;
  std::vector<TBBColumn> columns;
};

inline const std::vector<TBBTable>& TBBTables() {
  static const std::vector<TBBTable> tables = {
      {"morton", {{"morton", 5, 8, 5}, {"value", 0, 10.3f, 0}, {"name", 30, 10, 30}}},
      {"xy", {{"x", 1, 12.4f, 1}, {"y", 1, 12.4f, 1}, {"count", 3, 6, 3}, {"class", 8, 3, 8}, {"label", 25, -5, 25}}},
      {"lonlat", {{"lon", 1, 10.5f, 1}, {"lat", 1, 10.5f, 1}, {"height", 2, 5, 2}, {"keep", 10, 8, 10}}},
      {"odd", {{"a", 200, NAN, 200}, {"b", 21, 1e30f, 21}, {"c", 3, -1e30f, 7}, {"morton", 5, 0, 5}}},
  };
  return tables;
}

// Writes the tables' records into a new study-area store of the folder.
inline void MakeTBBStore(const std::string& folder) {
  VDBCreate(folder.c_str());
  if (VDBOpen(folder.c_str(), "vembl", "o") != VDB_OK) return;
  for (const TBBTable& t : TBBTables()) {
    std::string table(80, '\0');
    std::memcpy(&table[0], t.name, std::strlen(t.name));
    std::memcpy(&table[9], t.name, std::strlen(t.name));
    table[78] = 4;
    if (VDBFillNew(9, table.data(), table.size()) != VDB_OK || VDBSetOwner(20006) != VDB_OK) break;
    int16_t number = 0;
    for (const TBBColumn& c : t.columns) {
      std::string r(88, '\0');
      std::memcpy(&r[0], c.name, std::strlen(c.name));
      std::memcpy(&r[9], c.name, std::strlen(c.name));
      ++number;
      std::memcpy(&r[50], &number, 2);
      std::memcpy(&r[52], &c.recordCode, 2);
      std::memcpy(&r[54], &c.width, 4);
      if (VDBFillNew(10, r.data(), r.size()) == VDB_OK) VDBConnect(20006);
    }
  }
  VDBClose();
}

}  // namespace fuzz
