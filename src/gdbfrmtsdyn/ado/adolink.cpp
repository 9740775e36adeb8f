// adolink: the tables of ODBC data sources (and Access files through the
// MDB Tools driver) as vector layers, read through the data-source layer.
// The base library's stub drivers load this module and call its one
// entry, ADOFULLRegister, for each record of the formats it serves.
#include <strings.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/vembl/studyarea.h"
#include "base/low/debug.h"
#include "base/low/directory.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "gdbfrmtsdyn/ado/adorules.h"
#include "gdbfrmtsdyn/common/dbplugin.h"
#include "gdbfrmtsdyn/common/dbspatial.h"
#include "platform/datasource/datasource.h"

namespace {

enum { kFormatODBC = 160, kFormatAccess = 152, kFormatExcel = 153, kFormatParadox = 163 };

struct ADOConnection;

// The state of one layer, hung on the layer's pDriverData. MakeLayer creates it and the destructor
// of ADOConnection deletes it.
struct ADOLayerInfo {
  // The highest row id a walk has reached, which is the row count once the walk has met the end.
  // ADOSetShape raises it after an insert and ADODeleteShape lowers it.
  int recordsSeen = 0;
  std::vector<int> types;  // the columns' ADO type codes
  // The id, counted from 1, of the row the recordset stands on; -1 when the position is not known
  // or a walk has ended.
  int cursor = -1;
  // Column index of the geometry, or -1 when the field rules found none.
  int geometryColumn = -1;
  int ringColumn = -1;
  // The geometry rule reads this layer's geometry (an Integer SPA_TYP_ID
  // column and no selected table): its shapes carry geometry to write.
  bool readsGeometry = false;
  // Owned by this record; null until ADOOpenLayerRecordset has succeeded.
  DSRecordset* recordset = nullptr;
  // Stays false for an ODBC layer until EnsureColumns is first called; other layers are scanned as
  // they are made.
  bool columnsRead = false;
  // Points back to the owner of the layer and is not owned. ConnectionOf compares it with the data
  // set found through the handle.
  ADOConnection* connection = nullptr;
  ~ADOLayerInfo() { DSCloseRecordset(recordset); }
};

// One open data set, a node in the list that starts at gConnections. It owns its layers and its
// source connection, while the file handle is released separately by ADOClose.
struct ADOConnection {
  ADOConnection* next = nullptr;
  FILE* handle = nullptr;
  std::string kind;
  GDBLayer_t** layers = nullptr;
  // -1 means the layers have not been built yet, 0 that they have been built and there are none.
  // ADOSegNext builds them only at -1.
  int layerCount = -1;
  DSConnection* connection = nullptr;
  std::string sourceName;
  bool hasTable = false;
  std::string table;
  bool hasCondition = false;
  std::string condition;
  // The answer of ADOHasObjLocColumn (1 found, 0 not found, -1 failed), kept as an input to the
  // projection rule.
  int spatialFlag = 0;
  // The layers go first, because their recordsets were opened on the connection that is closed
  // last. A layerCount of -1 simply skips the loop.
  ~ADOConnection() {
    Debug("poADO->Destroy\n");
    for (int i = 0; i < layerCount; ++i) {
      Debug("poADOLayer->Destroy\n");
      delete static_cast<ADOLayerInfo*>(layers[i]->pDriverData);
      layers[i]->pDriverData = nullptr;
      GDBLayerFree(layers[i]);
    }
    std::free(layers);
    DSDisconnect(connection);
  }
};

// Head of the list of open data sets. Find brings the one it is asked for to this place.
ADOConnection* gConnections = nullptr;

// Runs a slot's body in an error trap: its value, or `failed` after a
// trapped error.
template <class T, class F>
T TrapValue(T failed, F&& body) {
  // Starts as the failure value, so the variable is defined even when the body stops before
  // assigning it.
  T value = failed;
  if (!IMPTrapCallBody([&] { value = body(); })) return failed;
  return value;
}

// A lookup with a side effect: Promote moves the match to the front, which is why gConnections is
// then the answer. ADOClose depends on that order.
ADOConnection* Find(const void* fp) { return fp && Promote(fp, &gConnections) ? gConnections : nullptr; }

ADOLayerInfo* InfoOf(const GDBLayer_t* layer) {
  return layer ? static_cast<ADOLayerInfo*>(layer->pDriverData) : nullptr;
}

// The layer's data set, moved to the front of the list; null when the
// layer is none of an open data set of ours.
ADOConnection* ConnectionOf(const GDBLayer_t* layer) {
  ADOLayerInfo* info = InfoOf(layer);
  ADOConnection* c = layer ? Find(layer->fp) : nullptr;
  // Two checks must agree: the handle is in the list, and the layer's own record names that same
  // data set.
  return c && info && info->connection == c ? c : nullptr;
}

std::string ReportText(const DSDiagnostic& d) {
  return "Source: " + d.source + "; Description: " + d.description + "\n";
}

// The report text of a failure and its number: -1 without a connection,
// 0 ("No Error") when the source left no diagnostic record.
int ADOErrorText(const ADOConnection* c, const DSDiagnostic& d, std::string* text) {
  // With no connection the diagnostic is reported even if it is not marked present, so a failed
  // connect never reads as "No Error".
  if (!c) {
    *text = ReportText(d);
    return -1;
  }
  if (!d.present) {
    *text = "No Error";
    return 0;
  }
  *text = ReportText(d);
  // A native code of 0 would look like the "No Error" number, so it is turned into -1.
  return d.native ? d.native : -1;
}

// A refusal of our own, in the form of a source's report.
DSDiagnostic Refusal(const std::string& description) {
  DSDiagnostic d;
  // Must be set, or ADOErrorText would replace the description with "No Error" whenever a
  // connection is given.
  d.present = true;
  d.source = "adolink";
  d.description = description;
  d.native = -1;
  return d;
}

[[noreturn]] void Report(int number, const char* format, const std::string& text) {
  // The error is expected to leave through the surrounding trap. The abort below keeps the
  // noreturn promise should the call ever come back.
  IMPError(number, IMP_ERROR, format, text.c_str());
  std::abort();
}

[[noreturn]] void ReportFailure(int number, const char* format, const ADOConnection* c, const DSDiagnostic& d) {
  std::string text;
  ADOErrorText(c, d, &text);
  Report(number, format, text);
}

// ---- open and close ---------------------------------------------------------------

std::string Extension(const std::string& name) {
  size_t slash = name.find_last_of("/\\");
  size_t dot = name.find_last_of('.');
  // A dot before the last slash belongs to a directory: "/a.b/roads" has no extension, while
  // "/a.b/roads.mdb" gives "mdb".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return name.substr(dot + 1);
}

[[noreturn]] void ConnectFailure(const DSDiagnostic& d) {
  ReportFailure(1, "FAILED to connect to database. '%s'.\n", nullptr, d);
}

bool ForUpdate(const char* mode) { return mode && strcasecmp(mode, "r+") == 0; }

DSConnection* Connect(const std::string& connection, const char* mode) {
  DSDiagnostic d;
  // The last argument asks for read-only access; it is false only for the mode "r+", in either
  // letter case.
  DSConnection* c = DSConnect(connection, &d, !ForUpdate(mode));
  if (!c) ConnectFailure(d);
  return c;
}

// The source name of an ODBC data set: its driver's name, at most 63
// characters.
std::string ADOGetDriverName(DSConnection* connection) {
  std::string name = DSDriverName(connection);
  return name.size() > 63 ? name.substr(0, 63) : name;
}

// Takes over the record. If no handle can be allocated, the unique_ptr destroys the record and so
// closes its connection; ownership passes to the list only at the end.
FILE* Register(std::unique_ptr<ADOConnection> record, const std::string& name, int format, const char* mode) {
  FILE* fp = static_cast<FILE*>(fpAlloc(name.c_str(), format, nullptr));
  if (!fp) return nullptr;
  // ForWriting tests this flag before a write, and ADOGetLayer uses it to choose how it looks up a
  // segment.
  if (ForUpdate(mode)) fpSETflag(fp, FPF_WRITE);
  record->handle = fp;
  record->next = gConnections;
  gConnections = record.release();
  return fp;
}

FILE* OpenODBC(const char* path, const char* mode) {
  ADOODBCName name;
  std::string reason;
  int parsed = ADOParseODBCName(path, &name, &reason);
  // A name that is no ODBC name answers null quietly, whereas a refused one raises an error that
  // carries the parser's reason.
  if (parsed == ADO_NAME_INVALID) return nullptr;
  if (parsed == ADO_NAME_REFUSED) ConnectFailure(Refusal(reason));
  auto record = std::make_unique<ADOConnection>();
  record->hasTable = name.hasTable;
  record->table = name.table;
  record->hasCondition = name.hasCondition;
  record->condition = name.condition;
  record->connection = Connect(name.connection, mode);
  record->sourceName = ADOGetDriverName(record->connection);
  record->kind = "odbc";
  return Register(std::move(record), name.handleName, kFormatODBC, mode);
}

// Chooses by the extension, ignoring letter case: "xls" and "db" are refused with an error, "mdb"
// is opened, and anything else answers null without an error.
FILE* OpenFile(const char* path, const char* mode) {
  const std::string name = path;
  const std::string extension = Extension(name);
  const bool excel = strcasecmp(extension.c_str(), "xls") == 0;
  const bool paradox = strcasecmp(extension.c_str(), "db") == 0;
  if (excel || paradox)
    ConnectFailure(Refusal(std::string(excel ? "Microsoft Excel workbooks" : "Paradox tables") +
                           " are not available on this platform"));
  if (strcasecmp(extension.c_str(), "mdb") != 0) return nullptr;
  // A bare name gets the working directory in front: "roads.mdb" in /data becomes
  // "/data/roads.mdb". A name that already holds a slash is left as it is, even when relative.
  std::string full = name.find_first_of("/\\") != std::string::npos ? name : std::string(IMPGetCWD()) + "/" + name;
  // The path is pasted into a connection string, where ';' separates the attributes and braces
  // quote values; such characters would change the string's meaning.
  if (full.find_first_of(";{}") != std::string::npos) ConnectFailure(Refusal("the file name holds ';', '{' or '}'"));
  auto record = std::make_unique<ADOConnection>();
  // Access files are read-only here: the MDB Tools driver only reads.
  record->connection = Connect("DRIVER=MDBTools;DBQ=" + full, "r");
  record->sourceName = "MS Access";
  record->kind = extension;
  return Register(std::move(record), full, kFormatAccess, mode);
}

FILE* ADOOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  // An error raised while opening ends here and leaves fp null, so the caller sees a plain
  // failure.
  IMPTrapCallBody([&] {
    if (!path) return;
    // "ODBC:" is searched for anywhere in the path and in exactly this spelling; other paths are
    // treated as file names.
    fp = std::strstr(path, "ODBC:") ? OpenODBC(path, mode) : OpenFile(path, mode);
  });
  return fp;
}

