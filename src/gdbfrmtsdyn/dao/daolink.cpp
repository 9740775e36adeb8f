// daolink: the tables of ODBC data sources, Access files, workbooks and
// Paradox directories as vector layers, read and written through the
// data-source layer. The stub drivers load this module and call its one
// entry, DAOFULLRegister, for each record of the formats it serves.
#include <strings.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/gdbfrmts/vembl/studyarea.h"
#include "base/low/directory.h"
#include "base/low/environment.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/proj/epsg.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"
#include "gdbfrmtsdyn/ado/adorules.h"
#include "gdbfrmtsdyn/common/dbplugin.h"
#include "gdbfrmtsdyn/common/dbspatial.h"
#include "gdbfrmtsdyn/dao/daorules.h"
#include "platform/datasource/datasource.h"

namespace {

// Serves the tables of a data source as vector layers through the entries that DAOFULLRegister
// puts into a format record. DAOOpen parses the name, connects and links a DAOConnection into
// gConnections; the layers are built when first asked for, each with a DAOLayerInfo in
// pDriverData. Reading moves one recordset per layer, and DAOGetNextShapeId and DAOGetShape share
// its position through the cursor field. Writing goes through SQL statements instead, and
// DAOSetShape creates a missing table with the first shape. Entries that query the source do so
// inside an error trap.
enum SpatialForm { kFormNone, kFormObjLoc, kFormMetadata };

struct DAOConnection;

// The plug-in's own record of a layer, hung on pDriverData and deleted with the data set. While a
// table is being read, types and sourceTypes run parallel to the layer's fields, so the appended
// RingStart field gets a 0 in both.
struct DAOLayerInfo {
  int ordinal = 0;
  int newIds = -1;         // the last new shape id handed out, -1 for none
  std::vector<int> types;  // the columns' types (DAO_...), 0 for a field without column
  std::vector<int> sourceTypes;
  // Id of the record the recordset stands on, counted from 1. It is -1 when the position is
  // unknown or past the end, which makes DAOGetShape seek from the first record instead of
  // stepping on.
  int cursor = -1;
  // Set by DAOSetShape; it lets DAOClearLayer drop a table that was written without a reading
  // recordset.
  bool openedForWriting = false;
  bool tableExists = false;
  std::string table;  // the table's name in the source
  // Owned here and closed by the destructor. A layer from DAOCreateLayer has none, so DAOGetShape
  // returns null for it.
  DSRecordset* recordset = nullptr;
  // Set before the catalogue is read, so that the RingStart field is not appended again on the
  // next DAOGetLayer.
  bool metadataRead = false;
  int geometryColumn = -1;
  // Index of the RingStart field, -1 without one. It lies behind the table's columns and is filled
  // from the blob, not from a column.
  int ringField = -1;
  DBGeometryKind kind = DB_KIND_NONE;
  // True for a layer made by DAOCreateLayer: the geometry catalogue is not consulted for it and
  // DAOGetNextShapeId lists no ids.
  bool pending = false;
  bool hasProjection = false;
  ProjInfo_t projection{};
  DAOConnection* connection = nullptr;
  ~DAOLayerInfo() { DSCloseRecordset(recordset); }
};

// One open data set, kept in the list headed by gConnections. It owns the database connection, the
// layer array and the layers' records, and is found again by its file handle.
struct DAOConnection {
  DAOConnection* next = nullptr;
  FILE* handle = nullptr;
  DSConnection* database = nullptr;
  DAOSourceKind source = DAO_SOURCE_NONE;
  std::string kind;
  GDBLayer_t** layers = nullptr;
  int layerCount = 0;
  bool built = false;
  bool hasTable = false;
  std::string table;
  // Kept for the data set as a whole: OpenBody sets the metadata form, and DefineFields sets the
  // OBJ_LOC form when it meets such a binary column.
  SpatialForm form = kFormNone;
  ~DAOConnection() {
    // Deleting the layer records closes their recordsets, so this has to come before the
    // connection those recordsets were opened on is closed.
    for (int i = 0; i < layerCount; ++i) {
      delete static_cast<DAOLayerInfo*>(layers[i]->pDriverData);
      // Cleared before GDBLayerFree, so the layer no longer points to the deleted record.
      layers[i]->pDriverData = nullptr;
      GDBLayerFree(layers[i]);
    }
    std::free(layers);
    DSDisconnect(database);
  }
};

DAOConnection* gConnections = nullptr;

// Promote brings the match to the head of the list, so the head is the answer. DAOClose relies on
// this when it unlinks the data set.
DAOConnection* Find(const void* fp) { return fp && Promote(fp, &gConnections) ? gConnections : nullptr; }

DAOLayerInfo* InfoOf(const GDBLayer_t* layer) {
  return layer ? static_cast<DAOLayerInfo*>(layer->pDriverData) : nullptr;
}

// The layer's data set, moved to the front of the list; null for a layer
// of no open data set of ours.
DAOConnection* ConnectionOf(const GDBLayer_t* layer) {
  DAOLayerInfo* info = InfoOf(layer);
  DAOConnection* c = layer ? Find(layer->fp) : nullptr;
  // The record must also point back to the data set found, so a handle that matches without the
  // layer belonging to it gives null.
  return c && info && info->connection == c ? c : nullptr;
}

// The report text of a failure: its number and the source's description;
// the number itself, 0 when the source left no record.
int DAOErrorText(const DSDiagnostic& d, std::string* text) {
  const int number = d.present ? d.native : 0;
  char head[32];
  // The number is printed as its low 16 bits: -1 shows as 65535, while 3031 stays 3031. Callers
  // still get the full number back.
  std::snprintf(head, sizeof head, "Error %d : ", number & 0xFFFF);
  *text = std::string(head) + (d.present ? d.description + "\n" : "") + "\n";
  return number;
}

// Wraps a refusal of the plug-in itself as a diagnostic, so that it is reported through the same
// path as a failure of the source.
DSDiagnostic Refusal(const std::string& description) {
  DSDiagnostic d;
  d.present = true;
  d.source = "daolink";
  d.description = description;
  return d;
}

// Raises a failure through IMPError; the format needs exactly one %s, which receives the text of
// DAOErrorText. The abort keeps the noreturn promise should IMPError come back, as callers go on
// to use results that would be null.
[[noreturn]] void Report(const char* format, const DSDiagnostic& d) {
  std::string text;
  DAOErrorText(d, &text);
  IMPError(11, IMP_ERROR, format, text.c_str());
  std::abort();
}

// Both texts arrive as std::string, so a name taken from the layer itself is already copied when
// the old text is freed.
void SetNames(GDBLayer_t* layer, const std::string& name, const std::string& description) {
  std::free(layer->pszName);
  layer->pszName = DBHeapCopy(name);
  std::free(layer->pszDescription);
  layer->pszDescription = DBHeapCopy(description);
}

std::string Quoted(const DAOConnection* c, const std::string& name) { return DSQuoteIdentifier(c->database, name); }

// Only "r+", in either case, asks for writing; a null mode and other modes count as reading.
bool ForUpdate(const char* mode) { return mode && strcasecmp(mode, "r+") == 0; }

// ---- open and close ---------------------------------------------------------------

std::string Env(const char* name) {
  const char* value = IMPGetEnv(name);
  std::string text = value ? value : "";
  // toupper is undefined for negative values, so a char above 127 has to pass through unsigned
  // char.
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

// The file kinds are reached through drivers that only read them here.
[[noreturn]] void WritingNotAvailable(const char* format, DAOSourceKind source) {
  const char* what = source == DAO_SOURCE_ACCESS  ? "Access databases"
                     : source == DAO_SOURCE_EXCEL ? "Excel workbooks"
                                                  : "Paradox tables";
  Report(format,
         Refusal(std::string("writing ") + what + " is not available on this platform: their readers only read"));
}

DSConnection* ConnectFile(const std::string& driver, const DAOAttempt& attempt, DSDiagnostic* d) {
  // These characters have a meaning in an ODBC connection string: a ';' in the name would end the
  // DBQ value and turn the rest into further keywords.
  if (attempt.name.find_first_of(";{}") != std::string::npos) {
    *d = Refusal("the file name holds ';', '{' or '}'");
    return nullptr;
  }
  std::string connection = "DRIVER=" + driver + ";DBQ=" + attempt.name;
  if (!attempt.connect.empty()) connection += ";FORMAT=" + attempt.connect.substr(0, attempt.connect.size() - 1);
  return DSConnect(connection, d, true);
}

// Tries the attempts through DAOFirstOpened, the callback telling whether one connected. The
// attempts share one diagnostic, so the report describes the latest one that filled it. The result
// is never null, since Report does not return.
DSConnection* ConnectLadder(const std::string& driver, const std::vector<DAOAttempt>& attempts, const char* failure) {
  DSConnection* database = nullptr;
  DSDiagnostic last;
  DAOFirstOpened(attempts, [&](const DAOAttempt& a) {
    database = ConnectFile(driver, a, &last);
    return database != nullptr;
  });
  if (!database) Report(failure, last);
  return database;
}

// Picks the driver by the kind of source. Failures are reported rather than returned; null comes
// back only for a kind not listed here. ODBC sources may be opened for update, while the three
// file kinds refuse that before they try to connect.
DSConnection* Connect(const DAOName& name, const char* mode) {
  DSDiagnostic d;
  switch (name.kind) {
    case DAO_SOURCE_ODBC: {
      // No login dialog here: a missing value fails the connection, and
      // nothing is kept that could fail later opens.
      DSConnection* database = DSConnect(name.connection, &d, !ForUpdate(mode));
      if (!database) Report("FAILED to connect to ODBC database. '%s'.\n", d);
      return database;
    }
    case DAO_SOURCE_ACCESS: {
      if (ForUpdate(mode)) WritingNotAvailable("FAILED to connect to MS Access database. '%s'.\n", name.kind);
      DSConnection* database = ConnectFile("MDBTools", {"", name.database}, &d);
      // The source's own number 3031 selects the message about a password; other numbers get the
      // general one.
      if (!database)
        Report(d.native == 3031 ? "MS Access database is PASSWORD protected. '%s'.\n"
                                : "FAILED to connect to MS Access database. '%s'.\n",
               d);
      return database;
    }
    case DAO_SOURCE_EXCEL:
      if (ForUpdate(mode)) WritingNotAvailable("FAILED to connect to MS Excel. '%s'.\n", name.kind);
      return ConnectLadder("FreeXL", DAOExcelAttempts(name.database), "FAILED to connect to MS Excel. '%s'.\n");
    case DAO_SOURCE_PARADOX:
      if (ForUpdate(mode)) WritingNotAvailable("FAILED to connect to Paradox. '%s'.\n", name.kind);
      return ConnectLadder("pxlib", DAOParadoxAttempts(name.database), "FAILED to connect to Paradox. '%s'.\n");
    default:
      return nullptr;
  }
}

// Lists the source's tables afresh on each call, so a table created since the last call can be
// found by TableNamed.
std::vector<DSTable> Tables(DAOConnection* c) {
  std::vector<DSTable> tables;
  DSDiagnostic d;
  if (!DSListTables(c->database, &tables, &d)) Report("FAILED to open recordset. ERROR: '%s'.\n", d);
  return tables;
}

// The source's name of a table named like `name` (without regard to case),
// "" when there is none.
std::string TableNamed(DAOConnection* c, const std::string& name) {
  // Entries whose type gives negative attributes are passed over, as BuildLayers does. The
  // source's own spelling is returned, because it gets quoted in later statements.
  for (const DSTable& t : Tables(c))
    if (DAOTableAttributes(t.type) >= 0 && strcasecmp(t.name.c_str(), name.c_str()) == 0) return t.name;
  return "";
}

FILE* OpenBody(const char* path, const char* mode) {
  DAOName name;
  std::string reason;
  const DAOLogin defaults{Env("ODBCUSER"), Env("ODBCPASSWD"), Env("ODBCDATABASE"), Env("ODBCDATASOURCENAME")};
  // The environment values serve as login defaults for the parser. Its outcomes differ on purpose:
  // a name that is not ours returns null silently, so the open simply does not apply, while a
  // wrong symbol or a refused name raises an error.
  const int parsed = DAOParseName(path, IMPGetCWD(), defaults, &name, &reason);
  if (parsed == DAO_NAME_NONE) return nullptr;
  if (parsed == DAO_NAME_WRONG_SYMBOL) {
    IMPError(101, IMP_ERROR, "%s", reason.c_str());
    return nullptr;
  }
  if (parsed == DAO_NAME_REFUSED) Report("FAILED to connect to ODBC database. '%s'.\n", Refusal(reason));
  // The unique_ptr holds the record until it is linked, so the early return below closes the
  // connection through the destructor.
  auto record = std::make_unique<DAOConnection>();
  record->database = Connect(name, mode);
  record->source = name.kind;
  record->kind = name.kindText;
  record->hasTable = name.hasTable;
  record->table = name.table;
  // This lookup needs the connection already stored in the record. An Access source with a
  // GDB_GeomColumns table takes its geometry from that catalogue.
  if (name.kind == DAO_SOURCE_ACCESS && !TableNamed(record.get(), "GDB_GeomColumns").empty())
    record->form = kFormMetadata;
  FILE* fp = static_cast<FILE*>(fpAlloc(name.handleName.c_str(), name.format, nullptr));
  if (!fp) return nullptr;
  if (ForUpdate(mode)) fpSETflag(fp, FPF_WRITE);
  record->handle = fp;
  // Linked last, once handle and connection are both set, so the list holds complete records.
  record->next = gConnections;
  gConnections = record.release();
  return fp;
}

FILE* DAOOpen(const char* path, const char* mode) {
  return IMPTrapCallValue(static_cast<FILE*>(nullptr), [&] { return OpenBody(path, mode); });
}

int DAOClose(FILE* fp) {
  IMPTrapCallBody([&] {
    DAOConnection* c = Find(fp);
    if (!c) return;
    // Find has just moved the data set to the head, so replacing the head by its successor unlinks
    // exactly this one. It is unlinked before it is deleted, and the handle is released after
    // that.
    gConnections = c->next;
    delete c;
    fpDealloc(fp);
  });
  return 0;
}

// ---- layers -------------------------------------------------------------------------

const DSValue* ValueAt(const DSRecordset* rs, const std::string& column) {
  // The column is looked up by name on each call, without regard to case. Null means there is no
  // such column, which NumberOf and IntegerOf turn into 0.
  const std::vector<DSColumn>& columns = DSColumns(rs);
  for (size_t i = 0; i < columns.size(); ++i)
    if (strcasecmp(columns[i].name.c_str(), column.c_str()) == 0) return DSGetValue(rs, static_cast<int>(i));
  return nullptr;
}

// Reads a value as a double whatever its kind. Null, missing and binary values give 0, and so does
// a text that does not begin with a number.
double NumberOf(const DSValue* v) {
  if (!v) return 0.0;
  switch (v->kind) {
    case DSValue::Integer:
      return static_cast<double>(v->integer);
    case DSValue::Real:
    case DSValue::Date:
      return v->real;
    case DSValue::Decimal:
      return ADODecimalAsDouble(v->decimal);
    case DSValue::Text:
      return std::atof(v->bytes.c_str());
    default:
      return 0.0;
  }
}

// A whole number of a value; a real beyond the range of 64 bits (or not a
// number) would make the conversion undefined, so it is held to the range.
int64_t IntegerOf(const DSValue* v) {
  // Integers are returned directly, since the way through a double would lose digits beyond 2 to
  // the power 53.
  if (v && v->kind == DSValue::Integer) return v->integer;
  const double d = NumberOf(v);
  if (std::isnan(d)) return 0;
  // The limit lies slightly below the largest 64-bit value, about 9.223e18, so whatever passes
  // both tests converts without overflow.
  if (d >= 9.2e18) return INT64_MAX;
  if (d <= -9.2e18) return INT64_MIN;
  return static_cast<int64_t>(d);
}

// Closes a recordset at the end of its scope, for queries that live only within one function; a
// layer's lasting recordset belongs to DAOLayerInfo.
struct Recordset {
  DSRecordset* rs = nullptr;
  ~Recordset() { DSCloseRecordset(rs); }
};

// Opens a query the plug-in made itself, every name in it quoted.
DSRecordset* OpenQuery(DAOConnection* c, const std::string& query) {
  DSDiagnostic d;
  DSRecordset* rs = DSOpenRecordset(c->database, query, &d);
  if (!rs) Report("FAILED to open recordset. ERROR: '%s'.\n", d);
  return rs;
}

// Asks the source for the count each time. DAOSetShape depends on a fresh number to tell a new
// record from an existing one.
int64_t RecordCount(DAOConnection* c, const std::string& table) {
  Recordset count{OpenQuery(c, "SELECT COUNT(*) FROM " + Quoted(c, table))};
  return IntegerOf(DSGetValue(count.rs, 0));
}

// Long texts take the display width of their longest value among the
// first records.
void EstimateTextWidths(DAOConnection* c, GDBLayer_t* layer) {
  // Needs the fields from DefineFields. Only text fields of width 255 are looked at, and the table
  // is queried only if there is one. The query is separate, so the layer's own recordset keeps its
  // position.
  DAOLayerInfo* info = InfoOf(layer);
  std::vector<int> wide;
  for (int i = 0; i < layer->nFields; ++i) {
    int decimals = 0, right = 1;
    if (GDBGetFieldType(layer, i) == GDB_FIELD_STRING && GDBGetFieldWidth(layer, i, &decimals, &right) == 255)
      wide.push_back(i);
  }
  if (wide.empty()) return;
  Recordset rows{OpenQuery(c, "SELECT * FROM " + Quoted(c, info->table))};
  std::vector<std::vector<std::string>> values(wide.size());
  DSDiagnostic d;
  // At most 25 records are sampled, so a longer text further down does not widen the field. A
  // failed move ends the sampling quietly, and the widths come from what was read so far.
  for (int n = 0; n < 25 && !DSAtEnd(rows.rs); ++n) {
    for (size_t k = 0; k < wide.size(); ++k)
      if (const DSValue* v = DSGetValue(rows.rs, wide[k]))
        if (v->kind == DSValue::Text) values[k].push_back(v->bytes);
    if (!DSMoveNext(rows.rs, &d)) break;
  }
  for (size_t k = 0; k < wide.size(); ++k) {
    int decimals = 0, right = 1;
    // The present format is read again just to keep its alignment, while the width is replaced.
    GDBGetFieldWidth(layer, wide[k], &decimals, &right);
    GDBSetFieldFormat(layer, wide[k], GDBGenFieldFormat(GDB_FIELD_STRING, DAOTextDisplayWidth(values[k]), 0, right));
  }
}

// Turns the recordset's columns into fields in the same order, so field i is column i; DAOGetShape
// fetches its values by that index. Must run once, after info->recordset is set.
void DefineFields(DAOConnection* c, GDBLayer_t* layer) {
  DAOLayerInfo* info = InfoOf(layer);
  const std::vector<DSColumn>& columns = DSColumns(info->recordset);
  for (size_t i = 0; i < columns.size(); ++i) {
    const DSColumn& column = columns[i];
    const int type = DAOTypeOfColumn(column.type);
    const DAOFieldRule rule = DAOFieldRuleFor(type, column.size);
    // A column of no field type of its own keeps its place as an empty text.
    const int fieldType = rule.type ? rule.type : GDB_FIELD_STRING;
    // Field names are cut to 63 characters.
    GDBAddAttInfo(layer, column.name.substr(0, 63).c_str(), fieldType, nullptr);
    if (fieldType == GDB_FIELD_STRING)
      GDBSetFieldFormat(layer, static_cast<int>(i), GDBGenFieldFormat(GDB_FIELD_STRING, rule.width, 0, 1));
    info->types.push_back(type);
    info->sourceTypes.push_back(column.type);
    // Both the binary type and the name OBJ_LOC are needed; a text column of that name stays an
    // ordinary field.
    if ((type == DAO_BINARY || type == DAO_LONGBINARY) && strcasecmp(column.name.c_str(), "OBJ_LOC") == 0) {
      info->geometryColumn = static_cast<int>(i);
      c->form = kFormObjLoc;
    }
  }
  // The ring list is a field without a column. Appending it after the loop leaves the indexes of
  // the real columns unchanged, and its type 0 keeps NewValue from writing it.
  if (c->form == kFormObjLoc) {
    GDBAddAttInfo(layer, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
    info->ringField = layer->nFields - 1;
    info->types.push_back(0);
    info->sourceTypes.push_back(0);
  }
}

// A layer appended to the data set's array with its record.
GDBLayer_t* NewLayer(DAOConnection* c) {
  GDBLayer_t* layer = GDBIncreaseLayerArray(c->handle, &c->layers, &c->layerCount);
  auto* info = new DAOLayerInfo;
  info->connection = c;
  // The array has already grown by this layer, so the first one gets ordinal 0.
  info->ordinal = c->layerCount - 1;
  layer->pDriverData = info;
  return layer;
}

// Makes the layer of one table. A table name that was part of the data set's name (odbcTable) is
// queried as given, whereas a listed ODBC name first loses its owner. The recordset is opened
// before the layer is added, so a table that cannot be opened leaves no empty layer behind.
void MakeLayer(DAOConnection* c, const std::string& table, bool odbcTable) {
  const std::string query = c->source == DAO_SOURCE_ODBC && !odbcTable ? DAOWithoutOwner(table) : table;
  DSDiagnostic d;
  DSRecordset* rs = DSOpenRecordset(c->database, "SELECT * FROM " + Quoted(c, query), &d);
  if (!rs) {
    // Number 3274 gets a message of its own about the primary key that Paradox files need; if that
    // call returns, the general report follows.
    if (d.present && d.native == 3274) {
      std::string text;
      DAOErrorText(d, &text);
      IMPError(11, IMP_ERROR,
               "FAILED to open recordset for file '%s'.\nGDB requires all PARADOX files from the selected directory to "
               "\nhave a Primary Key Field.\n",
               table.c_str());
    }
    Report("FAILED to open recordset. ERROR: '%s'.\n", d);
  }
  GDBLayer_t* layer = NewLayer(c);
  // From here on the layer's record owns the recordset, so it is closed with the data set even if
  // a later step fails.
  DAOLayerInfo* info = InfoOf(layer);
  info->recordset = rs;
  info->table = query;
  info->tableExists = true;
  layer->nReadCacheSize = 60000;
  const std::string name = DAOLayerName(table, c->source, odbcTable);
  SetNames(layer, name, name);
  DefineFields(c, layer);
  _GDBSetNumShapes(layer, static_cast<int>(RecordCount(c, query)));
  // Comes after DefineFields, because it picks its candidates by the field formats set there.
  EstimateTextWidths(c, layer);
}

// Builds the layers once; a table that cannot be read ends the listing
// with the layers made so far, the data set staying open.
void BuildLayers(DAOConnection* c) {
  if (c->built) return;
  // Set before the work starts: were it set afterwards, a listing broken off by an error would run
  // again and append the same tables a second time.
  c->built = true;
  // With a table in the data set's name that table is the single layer built here, and the
  // source's table list is not read.
  if (c->hasTable) {
    MakeLayer(c, c->table, true);
    return;
  }
  std::vector<DSTable> tables = Tables(c);
  const bool excel = c->source == DAO_SOURCE_EXCEL;
  // For workbooks the names are gathered in full before the loop, because DAOIsLayerTable judges a
  // sheet against the whole list.
  std::vector<std::string> sheets;
  if (excel)
    for (const DSTable& t : tables) sheets.push_back(t.name);
  for (const DSTable& t : tables) {
    const int64_t attributes = DAOTableAttributes(t.type);
    // Negative attributes mark a table type that is never a layer; the rules in DAOIsLayerTable
    // then decide about the rest.
    if (attributes < 0 || !DAOIsLayerTable(t.name, attributes, excel, sheets)) continue;
    MakeLayer(c, t.name, false);
  }
}

// Steps a catalogue query and reports a failed move, so the loops in ReadMetadata cannot spin on a
// record that does not advance.
void Next(DSRecordset* rs) {
  DSDiagnostic d;
  if (!DSMoveNext(rs, &d)) Report("FAILED to open recordset. ERROR: '%s'.\n", d);
}

// The layer's row of the geometry catalogue and its spatial reference.
void ReadMetadata(DAOConnection* c, GDBLayer_t* layer) {
  DAOLayerInfo* info = InfoOf(layer);
  // The catalogue is read whole and matched here: no table name ever
  // becomes part of a statement's text.
  Recordset rows{OpenQuery(c, "SELECT * FROM " + Quoted(c, "GDB_GeomColumns"))};
  for (; !DSAtEnd(rows.rs); Next(rows.rs)) {
    const DSValue* name = ValueAt(rows.rs, "TableName");
    // Rows for other tables and rows whose name is not text are skipped; the first match is used
    // and ends the search.
    if (!name || name->kind != DSValue::Text || strcasecmp(name->bytes.c_str(), info->table.c_str()) != 0) continue;
    info->kind = DBKindOfShapeType(static_cast<int32_t>(IntegerOf(ValueAt(rows.rs, "ShapeType"))));
    // Point layers get no ring list, since their shapes have no parts.
    if (info->kind == DB_KIND_LINES || info->kind == DB_KIND_POLYGONS) {
      GDBAddAttInfo(layer, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
      info->ringField = layer->nFields - 1;
      info->types.push_back(0);
      info->sourceTypes.push_back(0);
    }
    const DSValue* field = ValueAt(rows.rs, "FieldName");
    // A name that matches no field gives a negative index, and the layer then reads as having no
    // geometry column.
    if (field && field->kind == DSValue::Text) info->geometryColumn = GDBGetFieldIndex(layer, field->bytes.c_str());
    const GDBVertex low{NumberOf(ValueAt(rows.rs, "ExtentLeft")), NumberOf(ValueAt(rows.rs, "ExtentBottom")), 0};
    const GDBVertex high{NumberOf(ValueAt(rows.rs, "ExtentRight")), NumberOf(ValueAt(rows.rs, "ExtentTop")), 0};
    _GDBSetExtents(layer, &low, &high);
    const int64_t srid = IntegerOf(ValueAt(rows.rs, "SRID"));
    Recordset refs{OpenQuery(c, "SELECT * FROM " + Quoted(c, "GDB_SpatialRefs"))};
    for (; !DSAtEnd(refs.rs); Next(refs.rs)) {
      // The reference is matched by number, so an SRID stored as text in one table and as a number
      // in the other still agrees.
      if (IntegerOf(ValueAt(refs.rs, "SRID")) != srid) continue;
      const DSValue* text = ValueAt(refs.rs, "SRTEXT");
      // A missing or non-text SRTEXT is passed on as "UNKNOWN", and the layer still counts as
      // having a projection record.
      EPSGtoProjInfo(text && text->kind == DSValue::Text ? text->bytes.c_str() : "UNKNOWN", &info->projection);
      info->hasProjection = true;
      break;
    }
    return;
  }
}

// Builds the layers on first use, then finds the one whose nSegment equals the number asked for.
// Numbers below 1 or above the layer count give null.
GDBLayer_t* LayerOf(DAOConnection* c, int segment) {
  BuildLayers(c);
  if (segment < 1 || segment > c->layerCount) return nullptr;
  for (int i = 0; i < c->layerCount; ++i)
    if (c->layers[i]->nSegment == segment) return c->layers[i];
  return nullptr;
}

GDBLayer_t* DAOGetLayer(FILE* fp, int segment) {
  return IMPTrapCallValue(static_cast<GDBLayer_t*>(nullptr), [&]() -> GDBLayer_t* {
    DAOConnection* c = Find(fp);
    if (!c) return nullptr;
    GDBLayer_t* layer = LayerOf(c, segment);
    DAOLayerInfo* info = InfoOf(layer);
    // Metadata is read here, per layer and on first request, so a data set with many tables does
    // not pay for all of them at once. The layer is tested first, as info is null without one.
    if (layer && c->form == kFormMetadata && !info->metadataRead && !info->pending) {
      info->metadataRead = true;
      ReadMetadata(c, layer);
    }
    return layer;
  });
}

int DAOSegNext(FILE* fp, int layerType, int after) {
  return IMPTrapCallValue(-1, [&] {
    DAOConnection* c = Find(fp);
    if (layerType != GDB_SEG_VECTOR || !c) return -1;
    BuildLayers(c);
    // Segments count from 1: with 3 layers, a negative or zero start gives 1, 2 gives 3, and 3
    // gives -1.
    const int next = (after < 0 ? 0 : after) + 1;
    return next <= c->layerCount ? next : -1;
  });
}

StringList DAOMetaDataIO(FILE* fp, int mode, int layerType, int segment, StringList) {
  // Answers mode 0 for vector layers only; other modes return null and change nothing.
  if (mode != 0 || layerType != GDB_SEG_VECTOR || !Find(fp)) return nullptr;
  GDBLayer_t* layer = DAOGetLayer(fp, segment);
  DAOLayerInfo* info = InfoOf(layer);
  if (!info) return nullptr;
  StringList list = nullptr;
  // When GDBAddPointLayerMetadata answers with true, its list is returned without a LAYER_TYPE
  // entry from here.
  if (GDBAddPointLayerMetadata(layer, &list)) return list;
  const DBGeometryKind kind = info->connection->form == kFormMetadata ? info->kind : DB_KIND_NONE;
  // A layer with an OBJ_LOC column has geometry but no kind, so DBLayerTypeValue returns null and
  // no entry is set. A layer without geometry is listed as TABLE.
  if (const char* value = DBLayerTypeValue(info->geometryColumn >= 0 || kind != DB_KIND_NONE, kind))
    list = SetAuxEntry(list, "LAYER_TYPE", value);
  return list;
}

int DAOGetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection) {
  DAOConnection* c = ConnectionOf(layer);
  if (!c || !projection) return 0;
  DAOLayerInfo* info = InfoOf(layer);
  // The field names win over the geometry column: lon and lat come first, then x and y or morton,
  // and only then the column's own reference. If none applies, the caller's record is left as
  // passed in.
  if (DBHasFields(layer, "lon", "lat")) {
    Geosys2ProjInfo(projection, "LONG E008", 0, 0, 1, 1);
  } else if (DBHasFields(layer, "x", "y") || DBHasFields(layer, "morton", nullptr)) {
    GetVEMBLStudyAreaProjection(fp2filename(c->handle), projection, nullptr, nullptr, nullptr);
  } else if (info->geometryColumn >= 0) {
    if (c->form == kFormObjLoc)
      Geosys2ProjInfo(projection, "LONG E008", 0, 0, 1, 1);
    else
      *projection = info->hasProjection ? info->projection : ProjInfo_t{};
  }
  // Runs in all cases, including for a record that was just zeroed, and its code is the result.
  return DBNormaliseGeosys(projection);
}

// ---- records and shapes -------------------------------------------------------------

int DAOGetNextShapeId(GDBLayer_t* layer, int after) {
  return IMPTrapCallValue(-1, [&] {
    DAOLayerInfo* info = InfoOf(layer);
    // New layers and cleared ones have no recordset to walk, so the listing is empty for them.
    if (!info || info->pending || !info->recordset) return -1;
    DSDiagnostic d;
    // -1 starts the walk. Otherwise the recordset steps on from where it stands, so the caller has
    // to pass the id it was given last; a cursor of 1 already stands on the first record and needs
    // no move.
    if (after == -1) {
      if (info->cursor != 1 && !DSMoveFirst(info->recordset, 0, &d))
        Report("FAILED to move to record %d. ERROR: '%s'.\n", d);
    } else if (!DSAtEnd(info->recordset) && !DSMoveNext(info->recordset, &d)) {
      Report("FAILED to open recordset. ERROR: '%s'.\n", d);
    }
    // Past the last record the ids from DAOCreateShape follow: with 5 records and ids handed out
    // up to 7, the calls after 5, 6 and 7 return 6, 7 and -1.
    if (DSAtEnd(info->recordset)) {
      info->cursor = -1;
      // Ids handed out for new records that the recordset has not seen.
      return after < info->newIds && info->newIds != 0 ? after + 1 : -1;
    }
    info->cursor = after == -1 ? 1 : after + 1;
    return info->cursor;
  });
}

void PutValue(int type, const DSValue& v, GDBField* field) {
  // These types are settled before the null test, so their fields show the notice even when the
  // value is null.
  switch (type) {
    case DAO_BYTE:
    case DAO_MEMO:
    case DAO_GUID:
      DBSetText(field, "Data Type NOT supported");
      return;
    default:
      break;
  }
  // A null value leaves the field as GDBShapeAlloc made it.
  if (v.kind == DSValue::Null) return;
  switch (type) {
    case DAO_BOOLEAN:
      // True is stored as -1 and false as 0, so readers should test for nonzero rather than for 1.
      field->i = NumberOf(&v) != 0 ? -1 : 0;
      break;
    case DAO_INTEGER:
      field->i = static_cast<int16_t>(IntegerOf(&v));
      break;
    case DAO_LONG:
      field->i = static_cast<int32_t>(IntegerOf(&v));
      break;
    case DAO_SINGLE:
      field->f = static_cast<float>(NumberOf(&v));
      break;
    case DAO_CURRENCY:
    case DAO_DOUBLE:
      field->d = NumberOf(&v);
      break;
    case DAO_DATE:
      // Days past the year 9999 are no calendar date.
      if (v.kind == DSValue::Date && v.real > 0 && v.real < 2958466) DBSetText(field, DAOFormatDate(v.real));
      break;
    case DAO_TEXT:
      if (v.kind == DSValue::Text) DBSetText(field, v.bytes);
      break;
    default:
      break;
  }
}

// Fills the shape's geometry from a blob in the data set's form. OBJ_LOC pairs become a single
// ring; a metadata blob replaces the vertex array and, for several parts, the ring list.
void DecodeGeometry(GDBLayer_t* layer, const std::string& blob, GDBShape* shape) {
  DAOLayerInfo* info = InfoOf(layer);
  const auto* bytes = reinterpret_cast<const uint8_t*>(blob.data());
  if (info->connection->form == kFormObjLoc) {
    std::vector<GDBVertex> vertices;
    for (const auto& pair : DBObjLocPairs(bytes, blob.size())) vertices.push_back(DBObjLocVertex(pair));
    // A blob without pairs adds no ring at all, leaving the shape as allocated.
    if (!vertices.empty()) GDBAddRingToShape(layer, shape, vertices.data(), static_cast<int>(vertices.size()));
    return;
  }
  std::vector<GDBVertex> vertices;
  std::vector<int32_t> starts;
  if (!DBDecodeShapeBlob(info->kind, bytes, blob.size(), &vertices, &starts)) return;
  // The old array is freed and nulled first, so a blob without points leaves a null pointer with
  // the count 0.
  std::free(shape->pasVertices);
  shape->pasVertices = nullptr;
  shape->nVertices = static_cast<int32_t>(vertices.size());
  if (!vertices.empty()) {
    shape->pasVertices = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex) * vertices.size()));
    std::memcpy(shape->pasVertices, vertices.data(), sizeof(GDBVertex) * vertices.size());
  }
  // starts[0] is the number of later parts; with 0 there is a single part, and the ring field
  // keeps its allocated state.
  if (info->ringField < 0 || starts.empty() || starts[0] <= 0) return;
  GDBField& ring = shape->pasRecord[info->ringField];
  std::free(ring.l);
  // The list is stored with its leading count: 3 parts take 3 integers, the count 2 and two
  // starts.
  ring.l = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * starts.size()));
  std::memcpy(ring.l, starts.data(), sizeof(int32_t) * starts.size());
}

