// The VEMBL internal table driver: the table and column records of the study-area database, the fixed-size
// records of the data file by their column type codes, Morton-coded point positions, deletions packed at close,
// columns added and removed by rewriting the file beside itself, and tables created and deleted with their
// records.
#include "base/gdbfrmts/vembl/tbb.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/aggregate.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/common/replacement.h"
#include "base/gdbfrmts/common/textlines.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/vembl/studyarea.h"
#include "base/gdbfrmts/vembl/trnseam.h"
#include "base/gdbfrmts/vembl/vemblstore.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/proj/gctpconv.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// Keeps a table in two places that must agree: fixed-size binary records with column codes in the
// data file, and names, descriptions and print widths in the study-area database. OpenTable pairs
// both column lists by order. Fields added are not stored at once; Restructure registers them and
// has Rewrite rebuild the file before the next record is read or written. Deleted columns and
// records are flagged first, the records going when Close packs the file. Database work runs
// inside a VEMBLStudyAreaScope and depends on FindTable having made the table current.
constexpr uint32_t kMagic = 0x789AFEDC;
// Study-area records of tables and their columns.
enum { kTableRecord = 9, kTableKey = 9000, kColumnRecord = 10, kTablesSet = 20002, kColumnsSet = 20006 };
// Both records begin with the name in 9 bytes and the description in 40. A column record goes on
// with its number at 50, its type code at 52 and its print width as a float at 54.
constexpr size_t kTableRecordSize = 80, kColumnRecordSize = 88, kDescriptionSize = 40;
constexpr int kQuadSpan = 32768;
// Stored in a text column for a null string, so that it can be told from an empty one; ReadValue
// turns it back into null.
const char kMissing[] = "__**MISSING**__";

// One column as it lies in the file. The code decides the size, and SetOffsets derives bytes and
// offset from it. A deleted column keeps its place in the layout until Rewrite drops it.
struct Column {
  int code = 0;
  int bytes = 0;
  int offset = 0;
  bool deleted = false;
};

struct TBBFile {
  TBBFile* next = nullptr;
  // Stays the same for as long as the table is open, while Rewrite replaces the stream behind it.
  FILE* handle = nullptr;  // the open-file handle callers hold
  FILE* stream = nullptr;  // the data file
  std::string path, table;
  bool writable = false;
  GDBLayer_t** layers = nullptr;
  int layerCount = 0;
  std::vector<Column> columns;   // every column the file holds, in order
  std::vector<int> fieldColumn;  // the column of each layer field
  // The distance from one record to the next, taken from the file's header. On opening it may
  // exceed the sum of the columns but not fall short of it.
  int recordSize = 0;
  // The 8 fixed header bytes plus 2 for each column code; a new file without columns has just the
  // 8.
  int64_t dataOffset = 8;
  // The highest id in use. It includes records flagged as deleted and those handed out by
  // CreateShape but not yet written.
  int records = 0;
  std::vector<char> deleted;  // per record, made at the first deletion
  int deletedColumns = 0;     // flagged, still in the file
  void* morton = nullptr;     // quad to map units, when the table has one
  GDBLayer_t* Layer() const { return layerCount ? layers[0] : nullptr; }
};

TBBFile* gFiles = nullptr;

// After a successful Promote the table looked for heads the list, so the head is the result.
TBBFile* Find(const void* fp) { return fp && fpValidate(fp) && Promote(fp, &gFiles) ? gFiles : nullptr; }
// The table behind a layer, or null when the layer is not the one this driver made for that
// handle.
TBBFile* OwnerOf(const GDBLayer_t* layer) {
  TBBFile* f = layer ? Find(layer->fp) : nullptr;
  return f && f->Layer() == layer ? f : nullptr;
}

// Raises error 2 with the message; the trap unwinds from here.
void Fail(const char* message) { IMPError(2, IMP_ERROR, "%s", NLSLookup(message)); }

// Builds numbers byte by byte, low byte first, so the file reads the same whatever the machine's
// byte order: 0x34 0x12 gives 0x1234.
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
void Put16(uint8_t* p, uint16_t v) { p[0] = static_cast<uint8_t>(v), p[1] = static_cast<uint8_t>(v >> 8); }
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Bytes a column of the type code takes in a record.
int ColumnBytes(int code) {
  switch (code) {
    case 1:
      return 8;
    case 2:
    case 7:
      return 2;
    case 8:
    case 9:
      return 1;
    default:
      // From 11 up the code holds a text's length plus 20, and one byte is added for the ending
      // zero: code 32 takes 13 bytes for 12 characters. Codes 11 to 20 come out at that one byte.
      return code > 10 ? std::max(code - 20, 0) + 1 : 4;
  }
}

int FieldType(int code) {
  if (code == 0) return GDB_FIELD_FLOAT;
  // Code 10 is shown as a double although it takes 4 bytes in the file; ReadValue gives 0 for it
  // and WriteValue leaves its bytes alone.
  if (code == 1 || code == 10) return GDB_FIELD_DOUBLE;
  return code > 10 ? GDB_FIELD_STRING : GDB_FIELD_INTEGER;
}

// The code a new column of the field type is given.
int NewColumnCode(int type) {
  switch (type) {
    case GDB_FIELD_FLOAT:
      return 0;
    case GDB_FIELD_DOUBLE:
      return 1;
    case GDB_FIELD_STRING:
      // A new text column gets 81 bytes by ColumnBytes: 80 characters and the ending zero.
      return 100;
    default:
      return 3;
  }
}

void SetOffsets(std::vector<Column>& columns, int* recordSize) {
  // Packs the columns without gaps. Codes 0, 1 and 2 land at 0, 4 and 12 and make a record of 14
  // bytes, so values may be unaligned and are copied with memcpy or byte by byte.
  int at = 0;
  for (Column& c : columns) {
    c.bytes = ColumnBytes(c.code);
    c.offset = at;
    at += c.bytes;
  }
  *recordSize = at;
}

std::string TextAt(const char* record, size_t offset, size_t size) {
  // A field filled to its full size has no ending zero, so the search for one stops at the size.
  const char* p = record + offset;
  return std::string(p, strnlen(p, size));
}

// Opens the study area of the path for the scope, or not at all.

// Makes the table's record current and the owner of its columns; false
// when the library has no such table.
bool FindTable(const std::string& table) {
  char key[9] = {};
  // Keys are 8 characters padded with zeros, so a longer name is found by its first 8. The study
  // area must be open, and member calls after this one refer to the table found here.
  std::strncpy(key, table.c_str(), 8);
  return VDBKeyFind(kTableKey, key) == VDB_OK && VDBSetOwner(kColumnsSet) == VDB_OK;
}