int ADOClose(FILE* fp) {
  IMPTrapCallBody([&] {
    ADOConnection* c = Find(fp);
    if (!c) return;
    // Find has just moved the data set to the front, so taking the head off the list unlinks
    // exactly this one.
    gConnections = c->next;
    delete c;
    fpDealloc(fp);
  });
  return 0;
}

// ---- layers -------------------------------------------------------------------------

int ADOHasObjLocColumn(ADOConnection* c) {
  std::vector<std::string> names;
  DSDiagnostic d;
  // -1 tells a failed query apart from 0, a source without the column; ADOBuildLayers stops on the
  // former.
  if (!DSListColumnNames(c->connection, &names, &d)) return -1;
  for (const std::string& name : names)
    if (strcasecmp(name.c_str(), "OBJ_LOC") == 0) return 1;
  return 0;
}

// Opens the layer's query afresh and replaces the recordset it had. The cursor field is left
// alone, so a caller has to bring it in line with the new position.
void ADOOpenLayerRecordset(GDBLayer_t* layer) {
  ADOLayerInfo* info = InfoOf(layer);
  ADOConnection* c = info->connection;
  DSCloseRecordset(info->recordset);
  // Cleared before the new query, so that a failure below cannot leave a closed recordset to be
  // closed again by the destructor.
  info->recordset = nullptr;
  // The table name comes from outside (the data-set name, the source's
  // catalogue): it goes in as a quoted identifier. The condition is the
  // user's own query text, held to one condition.
  std::string query = "select * from " + DSQuoteIdentifier(c->connection, layer->pszName);
  if (c->hasCondition) {
    if (!ADOConditionIsSafe(c->condition))
      ReportFailure(11, "FAILED to open recordset. ERROR: '%s'.\n", c,
                    Refusal("the condition must be one condition, without ';' or comments"));
    // For a table ROADS with the condition "LANES > 2" the query ends in: where LANES > 2. The
    // condition applies to each layer of the data set.
    query += " where " + c->condition;
  }
  DSDiagnostic d;
  info->recordset = DSOpenRecordset(c->connection, query, &d);
  if (!info->recordset) ReportFailure(11, "FAILED to open recordset. ERROR: '%s'.\n", c, d);
}

