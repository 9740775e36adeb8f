// The Oracle plug-in's new tables: the data set made by Create, its table
// created from the layer's fields at the first write or Sync, and the
// geometry metadata row and spatial index written at Close.
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "gdbfrmtsdyn/ora/orarecords.h"

namespace {

constexpr int kFormat = 70;
// ORACreate sets this flag on the handle it makes, and ORASync commits only while the flag is set.
constexpr int kWritable = 2;

// A table name of letters, digits, "_", "$" and "#", with one "." between
// owner and table.
bool PlainName(const char* name) {
  // A null or empty name fails here, as does one that starts with a digit. The cast is needed
  // because a char above 127 may be negative, which isalpha does not accept.
  if (!name || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  int dots = 0;
  for (const char* p = name; *p; ++p) {
    // One dot passes if a letter follows it. Any other dot falls through to the test below, which
    // rejects it: GIS.ROADS passes, while A.1 and A.B.C do not.
    if (*p == '.' && dots++ == 0 && std::isalpha(static_cast<unsigned char>(p[1]))) continue;
    if (!std::isalnum(static_cast<unsigned char>(*p)) && *p != '_' && *p != '$' && *p != '#') return false;
  }
  return true;
}

}  // namespace

// Makes the data set but not its table, which waits for ORACreateSchema. Returns the new handle,
// or null on any failure; the four int arguments are not used.
FILE* ORACreate(const char* name, int, int, int, int, const char* options) {
  ORANameInfo_t* info = nullptr;
  if (!name || !_ORAParseName(name, &info)) return nullptr;
  ORAFile_t* f = nullptr;
  ORASession_t* s = nullptr;
  const int ok = IMPTrapCallBody([&] {
    // Names are checked before anything is sent.
    if (!PlainName(info->table))
      IMPError(101, IMP_ERROR, "\"%s\" is not a valid table name", info->table ? info->table : "");
    s = _ORAGetSession(info);
    if (!s) IMPError(101, IMP_ERROR, "%s", "The data set's session could not be opened");
    s->probe = 0;
    // Any result but 0 ends the create here, before there is a file record or handle to undo.
    if (ORACheckTable(s, info->table) != 0) IMPError(101, IMP_ERROR, "%s", "table already exists");
    f = _ORANewFile();
    f->session = s;
    f->handle = static_cast<FILE*>(fpAlloc(info->table, kFormat, nullptr));
    fpSETflag(f->handle, kWritable);
    // The record is linked before the raster and layer are set up, so a failure in those steps has
    // to take it out of the list again, as the code after the body does.
    f->next = gORAFiles;
    gORAFiles = f;
    f->newTable = 1;
    // Only the option TABLE, in any letter case, turns geometry off; null or other options leave
    // it on.
    f->geometry = options && strcasecmp(options, "TABLE") == 0 ? 0 : 1;
    if (RawDefine(f->handle, 512, 512, 0, 1, RAW_INTERLEAVE_BAND, 0) != 0)
      IMPError(101, IMP_ERROR, "%s", "The data set's raster definition could not be made");
    GDBLayer_t* layer = GDBIncreaseLayerArray(f->handle, &f->layers, &f->layerCount);
    _GDBSetNumShapes(layer, 0);
    f->spatialAvailable = _ORACheckOraPackage(s, "SDO_GEOMETRY") == 1 ? 1 : 0;
  });
  // Freed on both paths, but only after the body, because the messages and the new handle are made
  // from info->table.
  _ORAFreeName(info);
  if (ok) return f->handle;
  if (f) {
    // If the failure came before f was linked, the loop finds nothing and changes nothing.
    for (ORAFile_t** link = &gORAFiles; *link; link = &(*link)->next)
      if (*link == f) {
        *link = f->next;
        break;
      }
    // The handle is copied out first because f can no longer be read after _ORAFreeFile.
    FILE* handle = f->handle;
    _ORAFreeFile(f);
    if (handle) fpDealloc(handle);
  }
  _ORARegisterLogoff(s);
  return nullptr;
}

// Returns 1 if a field may be added. ORACreateSchema turns the fields into columns in one pass, so
// a field added once the table exists would have no column. Type 5 is refused here and skipped
// there.
int ORAAddField(GDBLayer_t* layer, const char*, int type, const GDBField*) {
  ORAFile_t* f = _ORAFileOfLayer(layer);
  if (!f || type == 5 || f->table) return 0;
  return f->rowsCounted == 0 ? 1 : 0;
}

// Raises errors, so it must run inside a trap, as it does in ORASync. Success shows only in
// f->table being set.
void ORACreateSchema(ORAFile_t* f) {
  GDBLayer_t* layer = f->layerCount > 0 ? f->layers[0] : nullptr;
  if (!layer) return;
  const char* reference = fp2filename(f->handle);
  if (layer->nFields == 0 && !f->geometry)
    IMPError(11, IMP_ERROR, "Attempt to create Oracle table with no column:%s\n", reference);
  std::string sql = "CREATE TABLE " + _ORAQuoteName(reference) + " (";
  int changed = 0;
  for (int i = 0; i < layer->nFields; ++i) {
    const int type = GDBGetFieldType(layer, i);
    if (type == 5) continue;
    const char* given = layer->pasFieldDefn[i].pszName;
    // An unnamed field is named by its index in the layer, so the third becomes FIELD#2.
    std::string field = given && *given ? given : "FIELD#" + std::to_string(i);
    if (!given || !*given) changed = 1;
    char* copy = strdup(field.c_str());
    // The result may be copy itself or a separate string, so it is saved in field before anything
    // is freed, and valid is freed only when it differs from copy.
    char* valid = _ORAValidateName(copy, 30, &changed);
    field = valid;
    if (valid != copy) std::free(valid);
    std::free(copy);
    // Quoted, the column takes the name as the server folds it.
    field = _ORAQuoteName(field.c_str());
    int decimals = 0;
    const int width = GDBGetFieldWidth(layer, i, &decimals, nullptr);
    // A type 2 field with 3 decimals becomes NUMBER(20,3) and a type 3 field of width 80 becomes
    // VARCHAR2(80). A type outside 1 to 4 gets no column.
    if (type == 1 || type == 2)
      sql += field + " NUMBER(20," + std::to_string(decimals) + "), ";
    else if (type == 3)
      sql += field + " VARCHAR2(" + std::to_string(width) + "), ";
    else if (type == 4)
      sql += field + " NUMBER(12), ";
  }
  if (f->spatialAvailable && f->geometry) {
    sql += "\"shape1\" MDSYS.SDO_GEOMETRY, ";
    std::free(f->geometryColumn);
    f->geometryColumn = strdup("SHAPE1");
  }
  sql.erase(sql.size() - 2);
  sql += ")";
  if (_ORAExecSQL(f->session, ORA_KIND_RUN, sql.c_str(), 0, nullptr, 0, 0, 1, nullptr, nullptr, nullptr, 0) ==
      OCI_ERROR)
    _ORAReportError(f->session, "Failure in ORACreateSchema");
  if (changed) IMPTrapCallHere([] { IMPError(11, IMP_WARNING, "%s", "Column name(s) has(ve) been changed"); });
  // The description is read back from the server. Once f->table is set, ORASync no longer creates
  // the table and ORAAddField refuses new fields.
  f->table = _ORAGetTable(f->session, reference, reference, nullptr, nullptr, nullptr);
  if (!f->table) IMPError(101, IMP_ERROR, "The table %s could not be described", reference);
  ++f->session->openedTables;
  // The new table's rows are written from the layer's records.
  _ORABindShapeRecord(layer);
}

int _ORAWriteGeomMetadata(ORAFile_t* f) {
  ORASession_t* s = f->session;
  char *table = nullptr, *owner = nullptr;
  _ORASplitTableName(f->table->tableName, &table, &owner);
  // The order matches :1 to :3 in the condition. The entries point into table and owner, so those
  // are freed only after the lookup. A table name without an owner is looked up under the
  // session's user.
  const char* values[] = {table ? table : "", f->geometryColumn ? f->geometryColumn : "", owner ? owner : s->user};
  const int found = _ORAVerifyIfRecordIfIsInTable(s, "table_name", "ALL_SDO_GEOM_METADATA",
                                                  "table_name = upper(:1) AND column_name = upper(:2) AND owner = "
                                                  "upper(:3)",
                                                  values, 3);
  std::free(table);
  std::free(owner);
  // A negative result means the lookup itself failed, so neither an update nor an insert can be
  // chosen.
  if (found < 0) return 0;
  const int written = found ? _ORAUpdateRecordInTable(s, f->table, "USER_SDO_GEOM_METADATA")
                            : _ORAInsertRecordInTable(s, f->table, "USER_SDO_GEOM_METADATA");
  if (!written) return 0;
  _ORACommit(s);
  return 1;
}

int ORACreateSpatialIndex(ORAFile_t* f) {
  return IMPTrapCallValue(0, [&] {
    const std::string rows = std::to_string(f->rowsCounted);
    // For 250 counted rows of points this gives "sdo_level=6 layer_gtype=point sdo_commit_interval
    // = 250". The point flag is the one _ORASetSdoGeometry sets as it writes values.
    const std::string parameters = f->pointGeometry ? "sdo_level=6 layer_gtype=point sdo_commit_interval = " + rows
                                                    : "sdo_level=6 sdo_commit_interval = " + rows;
    const std::string sql = "CREATE INDEX " + _ORAQuoteName((std::string(f->table->tableName) + "ndx").c_str()) +
                            " ON " + _ORAQuoteName(f->table->tableName) + "(" + _ORAQuoteName(f->geometryColumn) +
                            ") INDEXTYPE IS MDSYS.SPATIAL_INDEX PARAMETERS('" + parameters + "')";
    if (_ORAExecSQL(f->session, ORA_KIND_RUN, sql.c_str(), 0, nullptr, 0, 0, 1, nullptr, nullptr, nullptr, 0) ==
        OCI_ERROR)
      _ORAReportError(f->session, "Failure in ORACreateSpatialIndex");
    return 1;
  });
}

int ORASync(FILE* fp) {
  ORAFile_t* f = nullptr;
  for (ORAFile_t* o = gORAFiles; o; o = o->next)
    if (o->handle == fp) f = o;
  if (!f) return 0;
  // The flush comes before f->table is tested and before the commit, so records it writes are part
  // of what is committed.
  if (f->layerCount > 0) GDBFlushCache(f->layers[0]);
  if (!f->table) {
    IMPTrapCallBody([&] {
      // Moves f to the head of gORAFiles, which is where _ORASetSdoGeometry looks for the file it
      // works on.
      for (ORAFile_t** link = &gORAFiles; *link; link = &(*link)->next)
        if (*link == f) {
          *link = f->next;
          break;
        }
      f->next = gORAFiles;
      gORAFiles = f;
      ORACreateSchema(f);
    });
    // The trap's own result is not used: a failed create, or a data set with no layer, is seen by
    // f->table still being null.
    if (!f->table) return 0;
  }
  if (fpTestFlag(fp, kWritable)) _ORACommit(f->session);
  return 1;
}