void ReadAt(TBBFile* f, int64_t offset, void* buffer, int64_t count) {
  // A short read raises an error, so code after this call can count on a full buffer.
  if (DKRead(f->stream, buffer, offset, count) != count) Fail("@ErrReadingTBBfile:Error reading tbb file.");
}

// Ids start at 1. With data from 14 and records of 14 bytes, id 3 lies at 14 + 2 * 14 = 42. The
// product is taken in 64 bits so that it holds for large files.
int64_t RecordOffset(const TBBFile* f, int id) { return f->dataOffset + int64_t{id - 1} * f->recordSize; }

// ---- values ----

void ReadValue(const Column& c, int type, const uint8_t* p, GDBField* value) {
  // p points at the column's own bytes within the record. For a text the old string is freed
  // first, so the value passed in must be zeroed or own a string from the heap.
  switch (c.code) {
    case 0: {
      float v;
      std::memcpy(&v, p, 4);
      value->f = v;
      return;
    }
    case 1: {
      std::memcpy(&value->d, p, 8);
      return;
    }
    case 2:
    case 7:
      // The signed cast restores negative numbers, so 0xFFFF gives -1; one-byte columns below stay
      // unsigned, 0 to 255.
      value->i = static_cast<int16_t>(Get16(p));
      return;
    case 3:
    case 4:
    case 5:
    case 6:
      value->i = static_cast<int32_t>(Get32(p));
      return;
    case 8:
    case 9:
      value->i = p[0];
      return;
    case 10:
      // Such columns are kept as they are, never read.
      value->d = 0;
      return;
    default:
      break;
  }
  if (type != GDB_FIELD_STRING) return;
  const size_t width = static_cast<size_t>(c.bytes - 1);
  const char* text = reinterpret_cast<const char*>(p);
  // WriteValue cuts the mark to the column's width, so only that much can be compared: a column of
  // 5 characters holds "__**M".
  const size_t compared = std::min(width, sizeof kMissing - 1);
  std::free(value->s);
  value->s = nullptr;
  if (compared > 0 && std::strncmp(text, kMissing, compared) == 0) return;
  // Room for the full width and an ending zero, since a text that fills the column has no zero of
  // its own within that width.
  value->s = static_cast<char*>(std::malloc(width + 1));
  const size_t length = strnlen(text, width);
  std::memcpy(value->s, text, length);
  value->s[length] = '\0';
}

template <class T>
T Held(double v) {
  // NaN fails the comparison with itself and becomes 0. Other values are rounded and held to the
  // type's range before the cast, which would be undefined outside it: 40000.6 becomes 32767 as a
  // 16-bit number.
  if (!(v == v)) return 0;
  v = std::round(v);
  v = std::clamp(v, static_cast<double>(std::numeric_limits<T>::min()),
                 static_cast<double>(std::numeric_limits<T>::max()));
  return static_cast<T>(v);
}

// A number field's value (0 for a text, which no numeric column holds).
double Number(int type, const GDBField& v) { return GDBGetValue(GDBFatField{type, v}); }

void WriteValue(const Column& c, int type, const GDBField& v, uint8_t* p) {
  // The column's code, not the field's type, decides the form on disk, so most values pass through
  // this one double.
  const double x = Number(type, v);
  switch (c.code) {
    case 0: {
      const float f = static_cast<float>(x);
      std::memcpy(p, &f, 4);
      return;
    }
    case 1:
      std::memcpy(p, &x, 8);
      return;
    case 2:
    case 7:
      Put16(p, static_cast<uint16_t>(Held<int16_t>(x)));
      return;
    case 3:
    case 4:
    case 5:
    case 6:
      Put32(p, static_cast<uint32_t>(type == GDB_FIELD_INTEGER ? v.i : Held<int32_t>(x)));
      return;
    case 8:
    case 9:
      p[0] = Held<uint8_t>(x);
      return;
    case 10:
      // Leaves the record's bytes untouched. SetShape has loaded the old record beforehand, so the
      // column keeps its contents.
      return;
    default:
      break;
  }
  const size_t width = static_cast<size_t>(c.bytes - 1);
  // Clears the whole column, so that a shorter text leaves nothing of the old one behind and the
  // last byte stays zero.
  std::memset(p, 0, static_cast<size_t>(c.bytes));
  std::string text;
  if (type == GDB_FIELD_STRING) {
    text = v.s ? v.s : kMissing;
  } else {
    char number[64];
    // A number going into a text column is written out with up to 15 significant digits and cut to
    // the width like any text.
    std::snprintf(number, sizeof number, "%.15g", x);
    text = number;
  }
  std::memcpy(p, text.data(), std::min(width, text.size()));
}

// ---- the study-area records ----

// A field's print width and decimals as the float w.d of a column record,
// negative when left-justified.
float PrintWidth(const GDBDefn& d) {
  const char* format = d.pszFormat;
  if (!format || !*format) return 0;
  // Starts after the percent sign and stops at the first character that is no part of a number:
  // "%-10.3f" gives -10.3.
  return static_cast<float>(std::atof(format + 1));
}

