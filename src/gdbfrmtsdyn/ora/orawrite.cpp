// The Oracle plug-in's row writing: a shape the layer has just created is
// inserted, any other updates the row of its id's rowid; each write is
// committed at once.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "gdbfrmtsdyn/ora/orarecords.h"

namespace {

constexpr int kRowidSize = 19;

std::vector<std::string> SplitList(const char* list) {
  std::vector<std::string> items;
  std::string item;
  for (const char* p = list ? list : "";; ++p) {
    if (*p == ',' || !*p) {
      const size_t a = item.find_first_not_of(' '), b = item.find_last_not_of(' ');
      if (a != std::string::npos) items.push_back(item.substr(a, b - a + 1));
      item.clear();
      if (!*p) break;
    } else {
      item += *p;
    }
  }
  return items;
}

// The rowid of shape id as a quoted text.
std::string QuotedRowid(const ORAFile_t* f, int id) {
  if (id < 1 || id > f->rowsCounted || !f->rowids) IMPError(101, IMP_ERROR, "Shape %d has no row in the table", id);
  std::string text = "'";
  for (const char* p = f->rowids + static_cast<size_t>(id - 1) * kRowidSize; *p; ++p)
    text += *p == '\'' ? std::string("''") : std::string(1, *p);
  return text + "'";
}

// The statement's geometry value of the shape, when the data set has one.
void BuildGeometry(ORASession_t* s, ORAFile_t* f, const GDBShape* shape, GDBLayer_t* layer) {
  if (f->geometry && !_ORASetSdoGeometry(s, const_cast<GDBShape*>(shape), layer))
    IMPError(101, IMP_ERROR, "The shape's geometry could not be written: %s", IMPErrString());
}

}  // namespace

std::string _ORAPairList(const char* names, const char* binds, char op) {
  const std::vector<std::string> n = SplitList(names), b = SplitList(binds);
  std::string text;
  for (size_t i = 0; i < n.size() && i < b.size(); ++i) text += (i ? ", " : "") + n[i] + " " + op + " " + b[i];
  return text;
}

void _ORAFreeOracleObjects(ORASession_t* s, void** object, void** indicator) {
  // The indicators belong to their value and go with it.
  if (object && *object && OCIObjectFree(s->env, s->err, *object, 1) == OCI_ERROR)
    _ORAReportError(s, "Failure in _ORAFreeOracleObjects");
  if (object) *object = nullptr;
  if (indicator) *indicator = nullptr;
}

int UpdateRow(ORASession_t* s, ORATable_t* t, GDBLayer_t* layer, int id, const GDBShape* shape) {
  ORAFile_t* f = gORAFiles;
  return IMPTrapCallValue(0, [&] {
    char* names = _ORAColumnList(t, 1, 1);
    char* binds = _ORAColumnList(t, 1, 0);
    const std::string pairs = _ORAPairList(names, binds, '=');
    std::free(names);
    std::free(binds);
    if (f->geometry) f->metadataUpdate = 1;
    BuildGeometry(s, f, shape, layer);
    // The rowid differs from row to row in length: the text is made anew.
    const std::string sql = "UPDATE " + _ORAQuoteName(t->tableName) + " SET " + pairs +
                            " WHERE rowid = " + QuotedRowid(f, id) + " RETURNING rowid";
    if (!f->rowid) f->rowid = static_cast<char*>(std::calloc(kRowidSize, 1));
    std::free(f->updateText);
    f->updateText = strdup(sql.c_str());
    if (_ORAExecSQL(s, ORA_KIND_UPDATE, sql.c_str(), 0, nullptr, 0, 0, 1, t, layer, nullptr, 0) == OCI_ERROR)
      _ORAReportError(s, "Failure in UpdateRow");
    // The row's new address replaces the old in the list.
    std::memcpy(f->rowids + static_cast<size_t>(id - 1) * kRowidSize, f->rowid, kRowidSize);
    _ORACommit(s);
    f->readMode = 3;
    _ORAFreeOracleObjects(s, &f->geometryObject, &f->geometryIndicator);
    return 1;
  });
}