// Reads record id, counted from 1, into a new shape that the caller owns. It shares the
// recordset's position with DAOGetNextShapeId, so reading a shape right after its id was listed
// needs no move.
GDBShape* DAOGetShape(GDBLayer_t* layer, int id) {
  return IMPTrapCallValue(static_cast<GDBShape*>(nullptr), [&]() -> GDBShape* {
    DAOLayerInfo* info = InfoOf(layer);
    if (!info || !Find(layer->fp) || id < 1 || !info->recordset) return nullptr;
    DSDiagnostic d;
    if (info->cursor != id) {
      // With the cursor at 4, id 5 is a single step, while id 9 or id 2 seeks from the first
      // record by id - 1. An unknown position of -1 never steps, or id 0 + 1 would be taken for a
      // neighbour.
      const bool moved = info->cursor != -1 && id == info->cursor + 1 ? DSMoveNext(info->recordset, &d)
                                                                      : DSMoveFirst(info->recordset, id - 1, &d);
      info->cursor = id;
      if (!moved) {
        info->cursor = -1;
        std::string text;
        DAOErrorText(d, &text);
        IMPError(11, IMP_ERROR, "FAILED to move to record %d. ERROR: '%s'.\n", id, text.c_str());
      }
    }
    if (DSAtEnd(info->recordset)) {
      info->cursor = -1;
      std::string text;
      DAOErrorText(Refusal("there is no such record"), &text);
      IMPError(11, IMP_ERROR, "FAILED to move to record %d. ERROR: '%s'.\n", id, text.c_str());
    }
    // The owner holds the shape until release passes it to the caller, so leaving the scope early
    // does not leak it.
    GDBOwnedShape owner{layer, GDBShapeAlloc(layer)};
    const int columns = static_cast<int>(DSColumns(info->recordset).size());
    // Bounded by both counts: the field list can be longer than the columns because of RingStart.
    for (int i = 0; i < columns && i < layer->nFields; ++i) {
      const DSValue* v = DSGetValue(info->recordset, i);
      if (!v) continue;
      if (i == info->geometryColumn) {
        if (v->kind != DSValue::Bytes) continue;
        // The geometry field itself carries just this word; the coordinates go into the vertex
        // array. A geometry value that is not binary leaves both untouched.
        DBSetText(&owner.shape->pasRecord[i], "Spatial");
        DecodeGeometry(layer, v->bytes, owner.shape);
        continue;
      }
      PutValue(info->types[static_cast<size_t>(i)], *v, &owner.shape->pasRecord[i]);
    }
    return owner.release();
  });
}