// Reads the columns of the query and makes one layer field for each, in the same order. Later code
// relies on this: one index serves the column, its type and its field.
void ADOScanColumns(GDBLayer_t* layer) {
  ADOLayerInfo* info = InfoOf(layer);
  ADOOpenLayerRecordset(layer);
  const std::vector<DSColumn>& columns = DSColumns(info->recordset);
  info->types.clear();
  info->geometryColumn = -1;
  bool trigger = false;
  for (size_t i = 0; i < columns.size(); ++i) {
    const DSColumn& column = columns[i];
    const int index = static_cast<int>(i);
    info->types.push_back(column.type);
    // The length of the first row's text is handed to the field rule. It stays 0 for an empty
    // table, a value that is not text, or a column of another type.
    int64_t size = 0;
    if (ADOIsTextType(column.type))
      if (const DSValue* v = DSGetValue(info->recordset, index))
        if (v->kind == DSValue::Text) size = static_cast<int64_t>(v->bytes.size());
    ADOFieldRule rule = ADOFieldRuleFor(column.name.c_str(), column.type, size);
    // A column of a type without a field type of its own is never read;
    // it keeps its place among the fields as an empty text.
    const int type = rule.type ? rule.type : GDB_FIELD_STRING;
    // The field that receives the ring starts is named "RingStart" whatever its column is called;
    // QuotedNames still takes the source's own name for writing.
    GDBAddAttInfo(layer, rule.ring ? "RingStart" : column.name.c_str(), type, nullptr);
    if (rule.ring) info->ringColumn = index;
    if (rule.geometry) info->geometryColumn = index;
    const char* name = column.name.c_str();
    if (strcasecmp(name, "OBJ_ID") == 0 || strcasecmp(name, "OBJ_VER_ID") == 0)
      GDBSetFieldFormat(layer, index, "%.0lf");
    else if (type == GDB_FIELD_STRING)
      GDBSetFieldFormat(layer, index, GDBGenFieldFormat(GDB_FIELD_STRING, rule.width, 0, 1));
    if (strcasecmp(name, "repcode") == 0) layer->nREPCodeField = index;
    if (column.type == DS_TYPE_INTEGER && strcasecmp(name, "SPA_TYP_ID") == 0) trigger = true;
  }
  // All three are needed: the Integer SPA_TYP_ID column, a geometry column, and a data set opened
  // without naming a table.
  info->readsGeometry = trigger && info->geometryColumn >= 0 && !info->connection->hasTable;
  info->columnsRead = true;
}