// Registers the layer's fields that the file has no column for yet.
void AddColumnRecords(TBBFile* f, size_t first, const std::vector<int>& codes) {
  // Creates a database record for each layer field from first on; codes[0] belongs to field first.
  // Nothing in the data file changes here.
  GDBLayer_t* layer = f->Layer();
  VEMBLStudyAreaScope area(f->path.c_str());
  if (!area.open) Fail("@CantOpenVemblLIBVEMBLDAT:Can not open vembl library (vembl.dat)");
  if (!FindTable(f->table)) Fail("@TableFileNotFoundInLIB:Table file not found in library");
  int64_t count = 0;
  // The numbers of the new columns continue from the members already in the set.
  VDBMemberCount(kColumnsSet, &count);
  for (size_t k = first; k < static_cast<size_t>(layer->nFields); ++k) {
    const GDBDefn& d = layer->pasFieldDefn[k];
    const std::string name = d.pszName ? d.pszName : "";
    char record[kColumnRecordSize] = {};
    // Walks all columns of the table before adding one. The walk also meets those connected in
    // earlier rounds, so two new fields whose names agree in their first 8 characters clash as
    // well.
    for (int s = VDBFirstMember(kColumnsSet); s == VDB_OK; s = VDBNextMember(kColumnsSet)) {
      VDBRecRead(record, sizeof record, nullptr);
      // Names are kept to 8 characters, so they are compared over those.
      if (strncasecmp(TextAt(record, 0, 9).c_str(), name.c_str(), 8) == 0)
        Fail("@ColumnAlreadyExists:Column already exists");
    }
    std::memset(record, 0, sizeof record);
    // At most 8 characters, which leaves the ninth byte as the ending zero that TextAt looks for.
    std::strncpy(record, name.c_str(), 8);
    const std::string description = d.pszDescription ? d.pszDescription : "";
    std::strncpy(record + 9, description.c_str(), kDescriptionSize);
    Put16(reinterpret_cast<uint8_t*>(record + 50), static_cast<uint16_t>(++count));
    const int code = codes[k - first];
    Put16(reinterpret_cast<uint8_t*>(record + 52), static_cast<uint16_t>(code));
    const float width = PrintWidth(d);
    std::memcpy(record + 54, &width, 4);
    // The record has to exist before it can be connected. The connection then ties it to the table
    // that FindTable made the owner of the set.
    if (VDBFillNew(kColumnRecord, record, sizeof record) != VDB_OK)
      Fail("@CantAddColumnToTable:Can not add column to table");
    if (VDBConnect(kColumnsSet) != VDB_OK) Fail("@CantConnectColumnToTable:Can not connect column to table");
  }
}

// ---- the data file ----

void WriteHeader(ReplacementFile& out, const std::vector<Column>& columns, int recordSize) {
  // 4 bytes of magic number, 2 of record size, 2 of column count and 2 for each code: three
  // columns make a header of 14 bytes.
  std::vector<uint8_t> header(8 + 2 * columns.size());
  Put32(header.data(), kMagic);
  Put16(header.data() + 4, static_cast<uint16_t>(recordSize));
  Put16(header.data() + 6, static_cast<uint16_t>(columns.size()));
  for (size_t j = 0; j < columns.size(); ++j) Put16(header.data() + 8 + 2 * j, static_cast<uint16_t>(columns[j].code));
  out.Write(0, header.data(), static_cast<int64_t>(header.size()));
}

void Reopen(TBBFile* f) {
  FILE* old = f->stream;
  // Cleared before the close, so that a failure on the way cannot leave the table pointing at a
  // closed stream. An error in closing the old file is passed over, as the new one is already in
  // place.
  f->stream = nullptr;
  IMPTrapHere([&] { DKClose(old); });
  f->stream = DKOpen(f->path.c_str(), GDB_FORMAT_PLAIN_FILE, "r+bu");
  if (!f->stream) Fail("@ErrWritingTBBfile:Error writing tbb file.");
}

// Writes the file anew beside itself with the kept columns and those added,
// the records it keeps in id order, and puts it in place.
void Rewrite(TBBFile* f, const std::vector<int>& added, bool dropDeletedRecords) {
  std::vector<Column> columns;
  std::vector<int> from;  // the old column of each new one, -1 for an added one
  for (size_t j = 0; j < f->columns.size(); ++j) {
    // Flagged columns are left out on each rewrite, whether or not deleted records are.
    if (f->columns[j].deleted) continue;
    columns.push_back(f->columns[j]);
    from.push_back(static_cast<int>(j));
  }
  for (int code : added) {
    Column c;
    c.code = code;
    columns.push_back(c);
    from.push_back(-1);
  }
  int recordSize = 0;
  SetOffsets(columns, &recordSize);
  ReplacementFile out(f->path);
  WriteHeader(out, columns, recordSize);
  const int64_t dataOffset = 8 + 2 * static_cast<int64_t>(columns.size());
  // Records really present in the file. CreateShape raises the count without writing, so ids
  // beyond this have no bytes to read and are copied as zeros. The lower bound of 1 avoids a
  // division by zero while the table has no columns.
  const int64_t have = (DKSize(f->path.c_str()) - f->dataOffset) / std::max(f->recordSize, 1);
  std::vector<uint8_t> oldRecord(static_cast<size_t>(f->recordSize)), newRecord(static_cast<size_t>(recordSize));
  std::vector<char> keptDeleted;
  int kept = 0;
  for (int id = 1; id <= f->records; ++id) {
    const bool gone = !f->deleted.empty() && f->deleted[static_cast<size_t>(id - 1)];
    // Dropping records renumbers those behind them: with 2 of 4 deleted, the old 3 and 4 become 2
    // and 3. That is why only Close asks for it.
    if (gone && dropDeletedRecords) continue;
    std::fill(oldRecord.begin(), oldRecord.end(), 0);
    if (f->recordSize > 0 && id <= have) ReadAt(f, RecordOffset(f, id), oldRecord.data(), f->recordSize);
    // Added columns have no source and keep these zeros, which read as 0 or as an empty text.
    std::fill(newRecord.begin(), newRecord.end(), 0);
    for (size_t j = 0; j < columns.size(); ++j)
      if (from[j] >= 0)
        std::memcpy(&newRecord[static_cast<size_t>(columns[j].offset)],
                    &oldRecord[static_cast<size_t>(f->columns[static_cast<size_t>(from[j])].offset)],
                    static_cast<size_t>(columns[j].bytes));
    // kept is still the number of records before this one, so it serves as the zero-based
    // position.
    out.Write(dataOffset + int64_t{kept} * recordSize, newRecord.data(), recordSize);
    keptDeleted.push_back(gone ? 1 : 0);
    ++kept;
  }
  // Until this point the old file and the fields of f are unchanged, so an error while copying
  // leaves the table as it was. The stream still belongs to the old file and has to be reopened
  // before the next read.
  out.Commit();
  Reopen(f);
  // The layer's fields keep their order: the kept columns, then the added.
  std::vector<int> mapping;
  // Turns the old column numbers into new ones. With column 1 of 0, 1, 2 deleted and one added,
  // from is 0, 2, -1; the fields at 0 and 2 map to 0 and 1, and the added one follows as 2.
  for (int old : f->fieldColumn)
    for (size_t j = 0; j < from.size(); ++j)
      if (from[j] == old) mapping.push_back(static_cast<int>(j));
  for (size_t j = 0; j < from.size(); ++j)
    if (from[j] < 0) mapping.push_back(static_cast<int>(j));
  f->columns = columns;
  f->fieldColumn = mapping;
  f->recordSize = recordSize;
  f->dataOffset = dataOffset;
  f->records = kept;
  f->deletedColumns = 0;
  // Once the deleted records are gone no flags are needed; otherwise the new list stays as long as
  // the record count.
  if (dropDeletedRecords || f->deleted.empty())
    f->deleted.clear();
  else
    f->deleted = keptDeleted;
  _GDBSetNumShapes(f->Layer(), f->records);
}