// ---- creation and writing ---------------------------------------------------------

FILE* DAOCreate(const char* path, int, int, int, int, const char*) {
  return IMPTrapCallValue(static_cast<FILE*>(nullptr), [&]() -> FILE* {
    if (!DAOCreateNameKnown(path))
      IMPError(11, IMP_ERROR, "FAILED: Database file: '%s' has an incorrect extention.\n", path ? path : "");
    struct stat st;
    // A new Access file cannot be made here, so a path containing "mdb" that does not exist is
    // refused. Other names continue to the open for update, which has the source exist already.
    if (stat(path, &st) != 0 && std::strstr(path, "mdb"))
      WritingNotAvailable("FAILED to create an MS Access Database. ERROR: '%s'.\n", DAO_SOURCE_ACCESS);
    return OpenBody(path, "r+");
  });
}

GDBLayer_t* DAOCreateLayer(FILE* fp, const char* name, const char* description, const char*) {
  return IMPTrapCallValue(static_cast<GDBLayer_t*>(nullptr), [&]() -> GDBLayer_t* {
    DAOConnection* c = Find(fp);
    if (!c) return nullptr;
    const std::string wanted = description ? description : "";
    // An existing table is matched by the description, which is also the name DAOSetShape prefers
    // for the table. An empty description is not checked.
    if (!wanted.empty() && !TableNamed(c, wanted).empty())
      IMPError(11, IMP_ERROR, "FAILED to create table: %s.\nA table by that name already exists.", wanted.c_str());
    // The source's own tables are built first, so the new layer comes behind them and a later call
    // does not append them after it.
    BuildLayers(c);
    GDBLayer_t* layer = NewLayer(c);
    // No table is created yet; that waits for the first DAOSetShape, when the fields are known.
    InfoOf(layer)->pending = true;
    SetNames(layer, name ? name : "", wanted);
    return layer;
  });
}