// Adds one layer for a table to the data set and attaches its state record.
void MakeLayer(ADOConnection* c, const std::string& table) {
  GDBLayer_t* layer = GDBIncreaseLayerArray(c->handle, &c->layers, &c->layerCount);
  auto* info = new ADOLayerInfo;
  info->connection = c;
  layer->pDriverData = info;
  // The names are exchanged for heap copies of our own; the old ones are freed first so they do
  // not leak.
  std::free(layer->pszName);
  layer->pszName = DBHeapCopy(table);
  std::free(layer->pszDescription);
  layer->pszDescription = DBHeapCopy(table);
  // An ODBC layer is not queried yet, so listing a source with many tables opens no recordset for
  // each; EnsureColumns scans it on first use.
  if (fp2type(c->handle) == kFormatODBC) {
    layer->nReadCacheSize = 120000;
    return;
  }
  ADOScanColumns(layer);
}

void ADOBuildLayers(ADOConnection* c) {
  // Marks the layers as built before anything can fail, so after an error ADOSegNext does not try
  // again and works with the layers made so far.
  c->layerCount = 0;
  // A table named in the data set's name becomes the only layer, and the source's list of tables
  // is not asked for.
  if (c->hasTable) {
    MakeLayer(c, c->table);
    return;
  }
  if (strcasecmp(c->sourceName.c_str(), "TORODBC.DLL") == 0) {
    c->spatialFlag = ADOHasObjLocColumn(c);
    // The failed column query leaves the data set without layers.
    if (c->spatialFlag < 0) return;
  }
  std::vector<DSTable> tables;
  DSDiagnostic d;
  if (!DSListTables(c->connection, &tables, &d)) ReportFailure(11, "FAILED to get schema. ERROR: '%s'.\n", c, d);
  for (const DSTable& t : tables) {
    bool kind = strcasecmp(t.type.c_str(), "TABLE") == 0 || strcasecmp(t.type.c_str(), "VIEW") == 0;
    // Only tables and views are considered, and ADOIsLayerTable then decides by source and name
    // which of them become layers.
    if (kind && ADOIsLayerTable(c->sourceName.c_str(), t.name.c_str(), t.type.c_str())) MakeLayer(c, t.name);
  }
}

// Steps through the vector layers and builds them on the first call. With three layers, previous 0
// or less gives 1, 1 gives 2, and 3 gives -1.
int ADOSegNext(FILE* fp, int layerType, int previous) {
  return TrapValue(-1, [&] {
    ADOConnection* c = Find(fp);
    if (layerType != GDB_SEG_VECTOR || !c) return -1;
    if (c->layerCount == -1) ADOBuildLayers(c);
    const int next = (previous < 1 ? 0 : previous) + 1;
    return next <= c->layerCount ? next : -1;
  });
}

GDBLayer_t* ADOGetLayer(FILE* fp, int segment) {
  ADOConnection* c = Find(fp);
  // The upper bound also covers layers not built yet, since every segment from 1 up is greater
  // than a count of -1.
  if (!c || !c->layers || segment < 1 || segment > c->layerCount) return nullptr;
  // A data set open for writing takes the layer by its position; otherwise the layer's own segment
  // number is searched for.
  if (fpTestFlag(fp, FPF_WRITE)) return c->layers[segment - 1];
  for (int i = 0; i < c->layerCount; ++i)
    if (c->layers[i]->nSegment == segment) return c->layers[i];
  return nullptr;
}

int ADOSegDescIO(FILE* fp, int mode, int layerType, int segment, char* text) {
  return TrapValue(0, [&] {
    // The error for an unknown handle is caught by the surrounding trap, which makes the answer 0.
    if (!Find(fp)) IMPErrChar(177, IMP_ERROR, "file", fp2filename(fp));
    // A mode other than 0, or a missing buffer, counts as success and does nothing.
    if (mode != 0 || !text) return 1;
    if (layerType == 1 && segment == 0) std::strcpy(text, "hello");
    if (layerType == GDB_SEG_VECTOR)
      if (GDBLayer_t* layer = ADOGetLayer(fp, segment)) std::strcpy(text, layer->pszName);
    return 1;
  });
}