// Brings the file in line with the layer's fields before a record is read
// or written.
void Restructure(TBBFile* f) {
  // Run by GetShape, SetShape, DeleteField and Close before they rely on the layout. A table
  // opened for reading is never changed.
  GDBLayer_t* layer = f->Layer();
  if (!layer || !f->writable) return;
  // Fields from this index on were added to the layer since the file was last written and have no
  // column yet.
  const size_t mapped = f->fieldColumn.size();
  if (static_cast<size_t>(layer->nFields) <= mapped && f->deletedColumns == 0) return;
  std::vector<int> added;
  for (size_t k = mapped; k < static_cast<size_t>(layer->nFields); ++k)
    added.push_back(NewColumnCode(layer->pasFieldDefn[k].nType));
  // The database comes first, so a name that clashes raises its error before the file is
  // rewritten.
  if (!added.empty()) AddColumnRecords(f, mapped, added);
  // Deleted records stay in, because removing them would change ids that callers may still hold.
  Rewrite(f, added, false);
}

// ---- opening ----

void Release(TBBFile* f) {
  // Undoes whatever part of opening was done, so each step tolerates what was never made. The
  // engine state and the layers go before the handle they were made with, and a failing close does
  // not stop the rest.
  if (f->morton) {
    if (const TRNSeamHooks* hooks = TRNGetSeamHooks()) hooks->TRNDeallocate(f->morton);
    f->morton = nullptr;
  }
  EndEngineState(f->handle);
  FreeLayerArray(f->layers, f->layerCount);
  if (f->stream) IMPTrapHere([&] { DKClose(f->stream); });
  f->stream = nullptr;
  if (f->handle) fpDealloc(f->handle);
  f->handle = nullptr;
}

using FileUnwind = RecordUnwind<TBBFile, &gFiles, Release>;