int InsertRow(ORASession_t* s, ORATable_t* t, GDBLayer_t* layer, const GDBShape* shape) {
  ORAFile_t* f = gORAFiles;
  if (!f->newTable && !_ORARowIsComplete(t)) {
    --f->pendingShapes;
    IMPTrapCallHere(
        [] { IMPError(101, IMP_ERROR, "%s", "A column that may not be NULL has no value: the row is not inserted"); });
    return 0;
  }
  return IMPTrapCallValue(0, [&] {
    if (!f->insertText) {
      char* names = _ORAColumnList(t, 1, 1);
      char* binds = _ORAColumnList(t, 1, 0);
      const std::string sql =
          "INSERT INTO " + _ORAQuoteName(t->tableName) + " (" + names + ") VALUES (" + binds + ") RETURNING rowid";
      std::free(names);
      std::free(binds);
      f->insertText = strdup(sql.c_str());
      if (f->geometry) f->metadataUpdate = 1;
    }
    BuildGeometry(s, f, shape, layer);
    if (!f->rowid) f->rowid = static_cast<char*>(std::calloc(kRowidSize, 1));
    if (_ORAExecSQL(s, ORA_KIND_INSERT, f->insertText, 0, nullptr, 0, 0, 1, t, layer, nullptr, 0) == OCI_ERROR)
      _ORAReportError(s, "Failure in InsertRow");
    _ORACommit(s);
    f->readMode = 3;
    _ORAFreeOracleObjects(s, &f->geometryObject, &f->geometryIndicator);
    return 1;
  });
}

int _ORAWriteRow(ORASession_t* s, ORATable_t* t, GDBLayer_t* layer, int id, const GDBShape* shape) {
  ORAFile_t* f = gORAFiles;
  if (f->pendingShapes <= 0) return UpdateRow(s, t, layer, id, shape);
  if (!InsertRow(s, t, layer, shape)) return 0;
  // The new row's rowid joins the list as the last id's: re-reading the
  // list would follow the server's row order, which updates change.
  if (!IMPTrapCallBody([&] { _ORARecordRowid(f); })) return 0;
  if (!f->newTable) --f->pendingShapes;
  return 1;
}

int ORACreateShape(GDBLayer_t* layer, int) {
  ORAFile_t* f = _ORAFileOfLayer(layer);
  if (!f) return -1;
  ++f->pendingShapes;
  const int id = (layer->bShapeCountValid ? layer->nShapes : f->totalRows) + 1;
  _GDBSetNumShapes(layer, id);
  ++f->totalRows;
  return id;
}

int ORASetShape(GDBLayer_t* layer, int id, const GDBShape* shape) {
  ORAFile_t* f = _ORAFileOfLayer(layer);
  if (!f || !shape) return 0;
  if (shape->nVertices == 0 && f->geometry && f->spatialAvailable) return f->spatialAvailable;
  if (!f->table) IMPTrapCallBody([&] { ORACreateSchema(f); });
  ORATable_t* t = f->table;
  if (!t) {
    Debug("Failure to create table\n");
    return 0;
  }
  // The column buffers take the shape's values for the write and are
  // handed back to the read target afterwards.
  std::vector<void*> kept;
  for (int i = 0; i < t->columnCount; ++i) {
    ORAColumn_t* c = t->columns[i];
    kept.push_back(c->value);
    if (i >= layer->nFields || !shape->pasRecord) continue;
    GDBField* field = &shape->pasRecord[i];
    if (c->type == 1 || c->type == 12 || c->type == 96 || c->type == 106) {
      if (field->s && static_cast<int>(std::strlen(field->s)) > c->width) field->s[c->width] = '\0';
      c->value = field->s;
    } else if (c->type == 2) {
      c->value = field;
    } else if (c->type == 8 || c->type == 11 || c->type == 23 || c->type == 24) {
      Debug("Long type present in ORACLE table\n");
    }
  }
  const int written = _ORAWriteRow(f->session, t, layer, id, shape);
  for (int i = 0; i < t->columnCount; ++i) t->columns[i]->value = kept[static_cast<size_t>(i)];
  if (!written) return 0;
  // A row without geometry has no extents to add; it is written all the same.
  return shape->nVertices > 0 ? _ORAUpdateExtents(shape) : 1;
}

int ORADeleteAllRows(ORATable_t* t) {
  ORAFile_t* f = gORAFiles;
  const std::string sql = "DELETE FROM " + _ORAQuoteName(t->tableName);
  if (_ORAExecSQL(f->session, ORA_KIND_RUN, sql.c_str(), 0, nullptr, 0, 0, 1, nullptr, nullptr, nullptr, 0) ==
      OCI_ERROR)
    _ORAReportError(f->session, "Failure in ORADeleteAllRows");
  return 1;
}

int ORAClearLayer(GDBLayer_t* layer) {
  ORAFile_t* f = _ORAFileOfLayer(layer);
  if (!f) return 0;
  if (!f->table) {
    Debug("Table has no schema in database\n");
    return 0;
  }
  if (!IMPTrapCallBody([&] { ORADeleteAllRows(f->table); })) return 0;
  f->rowsCounted = 0;
  f->totalRows = 0;
  std::free(f->rowids);
  f->rowids = nullptr;
  f->rowidCapacity = 0;
  _GDBSetNumShapes(layer, 0);
  return 1;
}