StringList ADOMetaDataIO(FILE* fp, int mode, int layerType, int index, StringList) {
  if (mode != 0 || layerType != GDB_SEG_VECTOR || !Find(fp)) return nullptr;
  GDBLayer_t* layer = ADOGetLayer(fp, index);
  ADOLayerInfo* info = InfoOf(layer);
  // Metadata depends on the columns, so a layer that has not been scanned yet answers none; the
  // scan is not started from here.
  if (!info || !info->columnsRead) return nullptr;
  StringList list = nullptr;
  // Marked as a plain table only when the point-layer test answers zero and there is no geometry
  // column either.
  if (!GDBAddPointLayerMetadata(layer, &list) && info->geometryColumn < 0)
    list = SetAuxEntry(list, "LAYER_TYPE", "TABLE");
  return list;
}

int ADOGetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection) {
  ADOConnection* c = ConnectionOf(layer);
  if (!c || !projection) return 0;
  // The coordinate columns are recognised by their names alone: a longitude and latitude pair for
  // geographic, x and y or a morton column for the study area.
  const bool geographic = DBHasFields(layer, "lon", "lat") || DBHasFields(layer, "longitude", "latitude");
  const bool studyArea = DBHasFields(layer, "x", "y") || DBHasFields(layer, "morton", nullptr);
  switch (ADOProjectionRule(geographic, studyArea, c->sourceName.c_str(), c->spatialFlag)) {
    case ADO_PROJECTION_GEOGRAPHIC:
      Geosys2ProjInfo(projection, "LONG E008", 0, 0, 1, 1);
      break;
    case ADO_PROJECTION_STUDY_AREA:
      GetVEMBLStudyAreaProjection(fp2filename(c->handle), projection, nullptr, nullptr, nullptr);
      break;
    // Without a matching rule the caller's projection stays as it came in, and only the
    // normalising below works on it.
    default:
      break;
  }
  return DBNormaliseGeosys(projection);
}

// ---- records and shapes -------------------------------------------------------------

void EnsureColumns(GDBLayer_t* layer) {
  if (!InfoOf(layer)->columnsRead) ADOScanColumns(layer);
}

// Walks the rows in order, with -1 to start and -1 as the end. For three rows it answers 1, 2, 3
// and -1, and at the end it records a count of 3.
int ADOGetNextShapeId(GDBLayer_t* layer, int previous) {
  return TrapValue(-1, [&] {
    ADOConnection* c = ConnectionOf(layer);
    if (!c) return -1;
    ADOLayerInfo* info = InfoOf(layer);
    EnsureColumns(layer);
    // Once the count is known, ids are worked out by arithmetic and the recordset is not moved;
    // ADOGetShape then does the positioning.
    if (layer->bShapeCountValid) {
      if (previous == -1) return layer->nShapes > 0 ? 1 : -1;
      return previous < layer->nShapes ? previous + 1 : -1;
    }
    DSDiagnostic d;
    if (previous == -1) {
      // A walk starts on the first row: the recordset is brought back
      // there unless it already stands on it.
      if ((DSAtEnd(info->recordset) || (info->cursor != -1 && info->cursor != 1)) &&
          !DSMoveFirst(info->recordset, 0, &d))
        ReportFailure(11, "FAILED to get the next record. ERROR: '%s'.\n", c, d);
    } else if (!DSMoveNext(info->recordset, &d)) {
      // The step goes from wherever the recordset stands. The id in previous is not used to
      // position it, so the walk expects the recordset to be on that row.
      ReportFailure(11, "FAILED to get the next record. ERROR: '%s'.\n", c, d);
    }
    int result = -1;
    if (DSAtEnd(info->recordset)) {
      // Reaching the end fixes the number of shapes: 0 if even the first row was missing,
      // otherwise the last id seen.
      _GDBSetNumShapes(layer, previous == -1 ? 0 : info->recordsSeen);
    } else {
      result = previous == -1 ? 1 : previous + 1;
      info->recordsSeen = result;
    }
    // At the end this stores -1, so that a later ADOGetShape positions from the start instead of
    // stepping on.
    info->cursor = result;
    return result;
  });
}

// Places the recordset on a row but does not update the cursor. ADOGetShape sets it afterwards,
// and the writing methods reset it through Requery.
void MoveToRecord(int id, GDBLayer_t* layer) {
  ADOLayerInfo* info = InfoOf(layer);
  // A layer with a geometry column gets a freshly opened recordset before each such move.
  if (info->geometryColumn >= 0) ADOOpenLayerRecordset(layer);
  DSDiagnostic d;
  // Ids count from 1 and the move takes the rows to skip: id 1 skips none, id 5 skips four.
  if (!DSMoveFirst(info->recordset, id - 1, &d)) {
    std::string text;
    ADOErrorText(info->connection, d, &text);
    IMPError(11, IMP_ERROR, "FAILED to move to record %d. ERROR: '%s'.\n", id, text.c_str());
  }
}