TBBFile* NewFile(const char* path, bool writable, FileUnwind& unwind) {
  TBBFile* f = new TBBFile;
  // Set as soon as the object exists, so that an error in any later step of opening or creating
  // releases it.
  unwind.f = f;
  f->path = path;
  // The table's name in the database comes from the path, in lower case and without the extension.
  f->table = VEMBLObjectName(path);
  f->writable = writable;
  f->handle = static_cast<FILE*>(fpAlloc(path, TBB_FORMAT, nullptr));
  if (writable) fpSETflag(f->handle, FPF_WRITE);
  f->next = gFiles;
  gFiles = f;
  if (RawDefine(f->handle, 512, 512, 0, 1, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  return f;
}

GDBLayer_t* AddLayer(TBBFile* f, const std::string& description) {
  GDBLayer_t* layer = DriverAddNamedLayer(f->handle, &f->layers, &f->layerCount, f->table);
  std::free(layer->pszDescription);
  // A table without a description is described by its name.
  layer->pszDescription = _HString(description.empty() ? f->table.c_str() : description.c_str());
  if (f->writable) layer->nFlags |= GDB_LAYER_WRITABLE;
  return layer;
}

// The layer's extents: of its coordinate columns, else the study area's
// universe for Morton positions, else the unit square.
void SetExtents(TBBFile* f, const std::string& xName, const std::string& yName, bool morton) {
  // Coordinate columns take precedence over Morton positions, and the limits found here also serve
  // as the target corners of the quad transformation further down.
  GDBLayer_t* layer = f->Layer();
  GDBVertex low{0, 0, 0}, high{1, 1, 0};
  const int xi = xName.empty() ? -1 : GDBGetFieldIndex(layer, xName.c_str());
  const int yi = yName.empty() ? -1 : GDBGetFieldIndex(layer, yName.c_str());
  if (xi >= 0 && yi >= 0) {
    // Inverted infinite limits, so that the first record sets both ends. This takes a pass over
    // the whole table at each open.
    low = {HUGE_VAL, HUGE_VAL, 0}, high = {-HUGE_VAL, -HUGE_VAL, 0};
    std::vector<uint8_t> record(static_cast<size_t>(f->recordSize));
    const Column& cx = f->columns[static_cast<size_t>(f->fieldColumn[static_cast<size_t>(xi)])];
    const Column& cy = f->columns[static_cast<size_t>(f->fieldColumn[static_cast<size_t>(yi)])];
    for (int id = 1; id <= f->records; ++id) {
      ReadAt(f, RecordOffset(f, id), record.data(), f->recordSize);
      // Zeroed because ReadValue frees the old string of a text value; the values are freed after
      // use since a column with a coordinate's name may hold text.
      GDBField x{}, y{};
      ReadValue(cx, layer->pasFieldDefn[xi].nType, &record[static_cast<size_t>(cx.offset)], &x);
      ReadValue(cy, layer->pasFieldDefn[yi].nType, &record[static_cast<size_t>(cy.offset)], &y);
      const double vx = Number(layer->pasFieldDefn[xi].nType, x), vy = Number(layer->pasFieldDefn[yi].nType, y);
      GDBFieldFree(layer->pasFieldDefn[xi].nType, &x);
      GDBFieldFree(layer->pasFieldDefn[yi].nType, &y);
      low.x = std::min(low.x, vx), low.y = std::min(low.y, vy);
      high.x = std::max(high.x, vx), high.y = std::max(high.y, vy);
    }
    // Without records the infinite limits would remain, so the unit square is put back.
    if (f->records == 0) low = {0, 0, 0}, high = {1, 1, 0};
  } else if (morton) {
    ProjInfo_t projection{};
    double extents[4] = {0, 0, 1, 1};
    // If the study area gives no projection the limits stay at the unit square.
    if (GetVEMBLStudyAreaProjection(f->path.c_str(), &projection, nullptr, extents, nullptr))
      low = {extents[0], extents[1], 0}, high = {extents[2], extents[3], 0};
  }
  _GDBSetExtents(layer, &low, &high);
  // Only a table placed by Morton codes alone needs the transformation.
  if (!morton || (xi >= 0 && yi >= 0)) return;
  // Quads to map units through the universe's two corners.
  const TRNSeamHooks* hooks = TRNGetSeamHooks();
  if (!hooks) {
    Debug("VEMBL: no polynomial transformation is installed; Morton positions give no vertices\n");
    return;
  }
  f->morton = hooks->TRNAllocate(-2);
  // Two control points: quad (0, 0) goes to the low corner and quad (32768, 32768) to the high
  // one.
  const double sx[2] = {0, kQuadSpan}, sy[2] = {0, kQuadSpan};
  const double tx[2] = {low.x, high.x}, ty[2] = {low.y, high.y};
  int order = 1;
  // A transformation that cannot be computed is dropped, and GetShape then reads the records
  // without vertices.
  if (f->morton && !hooks->TRNCalculate(f->morton, 2, sx, sy, tx, ty, &order)) {
    hooks->TRNDeallocate(f->morton);
    f->morton = nullptr;
  }
}

FILE* OpenTable(const char* path, const char* access) {
  // Only "r+" in either case opens for update; any other access, none included, is read-only.
  const bool writable = access && strcasecmp(access, "r+") == 0;
  VEMBLStudyAreaScope area(path);
  if (!area.open) IMPError(2, IMP_ERROR, "%s", "CantOpenVemblLIBVEMBLDAT:Can not open vembl library (vembl.dat)");
  const std::string table = VEMBLObjectName(path);
  if (!FindTable(table)) IMPError(2, IMP_ERROR, "%s", "Tbb file not found in library");
  char tableRecord[kTableRecordSize] = {};
  // Read while the table's record is still current; walking its columns later moves on to other
  // records.
  VDBRecRead(tableRecord, sizeof tableRecord, nullptr);
  FileUnwind unwind{nullptr};
  TBBFile* f = NewFile(path, writable, unwind);
  GDBLayer_t* layer = AddLayer(f, TextAt(tableRecord, 9, kDescriptionSize));
  int64_t count = 0;
  if (VDBMemberCount(kColumnsSet, &count) != VDB_OK || count <= 0) Fail("@NoColumnsInTable:No columns in table");
  f->stream = DKOpen(path, GDB_FORMAT_PLAIN_FILE, writable ? "r+bu" : "rbu");
  if (!f->stream) IMPErrChar(3, IMP_ERROR, "filename", path);
  uint8_t head[8];
  ReadAt(f, 0, head, 8);
  // The file must start with the magic number, whatever the database says about it.
  if (Get32(head) != kMagic) Fail("@ErrReadingTBBfile:Error reading tbb file.");
  const int n = Get16(head + 6);
  std::vector<uint8_t> codes(2 * static_cast<size_t>(n));
  if (n > 0) ReadAt(f, 8, codes.data(), static_cast<int64_t>(codes.size()));
  // The file's codes, not those in the database, decide where each column lies and how its bytes
  // are read.
  for (int j = 0; j < n; ++j) {
    Column c;
    c.code = Get16(&codes[2 * static_cast<size_t>(j)]);
    f->columns.push_back(c);
  }
  int columnsSize = 0;
  SetOffsets(f->columns, &columnsSize);
  f->recordSize = Get16(head + 4);
  f->dataOffset = 8 + 2 * int64_t{n};
  // Columns that run past the record would be read from the next one.
  if (columnsSize > f->recordSize) Fail("@ErrReadingTBBfile:Error reading tbb file.");
  const int64_t size = DKSize(path);
  // The count comes from the file size, and a partial record at the end is left out: 100 bytes
  // with data from 14 and records of 14 give 86 / 14 = 6.
  f->records = f->recordSize > 0 && size > f->dataOffset
                   ? static_cast<int>(std::min<int64_t>((size - f->dataOffset) / f->recordSize, INT32_MAX))
                   : 0;
  // The columns in set order; the file's codes give their sizes.
  char record[kColumnRecordSize];
  int j = 0;
  bool morton = false;
  // The first column record goes with the first code in the file, and so on, up to the shorter of
  // the two lists. File columns left over get no field but keep their bytes.
  for (int s = VDBFirstMember(kColumnsSet); s == VDB_OK && j < n; s = VDBNextMember(kColumnsSet), ++j) {
    // A stored record shorter than the buffer leaves zeros behind it instead of the previous
    // column's bytes.
    std::memset(record, 0, sizeof record);
    VDBRecRead(record, sizeof record, nullptr);
    const Column& c = f->columns[static_cast<size_t>(j)];
    const int type = FieldType(c.code);
    float printWidth;
    std::memcpy(&printWidth, record + 54, 4);
    const double w = std::fabs(static_cast<double>(printWidth));
    int width = std::isfinite(w) ? static_cast<int>(std::min(w, 1000.0)) : 0;
    // The stored width is a float w.d with one digit of decimals: 10.3 gives width 10 and 3
    // decimals. Rounding is needed because the fraction is not exact in binary.
    const int decimals = std::isfinite(w) ? static_cast<int>(std::lround((w - width) * 10)) : 0;
    const int recordCode = static_cast<int16_t>(Get16(reinterpret_cast<uint8_t*>(record + 52)));
    // A text's width is taken from its code instead, 32 giving 12.
    if (recordCode > 20) width = recordCode - 20;
    const std::string name = TextAt(record, 0, 9);
    std::string format = c.code == 5 ? "%08lx" : GDBGenFieldFormat(type, width, decimals, printWidth >= 0);
    GDBField empty{};
    if (type == GDB_FIELD_STRING) empty.s = const_cast<char*>("");
    GDBDefineNewField(layer, name.c_str(), TextAt(record, 9, kDescriptionSize).c_str(), type,
                      type == GDB_FIELD_STRING ? &empty : nullptr, format.c_str());
    f->fieldColumn.push_back(j);
    // Both the code and the name have to match before a column counts as a position; GetShape
    // makes the same test.
    morton = morton || (c.code == 5 && strcasecmp(name.c_str(), "morton") == 0);
  }
  _GDBSetNumShapes(layer, f->records);
  const bool lonLat = GDBGetFieldIndex(layer, "lon") >= 0 && GDBGetFieldIndex(layer, "lat") >= 0;
  SetExtents(f, lonLat ? "lon" : "x", lonLat ? "lat" : "y", morton);
  FILE* handle = f->handle;
  // Success: the release is called off and the table stays open until Close.
  unwind.f = nullptr;
  return handle;
}

FILE* CreateTable(const char* path) {
  if (DKCheck(path)) IMPError(2, IMP_ERROR, "%s", "FILE exists");
  const std::string table = VEMBLObjectName(path);
  // Database keys have 8 characters, so a longer name could not be told from another with the same
  // beginning.
  if (table.size() > 8)
    IMPError(2, IMP_ERROR, NLSLookup("@TableID_NUM_MustBe_NUM_Chars:Table id %s must be < %d chars"), table.c_str(), 8);
  VEMBLStudyAreaScope area(path);
  if (!area.open) Fail("@tbbInVEMBLStudyArea:tbb files can only be created in VEMBL study areas.");
  char key[9] = {};
  std::strncpy(key, table.c_str(), 8);
  if (VDBKeyFind(kTableKey, key) == VDB_OK)
    Fail("@TableExistsInVemblLIBVEMBLDAT:Table exists in vembl library (vembl.dat)");
  // The owner of the tables' set, from a table that is already in it.
  bool tablesOwner = false;
  // Stops at the first table that leads to the owner of the set.
  for (int s = VDBKeyFirst(kTableKey); s == VDB_OK && !tablesOwner; s = VDBKeyNext(kTableKey))
    tablesOwner =
        VDBSetMember(kTablesSet) == VDB_OK && VDBFindOwner(kTablesSet) == VDB_OK && VDBSetOwner(kTablesSet) == VDB_OK;
  uint8_t record[kTableRecordSize] = {};
  std::memcpy(record, key, 9);
  // The description starts out as the table's name; CreateLayer replaces it.
  std::memcpy(record + 9, key, std::strlen(key));
  Put16(record + 78, 4);
  if (VDBFillNew(kTableRecord, record, sizeof record) != VDB_OK)
    Fail("@CantUpdateVemblLIBVEMBLDAT:Can not update vembl library (vembl.dat)");
  // In a database without earlier tables there is no owner to connect to, and the new record
  // stands by itself.
  if (tablesOwner && VDBConnect(kTablesSet) != VDB_OK)
    Fail("@CantConnectVemblLIBVEMBLDAT:Can not connect to vembl library (vembl.dat)");
  FileUnwind unwind{nullptr};
  TBBFile* f = NewFile(path, true, unwind);
  f->stream = DKOpen(path, GDB_FORMAT_PLAIN_FILE, "w+bu");
  if (!f->stream) IMPErrChar(3, IMP_ERROR, "filename", path);
  uint8_t head[8] = {};
  // The record size and column count stay 0. Rewrite puts in the real ones when the first fields
  // get their columns.
  Put32(head, kMagic);
  if (DKWrite(f->stream, head, 0, 8) != 8) Fail("@ErrWritingTBBfile:Error writing tbb file.");
  FILE* handle = f->handle;
  unwind.f = nullptr;
  return handle;
}

// ---- the slots ----

int Probe(const GDBTestInfo* probe) {
  // The header must hold the 4 bytes of the magic number that are compared below.
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header || !probe->path || probe->headerLength < 4) return 0;
  if (!std::strstr(probe->path, ".tbb") && !std::strstr(probe->path, ".TBB")) return 0;
  return Get32(reinterpret_cast<const uint8_t*>(probe->header)) == kMagic ? 1 : 0;
}

FILE* Open(const char* path, const char* access) {
  FILE* fp = nullptr;
  if (!path) return nullptr;
  IMPTrapHere([&] { fp = OpenTable(path, access); });
  return fp;
}

FILE* Create(const char* path, int, int, int, int, const char*) {
  FILE* fp = nullptr;
  if (!path) return nullptr;
  IMPTrapHere([&] { fp = CreateTable(path); });
  return fp;
}

int Close(FILE* fp) {
  TBBFile* f = Find(fp);
  if (!f) {
    IMPTrapHere([] { IMPErrChar(177, IMP_ERROR, "fp", ""); });
    return -1;
  }
  const int ok = IMPTrapHere([&] {
    // The flush comes first, as cached shapes may still be written through SetShape. Restructure
    // then brings in fields that no record access has put into the file yet.
    if (GDBLayer_t* layer = f->Layer()) GDBFlushCache(layer);
    Restructure(f);
    // Deleted records go, the others keep their order.
    if (f->writable && !f->deleted.empty() && std::find(f->deleted.begin(), f->deleted.end(), 1) != f->deleted.end())
      Rewrite(f, {}, true);
  });
  // Releases the table when the method returns, also after a failure above, so the handle is gone
  // even when the result is -1.
  FileUnwind release{f};
  return ok ? 0 : -1;
}

int Delete(const char* path) {
  if (!path) return 0;
  return IMPTrapHere([&] {
    VEMBLStudyAreaScope area(path);
    if (!area.open) IMPError(2, IMP_ERROR, "%s", "CantOpenVemblLIBVEMBLDAT:Can not open vembl library (vembl.dat)");
    // A file that is already gone is no error, so the database records of such a table can still
    // be removed.
    if (DKCheck(path)) DKDelete(path);
    const std::string table = VEMBLObjectName(path);
    if (!FindTable(table)) Fail("@TBBfileNotFoundInLIB:Tbb file not found in library.");
    // Takes the first member each time, because deleting it makes the next one the first, until
    // the set is empty.
    while (VDBFirstMember(kColumnsSet) == VDB_OK)
      if (VDBDisconnectDelete() != VDB_OK) Fail("@CantDeleteColumnInVEMBLDAT:Can not delete column in vembl.dat.");
    // Deleting the columns has moved the current record away from the table, so it is looked up
    // again; the deletion below acts on whatever is current.
    if (!FindTable(table)) Fail("@TbbFileNotFoundInLIB:Tbb file not found in library");
    if (VDBDisconnectDelete() != VDB_OK) Fail("@CantDeleteColumnInVEMBLDAT:Can not delete column in vembl.dat.");
  });
}

int SegNext(FILE* fp, int layerType, int previous) {
  TBBFile* f = Find(fp);
  return f && layerType == GDB_SEG_VECTOR && previous <= 0 && f->Layer() ? 1 : -1;
}

GDBLayer_t* GetLayer(FILE* fp, int segment) {
  TBBFile* f = Find(fp);
  return f && segment == 1 ? f->Layer() : nullptr;
}

GDBLayer_t* CreateLayer(FILE* fp, const char*, const char* description, const char*) {
  TBBFile* f = Find(fp);
  // One layer per table. The name passed in is ignored and the table's own is used.
  if (!f || f->Layer()) return nullptr;
  GDBLayer_t* layer = nullptr;
  IMPTrapHere([&] {
    const std::string text = description ? description : "";
    {
      VEMBLStudyAreaScope area(f->path.c_str());
      if (!area.open) Fail("@CantOpenVemblLIBVEMBLDAT:Can not open vembl library (vembl.dat)");
      if (!FindTable(f->table)) Fail("@TableNotInVemblLIB:Table not in vembl library (vembl.dat)");
      char stored[kDescriptionSize] = {};
      // A field of 40 characters, zero-padded, not necessarily zero-ended.
      std::memcpy(stored, text.data(), std::min(text.size(), kDescriptionSize));
      // Overwrites all 40 bytes at offset 9, so nothing of the earlier description remains behind
      // a shorter one.
      if (VDBFieldWrite(9, stored, kDescriptionSize) != VDB_OK)
        Fail("@CantUpdateVemblLIBVEMBLDAT:Can not update vembl library (vembl.dat)");
    }
    layer = AddLayer(f, text);
  });
  return layer;
}

int GetNextShapeId(GDBLayer_t* layer, int previous) {
  TBBFile* f = OwnerOf(layer);
  if (!f || f->records <= 0) return -1;
  int id = previous < 1 ? 1 : previous + 1;
  // Only -1 starts the walk; 0 and other negative values end it. With record 2 of 3 deleted, -1
  // gives 1, 1 gives 3 and 3 gives -1.
  if (previous != -1 && previous < 1) return -1;
  for (; id <= f->records; ++id)
    if (f->deleted.empty() || !f->deleted[static_cast<size_t>(id - 1)]) return id;
  return -1;
}

int CreateShape(GDBLayer_t* layer, int) {
  TBBFile* f = OwnerOf(layer);
  if (!f || !f->writable) return -1;
  // Hands out an id without touching the file, which grows when SetShape writes the record.
  ++f->records;
  // Once the flags exist they have to stay as long as the record count, since they are indexed by
  // id.
  if (!f->deleted.empty()) f->deleted.push_back(0);
  return f->records;
}

GDBShape* GetShape(GDBLayer_t* layer, int id) {
  TBBFile* f = OwnerOf(layer);
  if (!f || id < 1 || id > f->records) return nullptr;
  GDBShape* shape = nullptr;
  IMPTrapHere([&] {
    // Has to come first: it may change the record size and the offsets that the lines below use.
    Restructure(f);
    std::vector<uint8_t> record(static_cast<size_t>(f->recordSize));
    ReadAt(f, RecordOffset(f, id), record.data(), f->recordSize);
    // A new shape for each call, unlike a shared buffer, so earlier results stay as they are.
    shape = GDBShapeAlloc(layer);
    // Fields without a column keep the value that the allocation gave them.
    const size_t n = std::min(f->fieldColumn.size(), static_cast<size_t>(layer->nFields));
    for (size_t k = 0; k < n; ++k) {
      const Column& c = f->columns[static_cast<size_t>(f->fieldColumn[k])];
      const GDBDefn& d = layer->pasFieldDefn[k];
      ReadValue(c, d.nType, &record[static_cast<size_t>(c.offset)], &shape->pasRecord[k]);
      // From here on only the Morton column is concerned, and only if SetExtents set up a
      // transformation. Other columns are done once their value is read.
      if (c.code != 5 || !f->morton || strcasecmp(d.pszName ? d.pszName : "", "morton") != 0) continue;
      const TRNSeamHooks* hooks = TRNGetSeamHooks();
      int qx = 0, qy = 0;
      // The code is split into quad coordinates, which the transformation turns into the map
      // position of the shape's single vertex.
      VEMBLMortonDecode(shape->pasRecord[k].i, &qx, &qy);
      GDBVertex v{0, 0, 0};
      if (!hooks || !hooks->TRNTransform(f->morton, qx, qy, &v.x, &v.y)) continue;
      std::free(shape->pasVertices);
      shape->pasVertices = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex)));
      shape->pasVertices[0] = v;
      shape->nVertices = 1;
    }
  });
  return shape;
}

