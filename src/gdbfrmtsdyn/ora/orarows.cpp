// The Oracle plug-in's row reading: shape k is the k-th row of the first
// pass through the table, whose rowids are kept so that later reads fetch
// single rows again by rowid.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/promote.h"
#include "gdbfrmtsdyn/ora/orarecords.h"

namespace {

constexpr int kRowidSize = 19;

bool Same(const char* a, const char* b) { return strcasecmp(a ? a : "", b ? b : "") == 0; }

// Whether a statement handles the column: the columns the row buffers
// take (a geometry column only when it is the data set's).
bool Handled(const ORAColumn_t* c, const ORAFile_t* f, int skipGeoRaster) {
  if (c->type == 108) {
    if (Same(c->typeName, "SDO_GEORASTER")) return !skipGeoRaster;
    if (Same(c->typeName, "SDO_GEOMETRY")) return f && Same(c->name, f->geometryColumn);
    return false;
  }
  return _ORAExternalType(c) != -1;
}

void DropSelect(ORAFile_t* f) {
  std::free(f->selectText);
  f->selectText = nullptr;
}

void DropRowids(ORAFile_t* f) {
  std::free(f->rowid);
  std::free(f->rowids);
  f->rowid = f->rowids = nullptr;
  f->rowidCapacity = 0;
  DropSelect(f);
}

}  // namespace

ORAFile_t* _ORAFileOfLayer(const GDBLayer_t* layer) {
  for (ORAFile_t* f = gORAFiles; f; f = f->next)
    for (int i = 0; i < f->layerCount; ++i)
      if (f->layers[i] == layer) {
        Promote(f->handle, &gORAFiles);
        return gORAFiles;
      }
  return nullptr;
}

void _ORARecordRowid(ORAFile_t* f) {
  if (f->rowsCounted >= f->rowidCapacity) {
    const int capacity = f->rowidCapacity < 2048 ? 2048 : f->rowidCapacity * 2;
    auto* grown = static_cast<char*>(std::realloc(f->rowids, static_cast<size_t>(capacity) * kRowidSize));
    if (!grown) IMPError(101, IMP_ERROR, "%s", "Out of memory for the rowid list");
    f->rowids = grown;
    f->rowidCapacity = capacity;
  }
  char* entry = f->rowids + static_cast<size_t>(f->rowsCounted) * kRowidSize;
  std::memset(entry, 0, kRowidSize);
  std::strncpy(entry, f->rowid ? f->rowid : "", kRowidSize - 1);
  ++f->rowsCounted;
}

char* _ORAColumnList(ORATable_t* t, int skipGeoRaster, int names) {
  const ORAFile_t* f = gORAFiles;
  std::string list;
  int entry = 0;
  for (int i = 0; i < t->columnCount; ++i) {
    const ORAColumn_t* c = t->columns[i];
    if (!Handled(c, f, skipGeoRaster)) continue;
    if (entry++) list += ", ";
    if (!names)
      list += ":" + std::to_string(entry);
    else if (f && f->georasterColumn && Same(c->name, f->georasterColumn))
      list += std::string("sdo_geor.generateSpatialExtent(") + _ORAQuoteName(f->georasterColumn) + ")";
    else
      list += _ORAQuoteName(c->name);
  }
  return strdup(list.c_str());
}

int ORARead(ORASession_t* s, ORATable_t* t, GDBLayer_t* layer, int id, const char* where) {
  ORAFile_t* f = gORAFiles;
  if (!f || !s || !t) return -1;
  const int result = IMPTrapCallValue(-2, [&] {
    const bool byRowid = where && strncasecmp(where, "rowid", 5) == 0;
    bool withRowid = false;
    if (f->selectText) {
      const sword st = _ORAFetch(s, 1);
      if (st == OCI_ERROR) _ORAReportError(s, "Failure in ORARead");
      if (st == OCI_NO_DATA) {
        if (!layer->bShapeCountValid) _GDBSetNumShapes(layer, f->rowsCounted);
        DropSelect(f);
        f->readMode = 3;
        return -1;
      }
      withRowid = f->selectHasRowid != 0;
    } else {
      char* list = _ORAColumnList(t, 0, 1);
      std::string sql;
      const bool first = !f->cursorOpen && !byRowid;
      if (first) {
        std::free(f->rowid);
        f->rowid = static_cast<char*>(std::calloc(kRowidSize, 1));
        std::free(f->rowids);
        f->rowids = static_cast<char*>(std::calloc(2048, kRowidSize));
        f->rowidCapacity = 2048;
        f->rowsCounted = 0;
        sql = std::string("SELECT rowid, ") + list + " FROM " + _ORAQuoteName(t->tableName) + " ";
      } else {
        sql = std::string("SELECT ") + list + " FROM " + _ORAQuoteName(t->tableName) + " ";
      }
      std::free(list);
      if (where && *where) sql += std::string(" WHERE ") + where;
      const sword st = _ORAExecSQL(s, first ? ORA_KIND_SELECT_ROWID : ORA_KIND_SELECT, sql.c_str(), 0, nullptr, 0, 0, 1,
                                   t, layer, nullptr, 0);
      if (st == OCI_ERROR) _ORAReportError(s, "Failure in ORARead");
      if (st == OCI_NO_DATA) {
        if (first) DropRowids(f);
        DropSelect(f);
        return -1;
      }
      if (!byRowid) f->cursorOpen = 1;
      // A read by rowid is one row: no cursor is kept for it.
      if (!byRowid) f->selectText = strdup(sql.c_str());
      withRowid = first;
      f->selectHasRowid = first ? 1 : 0;
    }
    // Only a pass that selected the rowids records them: a later pass has
    // the list of the first already.
    if (!byRowid && withRowid) {
      _ORARecordRowid(f);
      // The row of the last id counted at Open ends the pass: the ids
      // stop there, so no fetch would find the end of the rows.
      if (f->rowsCounted >= f->totalRows && f->selectText) {
        if (!layer->bShapeCountValid) _GDBSetNumShapes(layer, f->rowsCounted);
        DropSelect(f);
        f->readMode = 3;
      }
    }
    if ((f->geometry || f->georaster) &&
        !_ORAGetSdoGeometry(s, f->geometryObject, f->geometryIndicator, layer, f->shape))
      IMPError(101, IMP_ERROR, "The geometry of shape %d could not be read: %s", id, IMPErrString());
    _ORAClearNulls(t);
    return id;
  });
  if (result == -2) {
    DropRowids(f);
    return -1;
  }
  return result;
}