int ADOMoveToRecord(int id, GDBLayer_t* layer) {
  // This trap of its own turns a failed move into 0, so ADOGetShape can return null before its
  // cursor is changed.
  return TrapValue(0, [&] {
    MoveToRecord(id, layer);
    return 1;
  });
}

// Fills the shape's vertices from a geometry value and, when the layer has a ring column, the ring
// starts as well.
void ADOReadObjLoc(const std::string& blob, GDBLayer_t* layer, GDBShape* shape) {
  ADOLayerInfo* info = InfoOf(layer);
  const auto* bytes = reinterpret_cast<const uint8_t*>(blob.data());
  const auto pairs = DBObjLocPairs(bytes, blob.size());
  std::free(shape->pasVertices);
  // Cleared at once, so a value without coordinate pairs leaves a null pointer with a count of 0.
  shape->pasVertices = nullptr;
  shape->nVertices = static_cast<int32_t>(pairs.size());
  if (!pairs.empty()) {
    shape->pasVertices = static_cast<GDBVertex*>(std::calloc(pairs.size(), sizeof(GDBVertex)));
    for (size_t i = 0; i < pairs.size(); ++i) shape->pasVertices[i] = DBObjLocVertex(pairs[i]);
  }
  const std::vector<int32_t> starts = ADORingStarts(bytes, blob.size());
  if (info->ringColumn < 0 || starts.empty()) return;
  GDBField& ring = shape->pasRecord[info->ringColumn];
  std::free(ring.l);
  // The list is stored with its length in front: starts 0 and 5 become 2, 0, 5, hence the one
  // extra element.
  ring.l = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (starts.size() + 1)));
  ring.l[0] = static_cast<int32_t>(starts.size());
  std::memcpy(ring.l + 1, starts.data(), sizeof(int32_t) * starts.size());
}

// The current row's value of a column; for the text types also its text
// (none for a Null value). A row that is not there is a failure.
int ADOGetFieldValue(int column, GDBLayer_t* layer, int type, std::string* text, bool* isNull, DSValue* value) {
  ADOLayerInfo* info = InfoOf(layer);
  const DSValue* v = DSGetValue(info->recordset, column);
  if (!v) {
    std::string report;
    ADOErrorText(info->connection, Refusal("the recordset stands on no row"), &report);
    IMPError(1, IMP_ERROR, "FAILED to get data value of type ADO %d. ERROR: '%s'.\n", type, report.c_str());
  }
  *value = *v;
  // Text and isNull belong together: a caller that passes text must pass isNull too. Without text
  // the caller gets just the value.
  if (text && ADOIsTextType(type)) {
    *isNull = v->kind == DSValue::Null;
    *text = v->bytes;
  }
  return 1;
}

GDBShape* ADOGetShape(GDBLayer_t* layer, int id) {
  return TrapValue(static_cast<GDBShape*>(nullptr), [&]() -> GDBShape* {
    ADOConnection* c = ConnectionOf(layer);
    if (!c || id < 1) return nullptr;
    ADOLayerInfo* info = InfoOf(layer);
    EnsureColumns(layer);
    // Picks the cheapest move. With the cursor on 4, id 4 needs none, id 5 takes one step, and id
    // 9 is positioned again from the first row.
    if (info->cursor != id) {
      if (info->cursor != -1 && id == info->cursor + 1) {
        DSDiagnostic d;
        if (!DSMoveNext(info->recordset, &d))
          ReportFailure(11, "FAILED to move to the next record. ERROR: '%s'.\n", c, d);
      } else if (!ADOMoveToRecord(id, layer)) {
        return nullptr;
      }
      info->cursor = id;
    }
    // An id behind the last row ends here and answers null without an error.
    if (DSAtEnd(info->recordset)) return nullptr;
    // Frees the shape if this scope is left before it is complete. Handing it out requires
    // emptying the owner first, as done at the end.
    struct ShapeOwner {
      GDBLayer_t* layer;
      GDBShape* shape;
      ~ShapeOwner() { GDBShapeFree(layer, shape); }
    } owner{layer, GDBShapeAlloc(layer)};
    const std::vector<DSColumn>& columns = DSColumns(info->recordset);
    // Bounded by both the columns and the layer's fields, so neither types nor pasRecord is read
    // past its end.
    for (size_t i = 0; i < columns.size() && i < static_cast<size_t>(layer->nFields); ++i) {
      const int index = static_cast<int>(i);
      // These two fields are not copied as values; when the layer reads geometry, the SPA_TYP_ID
      // column fills them further down.
      if (index == info->geometryColumn || index == info->ringColumn) continue;
      DSValue v;
      ADOGetFieldValue(index, layer, info->types[i], nullptr, nullptr, &v);
      ADOPutValue(info->types[i], v, &owner.shape->pasRecord[i]);
      const bool trigger = info->types[i] == DS_TYPE_INTEGER && strcasecmp(columns[i].name.c_str(), "SPA_TYP_ID") == 0;
      if (!trigger || !info->readsGeometry) continue;
      DSValue g;
      ADOGetFieldValue(info->geometryColumn, layer, info->types[i], nullptr, nullptr, &g);
      // A row whose geometry is Null, or not binary, keeps its ordinary fields and gets no
      // vertices.
      if (g.kind != DSValue::Bytes) continue;
      // The field itself holds just this word, while the coordinates go into the shape's vertices.
      DBSetText(&owner.shape->pasRecord[info->geometryColumn], "Spatial");
      ADOReadObjLoc(g.bytes, layer, owner.shape);
    }
    GDBShape* shape = owner.shape;
    owner.shape = nullptr;
    return shape;
  });
}