int SetShape(GDBLayer_t* layer, int id, const GDBShape* shape) {
  TBBFile* f = OwnerOf(layer);
  if (!f || !f->writable || id < 1 || id > f->records || !shape) return 0;
  return IMPTrapHere([&] {
    Restructure(f);
    std::vector<uint8_t> record(static_cast<size_t>(f->recordSize), 0);
    // Columns no field stands for keep the bytes they have.
    const int64_t at = RecordOffset(f, id);
    if (f->recordSize > 0 && at + f->recordSize <= DKSize(f->path.c_str())) ReadAt(f, at, record.data(), f->recordSize);
    const size_t n = std::min(f->fieldColumn.size(), static_cast<size_t>(layer->nFields));
    // Without attribute values the record is still written, from its old bytes or from zeros.
    for (size_t k = 0; shape->pasRecord && k < n; ++k) {
      const Column& c = f->columns[static_cast<size_t>(f->fieldColumn[k])];
      WriteValue(c, layer->pasFieldDefn[k].nType, shape->pasRecord[k], &record[static_cast<size_t>(c.offset)]);
    }
    // Writing past the end of the file is what adds a new record.
    if (DKWrite(f->stream, record.data(), at, f->recordSize) != f->recordSize)
      Fail("@ErrWritingTBBfile:Error writing tbb file.");
  });
}