// Only judges whether a field may be added and leaves the source alone; CreateTable later reads
// the field list. Float, double, string and integer fields are accepted.
int DAOAddField(GDBLayer_t* layer, const char*, int type, const GDBField*) {
  return IMPTrapCallValue(0, [&] {
    if (GDBGetNumFields(layer) >= 255)
      IMPError(11, IMP_ERROR, "Cannot add more than 255 fields to %s", layer->pszName ? layer->pszName : "");
    return type == GDB_FIELD_FLOAT || type == GDB_FIELD_DOUBLE || type == GDB_FIELD_STRING || type == GDB_FIELD_INTEGER
               ? 1
               : 0;
  });
}

// Hands out an id without touching the source. For a table with 5 counted records the first call
// gives 6 and the next 7; a new layer starts at 1.
int DAOCreateShape(GDBLayer_t* layer, int) {
  DAOLayerInfo* info = InfoOf(layer);
  if (!info) return -1;
  // New ids come after the records a table already holds, so that a new
  // shape never overwrites one of them.
  if (info->newIds == -1) info->newIds = info->tableExists && layer->bShapeCountValid ? layer->nShapes : 0;
  return ++info->newIds;
}

// Runs a statement whose values are bound as parameters, so only quoted identifiers and fixed text
// make up the SQL. A failure is reported with the caller's message.
void Execute(DAOConnection* c, const std::string& statement, const std::vector<DSParameter>& parameters,
             const char* failure) {
  DSDiagnostic d;
  if (!DSExecute(c->database, statement, parameters, nullptr, &d)) Report(failure, d);
}