// ---- writing ---------------------------------------------------------------------

// Learns how many rows the layer has when no walk has reached its end:
// ids of new shapes come after the last row.
void CountRows(GDBLayer_t* layer) {
  if (layer->bShapeCountValid) return;
  // Each call moves the recordset on, so this reads through the whole layer and leaves the last id
  // in recordsSeen.
  for (int id = ADOGetNextShapeId(layer, -1); id != -1;) id = ADOGetNextShapeId(layer, id);
}

// Answers only the id the next new row would have, 13 for a layer of 12 rows. Nothing is stored,
// so a second call before ADOSetShape gives the same id.
int ADOCreateShape(GDBLayer_t* layer, int) {
  return TrapValue(-1, [&] {
    if (!ConnectionOf(layer)) return -1;
    EnsureColumns(layer);
    CountRows(layer);
    return InfoOf(layer)->recordsSeen + 1;
  });
}

void ADOExecute(const ADOStatement& statement, GDBLayer_t* layer) {
  ADOLayerInfo* info = InfoOf(layer);
  DSDiagnostic d;
  // The values travel as parameters beside the statement text and are not written into it.
  if (!DSExecute(info->connection->connection, statement.text, statement.parameters, nullptr, &d))
    ReportFailure(1, "FAILED to execute statementERROR: '%s'.\n", info->connection, d);
}

// The recordset read again after a write; the next read positions afresh.
void Requery(GDBLayer_t* layer) {
  ADOLayerInfo* info = InfoOf(layer);
  DSDiagnostic d;
  // Reset before the move, so a failure cannot leave a cursor that names an old position.
  info->cursor = -1;
  if (!DSMoveFirst(info->recordset, 0, &d))
    ReportFailure(11, "FAILED to open recordset. ERROR: '%s'.\n", info->connection, d);
}

ADOColumnRole RoleOf(const ADOLayerInfo* info, int column) {
  ADOColumnRole role;
  role.type = info->types[static_cast<size_t>(column)];
  role.geometry = column == info->geometryColumn;
  // Geometry is written only where the layer also reads it; otherwise shapes carry no geometry
  // that could go back.
  role.writeGeometry = role.geometry && info->readsGeometry;
  role.ring = column == info->ringColumn;
  return role;
}

// The names follow the column order, as NewValues and CurrentValues do; the three lists must stay
// in step because the statements are built from them together.
std::vector<std::string> QuotedNames(GDBLayer_t* layer) {
  ADOLayerInfo* info = InfoOf(layer);
  std::vector<std::string> names;
  for (const DSColumn& column : DSColumns(info->recordset))
    names.push_back(DSQuoteIdentifier(info->connection->connection, column.name));
  return names;
}

// Turns a shape into one value per column. The vertices are passed for each column, and the role
// tells ADONewValue which one is the geometry.
std::vector<ADOValue> NewValues(GDBLayer_t* layer, const GDBShape* shape) {
  ADOLayerInfo* info = InfoOf(layer);
  std::vector<ADOValue> values;
  for (int i = 0; i < static_cast<int>(info->types.size()); ++i) {
    const GDBField& f = shape->pasRecord[i];
    const int fieldType = GDBGetFieldType(layer, i);
    const char* text = fieldType == GDB_FIELD_STRING ? f.s : nullptr;
    const int64_t integer = fieldType == GDB_FIELD_INTEGER ? f.i : 0;
    // An integer field fills both numbers: 7 gives integer 7 and real 7.0. A double field of 2.5
    // gives integer 0 and real 2.5.
    const double real = fieldType == GDB_FIELD_DOUBLE ? f.d : fieldType == GDB_FIELD_INTEGER ? f.i : 0.0;
    values.push_back(ADONewValue(RoleOf(info, i), text, integer, real, shape->pasVertices, shape->nVertices));
  }
  return values;
}