int ORAFindPrimaryKeys(ORATable_t* t) {
  ORAFile_t* f = gORAFiles;
  ORASession_t* s = f ? f->session : nullptr;
  if (!s) return 0;
  std::free(f->rowids);
  f->rowids = nullptr;
  f->rowidCapacity = 0;
  if (f->rowsCounted <= 0) return 0;
  const size_t bytes = static_cast<size_t>(f->rowsCounted) * kRowidSize;
  char* list = static_cast<char*>(std::calloc(bytes, 1));
  std::string sql = "SELECT rowid FROM " + _ORAQuoteName(t->tableName);
  if (f->where && *f->where) sql += std::string(" WHERE ") + f->where;
  const int ok = IMPTrapCallBody([&] {
    // The rows come one per fetch through one buffer into the entries.
    char rowid[kRowidSize] = "";
    sword st = _ORAExecSQL(s, ORA_KIND_ONE_OUTPUT_NO_INDICATOR, sql.c_str(), 1, rowid, kRowidSize, SQLT_STR, 1, nullptr,
                           nullptr, nullptr, 0);
    for (int i = 0; i < f->rowsCounted && st == OCI_SUCCESS; ++i) {
      std::memcpy(list + static_cast<size_t>(i) * kRowidSize, rowid, kRowidSize);
      if (i + 1 < f->rowsCounted) st = _ORAFetch(s, 1);
    }
    if (st == OCI_ERROR) _ORAReportError(s, "Failure in ORAFindPrimaryKeys");
    if (st == OCI_NO_DATA) IMPError(101, IMP_ERROR, "%s", "There is no rowid data in ORAFindPrimaryKeys");
  });
  if (!ok) {
    std::free(list);
    return 0;
  }
  f->rowids = list;
  f->rowidCapacity = f->rowsCounted;
  return 1;
}

int ORAGetNextShapeId(GDBLayer_t* layer, int previous) {
  ORAFile_t* f = _ORAFileOfLayer(layer);
  if (!f) return -1;
  if (previous == -1) {
    DropSelect(f);
    f->readMode = 1;
    f->passRow = 0;
    previous = 0;
  }
  return previous >= f->totalRows ? -1 : previous + 1;
}

GDBShape* ORAGetShape(GDBLayer_t* layer, int id) {
  ORAFile_t* f = _ORAFileOfLayer(layer);
  if (!f) return nullptr;
  // A pass reads the next row only: any other id of it is read by rowid.
  if (f->readMode == 1 && id != f->passRow + 1) f->readMode = 3;
  if (f->readMode == 1) {
    if (ORARead(f->session, f->table, layer, id, f->where) == id) ++f->passRow;
  } else if (f->readMode == 3) {
    DropSelect(f);
    // Ids past those of an unfinished first pass: the rowids of all rows
    // are read, in the order the pass has.
    if (id > f->rowsCounted && id <= f->totalRows) {
      f->rowsCounted = f->totalRows;
      if (!ORAFindPrimaryKeys(f->table)) f->rowsCounted = 0;
    }
    if (id < 1 || id > f->rowsCounted || !f->rowids) return f->shape;
    if (f->shape) GDBShapeFree(layer, f->shape);
    f->shape = nullptr;
    _ORABindShapeRecord(layer);
    // The rowid came from the server; it is quoted as a text all the same.
    std::string rowid = f->rowids + static_cast<size_t>(id - 1) * kRowidSize, condition = "rowid = '";
    for (char c : rowid) condition += c == '\'' ? std::string("''") : std::string(1, c);
    condition += "'";
    ORARead(f->session, f->table, layer, id, condition.c_str());
  }
  return f->shape;
}