int FieldWidth(const GDBLayer_t* layer, int i) {
  int decimals = 0, right = 1;
  return GDBGetFieldWidth(layer, i, &decimals, &right);
}

// Creates the table from the layer's fields and records it in the layer's info. Those entries are
// set only after the statement has succeeded, so a failed creation is tried again with the next
// shape.
void CreateTable(DAOConnection* c, GDBLayer_t* layer, const std::string& table) {
  DAOLayerInfo* info = InfoOf(layer);
  const std::string problem = DAOTableNameProblem(table, c->kind);
  if (!problem.empty()) IMPError(11, IMP_ERROR, "%s", problem.c_str());
  // The layer takes the table's name when the two differ by more than case.
  if (strcasecmp(layer->pszName ? layer->pszName : "", table.c_str()) != 0) SetNames(layer, table, table);
  std::string sql = "CREATE TABLE " + Quoted(c, table) + " (";
  std::vector<int> types;
  std::string first;
  for (int i = 0; i < layer->nFields; ++i) {
    const DAOColumnSpec column = DAOColumnFor(GDBGetFieldType(layer, i), FieldWidth(layer, i), c->kind);
    types.push_back(column.type);
    // A field that no column type can hold is left out of the statement but keeps its type 0 in
    // the list.
    if (!column.type) continue;
    const std::string name = Quoted(c, DAOFieldNameFor(layer->pasFieldDefn[i].pszName, c->kind));
    if (first.empty()) first = name;
    // The opening bracket as last character shows that no column has been added yet, so the comma
    // is left out there.
    sql += (sql.back() == '(' ? "" : ", ") + name + " " + column.sql;
  }
  if (first.empty())
    Report("FAILED to create new table. ERROR: '%s'.\n", Refusal("the layer has no field a column can hold"));
  // Paradox tables need a primary key.
  if (c->kind == "db") sql += ", PRIMARY KEY (" + first + ")";
  Execute(c, sql + ")", {}, "FAILED to create new table. ERROR: '%s'.\n");
  info->types = types;
  info->tableExists = true;
  info->table = table;
}