int DeleteShape(GDBLayer_t* layer, int id) {
  TBBFile* f = OwnerOf(layer);
  if (!f) return 0;
  return IMPTrapHere([&] {
    if (id < 1 || id > f->records)
      IMPError(2, IMP_ERROR, NLSLookup("@ShapeID_NUM_NotInRange:Shape Id %d not in range"), id);
    // The flags are made for all records at the first deletion, so a table without deletions
    // carries none. The record itself stays in the file until Close packs it, which happens only
    // if the table is writable.
    if (f->deleted.empty()) f->deleted.assign(static_cast<size_t>(f->records), 0);
    f->deleted[static_cast<size_t>(id - 1)] = 1;
  });
}

int AddField(GDBLayer_t* layer, const char*, int type, const GDBField*) {
  TBBFile* f = OwnerOf(layer);
  // Agrees to the new field without storing it. Restructure later finds it as a layer field beyond
  // the mapped ones and gives it a column.
  if (!f || !f->writable) return 0;
  if (type != GDB_FIELD_FLOAT && type != GDB_FIELD_DOUBLE && type != GDB_FIELD_STRING && type != GDB_FIELD_INTEGER)
    return 0;
  // Columns deleted before go first, so that the new one is the last.
  if (f->deletedColumns > 0 && !IMPTrapHere([&] { Rewrite(f, {}, false); })) return 0;
  return 1;
}