// The values of the row at `id`, as the conditions that find it.
std::vector<ADOValue> CurrentValues(GDBLayer_t* layer, int id) {
  ADOLayerInfo* info = InfoOf(layer);
  MoveToRecord(id, layer);
  // Unlike ADOGetShape, a missing row is an error here, since an update or delete would have
  // nothing to match.
  if (DSAtEnd(info->recordset)) {
    std::string text;
    ADOErrorText(info->connection, Refusal("the layer has no such row"), &text);
    IMPError(11, IMP_ERROR, "FAILED to move to record %d. ERROR: '%s'.\n", id, text.c_str());
  }
  std::vector<ADOValue> current;
  for (int i = 0; i < static_cast<int>(info->types.size()); ++i) {
    DSValue v;
    ADOGetFieldValue(i, layer, info->types[static_cast<size_t>(i)], nullptr, nullptr, &v);
    current.push_back(ADOCurrentValue(RoleOf(info, i), v));
  }
  return current;
}

// Raised when the builders find no column to use in the condition; the statement is then not run.
[[noreturn]] void NoCondition(GDBLayer_t* layer) {
  ReportFailure(1, "FAILED to execute statementERROR: '%s'.\n", InfoOf(layer)->connection,
                Refusal("no column of the row can tell it from the others"));
}

// Writing needs a data set opened for update and its columns read.
ADOConnection* ForWriting(GDBLayer_t* layer) {
  ADOConnection* c = ConnectionOf(layer);
  // A layer that is not ours gives null and the callers answer 0; a data set open only for reading
  // raises an error instead.
  if (!c) return nullptr;
  if (!fpTestFlag(c->handle, FPF_WRITE))
    ReportFailure(1, "FAILED to execute statementERROR: '%s'.\n", c, Refusal("the data set is open for reading"));
  EnsureColumns(layer);
  return c;
}

// Inserts or updates a row, depending on whether the id lies beyond the rows counted. With 12
// rows, id 13 adds a row and id 12 changes the last one.
int ADOSetShape(GDBLayer_t* layer, int id, const GDBShape* shape) {
  return TrapValue(0, [&] {
    ADOConnection* c = ForWriting(layer);
    if (!c || !shape) return 0;
    ADOLayerInfo* info = InfoOf(layer);
    // Has to come before the comparison below: with a partial count, an existing row would be
    // taken for a new one and inserted again.
    CountRows(layer);
    const std::string table = DSQuoteIdentifier(c->connection, layer->pszName);
    if (id > info->recordsSeen) {
      ADOExecute(ADOInsertStatement(table, NewValues(layer, shape)), layer);
      // The new row is the last one: the next new shape comes after it,
      // and writing this id again updates the row rather than adding one.
      ++info->recordsSeen;
    } else {
      // Ids are positions and mean nothing to the source, so the row is found by its present
      // values. They must be read before the update changes them.
      const std::vector<ADOValue> current = CurrentValues(layer, id);
      ADOStatement statement;
      if (!ADOUpdateStatement(table, QuotedNames(layer), NewValues(layer, shape), current, &statement))
        NoCondition(layer);
      ADOExecute(statement, layer);
    }
    // The next read should see the written row, so the recordset is read again.
    Requery(layer);
    return 1;
  });
}

// Deletes the row found by its current values. Ids are positions, so after deleting row 3 of 5 the
// ids run from 1 to 4.
int ADODeleteShape(GDBLayer_t* layer, int id) {
  return TrapValue(0, [&] {
    ADOConnection* c = ForWriting(layer);
    if (!c) return 0;
    ADOLayerInfo* info = InfoOf(layer);
    ADOStatement statement;
    if (!ADODeleteStatement(DSQuoteIdentifier(c->connection, layer->pszName), QuotedNames(layer),
                            CurrentValues(layer, id), &statement))
      NoCondition(layer);
    ADOExecute(statement, layer);
    // No full count is made here, so recordsSeen may still be 0; the test keeps it from going
    // negative.
    if (info->recordsSeen > 0) --info->recordsSeen;
    Requery(layer);
    return 1;
  });
}

}  // namespace

// Fills a format record with this module's functions. C linkage and default visibility keep the
// entry findable under its plain name when the module is loaded at run time.
extern "C" __attribute__((visibility("default"))) GDBInfo_s* ADOFULLRegister(GDBInfo_s* record) {
  if (!record) return record;
  record->Open = ADOOpen;
  record->Close = ADOClose;
  record->GetLayer = ADOGetLayer;
  record->SegNext = ADOSegNext;
  record->SegDescIO = ADOSegDescIO;
  record->GetProjectionInfo = ADOGetProjectionInfo;
  record->MetaDataIO = ADOMetaDataIO;
  record->GetNextShapeId = ADOGetNextShapeId;
  record->GetShape = ADOGetShape;
  record->CreateShape = ADOCreateShape;
  record->SetShape = ADOSetShape;
  record->DeleteShape = ADODeleteShape;
  // The slots set to null are cleared explicitly, so the record keeps no earlier function for
  // them.
  record->SizeInfo = nullptr;
  record->Sync = nullptr;
  record->GetRecord = nullptr;
  record->SetRecord = nullptr;
  return record;
}