// The value of field i of a shape as the statement's parameter; a field
// without column, the geometry and the ring list are left as stored.
ADOValue NewValue(const GDBLayer_t* layer, int i, const GDBShape* shape) {
  const DAOLayerInfo* info = InfoOf(layer);
  ADOValue v;
  // An index beyond the known types counts as 0, which means the field is kept and not written.
  const int type = i < static_cast<int>(info->types.size()) ? info->types[static_cast<size_t>(i)] : 0;
  const int fieldType = GDBGetFieldType(layer, i);
  if (!type || i == info->geometryColumn || i == info->ringField || fieldType == GDB_FIELD_COUNTED_INT) {
    v.keep = true;
    return v;
  }
  const GDBField& f = shape->pasRecord[i];
  DSParameter& p = v.parameter;
  switch (fieldType) {
    case GDB_FIELD_INTEGER:
      p.kind = DSParameter::Integer;
      p.integer = f.i;
      break;
    case GDB_FIELD_FLOAT:
      p.kind = DSParameter::Real;
      p.real = f.f;
      break;
    case GDB_FIELD_DOUBLE:
      p.kind = DSParameter::Real;
      p.real = f.d;
      break;
    case GDB_FIELD_STRING:
      p.kind = DSParameter::Text;
      // Text is prepared for the field's width and the kind of source before it is bound.
      p.bytes = DAOTextToWrite(f.s, FieldWidth(layer, i), info->connection->kind);
      break;
    default:
      v.keep = true;
      break;
  }
  return v;
}