int DeleteField(GDBLayer_t* layer, const char* name) {
  TBBFile* f = OwnerOf(layer);
  if (!f || !f->writable || !name) return 0;
  // Found before Restructure runs and still right afterwards, because a rewrite keeps the order of
  // the fields.
  const int index = GDBGetFieldIndex(layer, name);
  if (index < 0) return 0;
  return IMPTrapHere([&] {
    // Fields added and not yet in the file come in first.
    Restructure(f);
    VEMBLStudyAreaScope area(f->path.c_str());
    if (!area.open) IMPError(2, IMP_ERROR, "%s", "CantOpenVemblLIBVEMBLDAT:Can not open vembl library (vembl.dat)");
    if (!FindTable(f->table)) Fail("@TableFileNotFoundInLIB:Table file not found in library");
    char record[kColumnRecordSize];
    // The later columns move down one number, then the column goes.
    bool found = false;
    // Numbers behind the column close the gap: deleting 2 of 1 to 4 turns 3 into 2 and 4 into 3.
    // The column itself only sets found and keeps its number.
    for (int s = VDBFirstMember(kColumnsSet); s == VDB_OK; s = VDBNextMember(kColumnsSet)) {
      std::memset(record, 0, sizeof record);
      VDBRecRead(record, sizeof record, nullptr);
      if (found) {
        uint8_t number[2];
        Put16(number, static_cast<uint16_t>(Get16(reinterpret_cast<uint8_t*>(record + 50)) - 1));
        VDBFieldWrite(50, number, 2);
      } else {
        found = strncasecmp(TextAt(record, 0, 9).c_str(), name, 8) == 0;
      }
    }
    for (int s = VDBFirstMember(kColumnsSet); s == VDB_OK; s = VDBNextMember(kColumnsSet)) {
      std::memset(record, 0, sizeof record);
      VDBRecRead(record, sizeof record, nullptr);
      // Names are compared over the 8 characters that the database keeps, so a longer field name
      // still finds its column.
      if (strncasecmp(TextAt(record, 0, 9).c_str(), name, 8) != 0) continue;
      if (VDBDisconnectDelete() != VDB_OK) Fail("@CantDeleteColumnFromTable:Can not delete column from table");
      // The walk cannot go on from a member that has been deleted, and there is nothing more to
      // do.
      break;
    }
    // The bytes stay in the file for now, flagged; deletedColumns makes the next Restructure
    // rewrite the file without them.
    f->columns[static_cast<size_t>(f->fieldColumn[static_cast<size_t>(index)])].deleted = true;
    // Removing the entry moves later fields down by one, as they do in a layer that has lost the
    // field.
    f->fieldColumn.erase(f->fieldColumn.begin() + index);
    ++f->deletedColumns;
  });
}

int GetProjectionInfo(GDBLayer_t* layer, ProjInfo_t* projection) {
  TBBFile* f = OwnerOf(layer);
  if (!f || !projection) return 0;
  InitProjInfo(projection, 0);
  // Columns named lon and lat mean geographic coordinates regardless of the study area. Plain
  // coordinates and Morton positions use the study area's projection, and a table with neither has
  // none.
  if (GDBGetFieldIndex(layer, "lon") >= 0 && GDBGetFieldIndex(layer, "lat") >= 0) {
    Geosys2ProjInfo(projection, "LONG E0", 0, 0, 1, 1);
  } else if ((GDBGetFieldIndex(layer, "x") >= 0 && GDBGetFieldIndex(layer, "y") >= 0) ||
             GDBGetFieldIndex(layer, "morton") >= 0) {
    if (!GetVEMBLStudyAreaProjection(f->path.c_str(), projection, nullptr, nullptr, nullptr)) return 0;
  } else {
    return 0;
  }
  return DecodeGeosys(projection->geosys, nullptr);
}

StringList MetaDataIO(FILE* fp, int mode, int layerType, int index, StringList entries) {
  TBBFile* f = Find(fp);
  if (!f) return nullptr;
  if (mode == 1) {
    // What the layer's fields say is not stored.
    StringList copy = DeleteAuxEntries(DuplicateStringList(entries), "LAYER_TYPE", nullptr, 0);
    copy = DeleteAuxEntries(copy, "?Coord_FieldID", nullptr, 0);
    // The copy was made so that the caller's entries stay untouched. Both it and the returned list
    // are destroyed here, and writing gives null back.
    DestroyStringList(RawMetaDataIO(fp, 1, layerType, index, copy));
    DestroyStringList(copy);
    return nullptr;
  }
  StringList list = RawMetaDataIO(fp, 0, layerType, index, nullptr);
  // The layer type is worked out from the fields at each read, with TABLE for a layer that yields
  // no point metadata.
  if (!f->Layer() || !GDBAddPointLayerMetadata(f->Layer(), &list)) list = SetAuxEntry(list, "LAYER_TYPE", "TABLE");
  return list;
}

}  // namespace

void TBBRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(TBB_FORMAT);
    // Without a driver record there is nothing to fill in, and the format stays unavailable.
    if (!info) return;
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->Hint = RawHint;
    info->Test = Probe;
    info->Open = Open;
    info->Close = Close;
    info->Create = Create;
    info->Delete = Delete;
    info->SegNext = SegNext;
    info->GetLayer = GetLayer;
    info->CreateLayer = CreateLayer;
    info->GetNextShapeId = GetNextShapeId;
    info->CreateShape = CreateShape;
    info->GetShape = GetShape;
    info->SetShape = SetShape;
    info->DeleteShape = DeleteShape;
    info->AddField = AddField;
    info->DeleteField = DeleteField;
    info->GetProjectionInfo = GetProjectionInfo;
    info->MetaDataIO = MetaDataIO;
    std::strcpy(info->ShortName, "tbb");
    info->Description = "VEMBL Internal Point/Table";
    // Words counted from 1: 3, 5 to 10, 12, 14, 16 to 19, 23 and 25 set;
    // 1, 15, 20, 21, 22, 27 and 28 cleared.
    GDBCaps_t& c = info->Caps;
    c.HasAttributes = c.CapWord4 = c.CapWord5 = c.CapWord6 = c.CanModifyShapes = 1;
    c.UpdateModeDefault = c.CanModifyAttributes = c.MaxLayers = c.CanModifyOverlayOutput = 1;
    c.CapWord15 = c.CapWord16 = c.CapWord17 = c.CapWord18 = c.ShapesHandedOver = c.CapWord24 = 1;
    c.HasGeometry = c.CapWord14 = c.CapWord19 = c.CapWord20 = c.CapWord21 = c.CapWord26 = c.CapWord27 = 0;
  });
}