// Writes one shape as a record, creating the table if needed. The id decides the statement: with 7
// records, id 8 inserts, ids 1 to 7 update, and id 9 or more is refused. It returns 1 once the
// statement has run.
int DAOSetShape(GDBLayer_t* layer, int id, const GDBShape* shape) {
  return IMPTrapCallValue(0, [&] {
    DAOConnection* c = ConnectionOf(layer);
    DAOLayerInfo* info = InfoOf(layer);
    if (!c || !shape || id < 1) return 0;
    std::string table = info->table;
    if (!info->tableExists || !info->openedForWriting) {
      // The table name comes from the description, then from the layer's name, and last from the
      // data set's file name.
      table = layer->pszDescription && *layer->pszDescription ? layer->pszDescription
              : layer->pszName && *layer->pszName             ? layer->pszName
                                                              : "";
      if (table.empty()) {
        const char* file = fp2filename(c->handle);
        const char* base = std::strrchr(file, '/');
        table = base ? base + 1 : file;
        // Cut at the first dot, so "/data/roads.v2.dsn" gives "roads"; a name without a dot stays
        // whole.
        table = table.substr(0, table.find('.'));
      }
    }
    if (!info->tableExists) {
      // A table of that name may already be in the source without regard to case; it is then
      // written to under its own spelling instead of being created.
      const std::string found = TableNamed(c, table);
      if (!found.empty()) {
        table = found;
        info->tableExists = true;
        info->table = found;
      }
    }
    if (!info->tableExists) CreateTable(c, layer, table);
    info->openedForWriting = true;
    const char* failure = "FAILED to manipulate recordset. ERROR: '%s'.\n";
    // Opened afresh rather than using the layer's recordset, so it shows the table's present
    // columns and leaves the reading position alone.
    Recordset rows{OpenQuery(c, "SELECT * FROM " + Quoted(c, info->table))};
    const std::vector<DSColumn>& columns = DSColumns(rows.rs);
    // A layer that has just adopted an existing table knows no types yet, and NewValue would then
    // keep every field; the missing ones come from the columns.
    if (info->types.size() < columns.size())
      for (size_t i = info->types.size(); i < columns.size(); ++i)
        info->types.push_back(DAOTypeOfColumn(columns[i].type));
    std::vector<std::string> names;
    std::vector<ADOValue> values;
    for (size_t i = 0; i < columns.size() && static_cast<int>(i) < layer->nFields; ++i) {
      names.push_back(Quoted(c, columns[i].name));
      values.push_back(NewValue(layer, static_cast<int>(i), shape));
    }
    // Counted now, after a possible creation, so the first shape of a new table sees 0 records and
    // is inserted as id 1.
    const int64_t count = RecordCount(c, info->table);
    ADOStatement statement;
    if (id == count + 1) {
      statement.text = "INSERT INTO " + Quoted(c, info->table) + " (";
      std::string marks;
      for (size_t i = 0; i < values.size(); ++i) {
        // Kept values are skipped in names, marks and parameters alike, so the three stay in step.
        if (values[i].keep) continue;
        statement.text += (marks.empty() ? "" : ", ") + names[i];
        marks += marks.empty() ? "?" : ", ?";
        statement.parameters.push_back(values[i].parameter);
      }
      if (marks.empty()) Report(failure, Refusal("the shape has no value a column can hold"));
      statement.text += ") VALUES (" + marks + ")";
    } else if (id > count + 1) {
      // Records are written in order: a gap would leave an empty record.
      Report(failure, Refusal("there is no record " + std::to_string(id)));
    } else {
      DSDiagnostic d;
      // Records are addressed by position, so id 3 skips 2. Standing at the end afterwards means
      // there is no such record.
      if (!DSMoveFirst(rows.rs, id - 1, &d) || DSAtEnd(rows.rs)) Report(failure, d.present ? d : Refusal("no record"));
      // The record's present values go to ADOUpdateStatement, because a position alone cannot name
      // a record in SQL; the statement has to recognise it by its contents.
      std::vector<ADOValue> current;
      for (size_t i = 0; i < names.size(); ++i) {
        ADOColumnRole role;
        role.type = columns[i].type;
        role.ring = static_cast<int>(i) == info->ringField;
        const DSValue* v = DSGetValue(rows.rs, static_cast<int>(i));
        current.push_back(v ? ADOCurrentValue(role, *v) : ADOValue{});
      }
      if (!ADOUpdateStatement(Quoted(c, info->table), names, values, current, &statement))
        Report(failure, Refusal("no column of the record can tell it from the others"));
    }
    Execute(c, statement.text, statement.parameters, failure);
    // Forgets the reading position, so the next DAOGetShape seeks anew instead of trusting a
    // record fetched before the write.
    info->cursor = -1;
    return 1;
  });
}

// Drops the layer's table and forgets all that was derived from its columns. The layer itself
// stays, so that new fields and shapes can be added to it.
int DAOClearLayer(GDBLayer_t* layer) {
  return IMPTrapCallValue(0, [&] {
    DAOConnection* c = ConnectionOf(layer);
    DAOLayerInfo* info = InfoOf(layer);
    if (!c) return 0;
    // A layer that was neither read from a table nor written has nothing to drop; only its field
    // list is freed.
    if (info->recordset || info->openedForWriting) {
      // The recordset is closed before its table is dropped, and nulled so that the destructor
      // does not close it again.
      DSCloseRecordset(info->recordset);
      info->recordset = nullptr;
      Execute(c, "DROP TABLE " + Quoted(c, info->table), {}, "FAILED to manipulate recordset. ERROR: '%s'.\n");
      // The next write makes the table again, with the fields then given.
      info->tableExists = false;
      info->openedForWriting = false;
      // The type lists and column indexes belong to the old fields, which are freed below; kept,
      // they would point into the next set of fields.
      info->types.clear();
      info->sourceTypes.clear();
      info->geometryColumn = -1;
      info->ringField = -1;
      // 0 rather than -1, so DAOCreateShape restarts at 1 and does not continue from the layer's
      // old shape count.
      info->newIds = 0;
      info->cursor = -1;
    }
    GDBFreeAttInfo(layer);
    return 1;
  });
}

}  // namespace

// The module's exported entry, with C linkage and default visibility so that it can be looked up
// by its plain name. It fills the caller's record and returns it; a null record comes back
// unchanged.
extern "C" __attribute__((visibility("default"))) GDBInfo_s* DAOFULLRegister(GDBInfo_s* record) {
  if (!record) return record;
  record->Open = DAOOpen;
  record->Close = DAOClose;
  record->Create = DAOCreate;
  record->CreateLayer = DAOCreateLayer;
  record->GetLayer = DAOGetLayer;
  record->ClearLayer = DAOClearLayer;
  record->SegNext = DAOSegNext;
  record->GetProjectionInfo = DAOGetProjectionInfo;
  record->CreateShape = DAOCreateShape;
  record->GetNextShapeId = DAOGetNextShapeId;
  record->GetShape = DAOGetShape;
  record->SetShape = DAOSetShape;
  record->AddField = DAOAddField;
  record->MetaDataIO = DAOMetaDataIO;
  // These entries are cleared explicitly, so nothing left in the record from before is called for
  // this format.
  record->SizeInfo = nullptr;
  record->Sync = nullptr;
  record->GetRecord = nullptr;
  record->SetRecord = nullptr;
  return record;
}
