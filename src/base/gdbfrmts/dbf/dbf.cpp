// The xBase table driver: the header and its field descriptors, values put into and taken from their fixed-width
// fields, the whole-table rewrite that a change of fields or a pack calls for, and the driver's slots.
#include "base/gdbfrmts/dbf/dbf.h"

#include <strings.h>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/common/replacement.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"

namespace {

enum { kHeaderSize = 32, kDescriptorSize = 32 };

// Offsets count from the start of the record, whose byte 0 is the deletion mark, so the first
// field sits at 1.
struct DBFField {
  char type = 'C';
  int offset = 1;
  int width = 0;
  int decimals = 0;
  std::string name;
  // A text cut to the field's width has been told of: once per field is
  // enough for a table of many such rows.
  bool cutTold = false;
};

// Per record: written somewhere in the file, deleted since the table was
// opened.
enum { kPositioned = 1, kDeletedHere = 2 };

// The handle identifies the open table to callers, while all reading and writing of the table goes
// through the stream. The flags hold one entry for each of the counted records, so whatever
// changes one must change the other.
struct DBFFileInfo {
  DBFFileInfo* next = nullptr;
  FILE* handle = nullptr;
  FILE* stream = nullptr;
  std::string path;
  bool writable = false;
  // The header must be written from the layer's fields before the next
  // record access.
  bool created = false;
  int64_t records = 0;
  int headerLength = 0;
  int recordLength = 1;
  // This is the layout on disk, which may differ from the layer's fields until Restructure has
  // run. Offsets for record access come from here, not from the layer.
  std::vector<DBFField> fields;
  GDBLayer_t** layers = nullptr;
  int layerCount = 0;
  std::vector<int> deletedFields;  // file field positions, ascending
  // Counts rows deleted through this driver. A value above 0 makes DBFClose pack the table.
  int deletedRecords = 0;
  std::vector<uint8_t> flags;
  std::vector<char> buffer;
};

DBFFileInfo* gFiles = nullptr;

DBFFileInfo* Find(const void* fp) { return fp && Promote(fp, &gFiles) ? gFiles : nullptr; }

// Answers null unless the layer is the file's single one, so the layer slots can refuse foreign
// layers with one test.
DBFFileInfo* InfoOf(const GDBLayer_t* layer) {
  DBFFileInfo* f = layer ? Find(layer->fp) : nullptr;
  return f && f->layerCount > 0 && f->layers[0] == layer ? f : nullptr;
}

// A newly created table has no layer until DBFCreateLayer is called, so callers must expect null.
GDBLayer_t* LayerOf(const DBFFileInfo* f) { return f->layerCount > 0 ? f->layers[0] : nullptr; }

// Numbers are stored low byte first. The casts come before the shifts so that a high top byte is
// not shifted into the sign of an int.
uint32_t Get32(const uint8_t* p) {
  return p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

[[noreturn]] void Damaged(const char* path, const std::string& what) {
  IMPError(19, IMP_ERROR, NLSLookup("@XBaseFile_FLN_Damaged_TXT_:The xBase file %s is damaged:\n%s.\n"), path,
           what.c_str());
  // IMPError with IMP_ERROR is not expected to come back; the abort keeps the noreturn promise
  // should it do so.
  std::abort();
}

// Only the last extension goes: "maps/a.b.dbf" gives "a.b". A name that starts with its only dot,
// such as ".dbf", is kept whole.
std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = base.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

// An answer of 0 means the type letter is not supported, and OpenTable then refuses the table.
// Dates become integers, so the digits 20240131 are read as that number.
int LayerType(char type, int decimals) {
  switch (type) {
    case 'C':
    case 'L':
    case 'M':
      return GDB_FIELD_STRING;
    case 'D':
      return GDB_FIELD_INTEGER;
    case 'N':
    case 'F':
      return decimals > 0 ? GDB_FIELD_DOUBLE : GDB_FIELD_INTEGER;
    default:
      return 0;
  }
}

// Dates count as numeric here because the layer holds them as integers, and FormatValue must write
// them as digits.
bool IsNumericType(char type) { return type == 'N' || type == 'F' || type == 'D'; }

// A short read is an error too. It may leave no system error behind, in which case the code 19 is
// reported, as in Damaged.
void ReadAt(DBFFileInfo* f, int64_t offset, void* buffer, int64_t count) {
  if (DKRead(f->stream, buffer, offset, count) != count)
    IMPErrChar(IMPErrno() ? IMPErrno() : 19, IMP_ERROR, "filename", f->path.c_str());
}
void WriteAt(FILE* stream, const char* path, int64_t offset, const void* buffer, int64_t count) {
  if (DKWrite(stream, buffer, offset, count) != count)
    IMPErrChar(IMPErrno() ? IMPErrno() : 4, IMP_ERROR, "filename", path);
}

// The 64-bit id keeps the product from overflowing in large tables. With a header of 97 bytes and
// records of 31, record 2 starts at 97 + 62 = 159.
int64_t RecordOffset(const DBFFileInfo* f, int64_t id) { return f->headerLength + id * f->recordLength; }

// ---- values ----

double NumberOf(int type, const GDBField& v) {
  switch (type) {
    case GDB_FIELD_FLOAT:
      return v.f;
    case GDB_FIELD_DOUBLE:
      return v.d;
    case GDB_FIELD_INTEGER:
      return v.i;
    case GDB_FIELD_STRING:
      return v.s ? std::atof(v.s) : 0.0;
    default:
      return 0.0;
  }
}

// Puts the value into the field's bytes of a record; true when a text
// was longer than the field and only its start is stored. A number that
// does not fit its width is refused: cutting its digits would store
// another number.
bool FormatValue(const DBFField& field, int type, const GDBField& value, char* out) {
  // The output gets no terminating zero, and a short text leaves the rest of its field untouched,
  // so the caller must have filled the record with blanks first.
  char text[512];
  if (!IsNumericType(field.type)) {
    const char* s = text;
    if (type == GDB_FIELD_STRING)
      s = value.s ? value.s : "";
    else if (type == GDB_FIELD_INTEGER)
      std::snprintf(text, sizeof text, "%d", value.i);
    else if (type == GDB_FIELD_FLOAT || type == GDB_FIELD_DOUBLE)
      std::snprintf(text, sizeof text, "%.15g", NumberOf(type, value));
    else
      text[0] = '\0';
    // The text "HARBOUR" in a field of width 4 is stored as "HARB" and the answer is true, which
    // lets DBFSetShape warn about the cut.
    const size_t n = std::strlen(s), width = static_cast<size_t>(field.width);
    std::memcpy(out, s, n < width ? n : width);
    return n > width;
  }
  const double number = NumberOf(type, value);
  int n;
  if (field.decimals > 0) {
    // Both limits must be passed before the exponent form is used, so numbers up to a million are
    // written in plain decimals. For 123.4567 with width 6 and 3 decimals, the first try "123.457"
    // is 7 long, and the loop below then settles on "123.46".
    const bool scientific =
        std::fabs(number) > 1000000.0 && std::fabs(number) > PowInt(10.0, field.width - field.decimals);
    n = std::snprintf(text, sizeof text, scientific ? "%*.*g" : "%*.*f", field.width, field.decimals, number);
    // Decimals that do not fit are rounded away before the number is
    // called too wide.
    for (int d = field.decimals - 1; !scientific && n > field.width && d >= 0; --d)
      n = std::snprintf(text, sizeof text, "%*.*f", field.width, d, number);
  } else {
    // Fractions are dropped toward zero, so 2.9 is stored as 2. The range test guards the cast,
    // which has no defined result for a NaN or for a number beyond long long.
    long long whole = type == GDB_FIELD_INTEGER                             ? value.i
                      : std::isfinite(number) && std::fabs(number) < 9.2e18 ? static_cast<long long>(number)
                                                                            : 0;
    n = std::snprintf(text, sizeof text, "%*lld", field.width, whole);
  }
  // snprintf answers the length the number needed, so this test sees a number that is too wide
  // even if the buffer cut it.
  if (n > field.width)
    IMPError(11, IMP_ERROR,
             NLSLookup("@XBaseValue_TXT_DoesNotFitField_TXT_Width_NUM_:The value %s does not fit the field %s of "
                       "width %d.\n"),
             text, field.name.c_str(), field.width);
  // The format pads on the left to at least the field's width and wider results were refused
  // above, so exactly the field's bytes are filled here.
  std::memcpy(out, text, static_cast<size_t>(n));
  return false;
}

// ---- the header ----

std::vector<uint8_t> BuildHeader(const std::vector<DBFField>& fields, int64_t records, int recordLength) {
  // Two fields give 32 + 2 * 32 + 1 = 97 bytes, the last being the end mark. The date bytes stay
  // zero until SyncFile fills them in.
  const size_t length = kHeaderSize + kDescriptorSize * fields.size() + 1;
  std::vector<uint8_t> h(length, 0);
  h[0] = 3;
  Put32(&h[4], static_cast<uint32_t>(records));
  Put16(&h[8], static_cast<uint32_t>(length));
  Put16(&h[10], static_cast<uint32_t>(recordLength));
  for (size_t i = 0; i < fields.size(); ++i) {
    uint8_t* d = &h[kHeaderSize + kDescriptorSize * i];
    // A name of 11 bytes fills its slot with no terminating zero, which is why OpenTable reads
    // names with a limit of 11.
    std::memcpy(d, fields[i].name.data(), fields[i].name.size() < 11 ? fields[i].name.size() : 11);
    d[11] = static_cast<uint8_t>(fields[i].type);
    // Numeric fields keep width and decimals in one byte each. The other types use both bytes for
    // the width, low byte first, so a width of 300 is stored as 0x2C, 0x01. OpenTable makes the
    // same distinction.
    if (fields[i].type == 'N' || fields[i].type == 'F') {
      d[16] = static_cast<uint8_t>(fields[i].width);
      d[17] = static_cast<uint8_t>(fields[i].decimals);
    } else {
      Put16(d + 16, static_cast<uint32_t>(fields[i].width));
    }
  }
  // OpenTable stops reading descriptors when it meets this byte.
  h[length - 1] = 0x0D;
  return h;
}

// The descriptor of layer field i as the file would hold it.
DBFField FieldFromLayer(GDBLayer_t* layer, int i) {
  // The limits applied here are those of the descriptor BuildHeader writes, so the field kept in
  // memory agrees with what a later open reads back.
  DBFField field;
  const GDBDefn* defn = GDBGetFieldDefn(layer, i);
  field.name = defn && defn->pszName ? defn->pszName : "";
  if (field.name.size() > 11) field.name.resize(11);
  int decimals = 0, right = 0;
  int width = GDBGetFieldWidth(layer, i, &decimals, &right);
  const int type = defn ? defn->nType : GDB_FIELD_STRING;
  if (type == GDB_FIELD_INTEGER || type == GDB_FIELD_FLOAT || type == GDB_FIELD_DOUBLE) {
    field.type = 'N';
    field.decimals = type == GDB_FIELD_INTEGER ? 0 : decimals;
    // A numeric width has one byte in the descriptor, hence 255. A layer field with no width gets
    // 8 for integers and 20 for the other numbers.
    if (width > 255) width = 255;
    if (width < 1) width = type == GDB_FIELD_INTEGER ? 8 : 20;
    // The width must be settled before this line, as the decimals are limited by it: 7 decimals in
    // a width of 5 become 4.
    if (field.decimals > width - 1) field.decimals = width > 1 ? width - 1 : 0;
    if (field.decimals > 15) field.decimals = 15;
  } else {
    field.type = 'C';
    if (width < 1) width = 24;
    // Text widths are stored in two bytes, hence this limit.
    if (width > 65535) width = 65535;
  }
  field.width = width;
  return field;
}

// Places the fields one after another behind the deletion mark and answers the record length.
// Widths of 10 and 20 give offsets 1 and 11 and a length of 31.
int SetOffsets(const char* path, std::vector<DBFField>& fields) {
  int64_t offset = 1;
  for (DBFField& field : fields) {
    field.offset = static_cast<int>(offset);
    offset += field.width;
  }
  // The header holds the record length in two bytes, so a longer record could not be described.
  // Summing in 64 bits lets many wide fields be added up before the test.
  if (offset > 65535) IMPErrChar(11, IMP_ERROR, "record length", path);
  return static_cast<int>(offset);
}

// Gives up the handle on the old table for one on the file now in its
// place; until then a failed rewrite leaves the table working as it was.
void ReopenTable(DBFFileInfo* f) {
  FILE* old = f->stream;
  // Cleared before the close, so that if the reopening fails, FileUnwind does not close the old
  // stream a second time.
  f->stream = nullptr;
  // The new file is already in place, so trouble in closing the old one is not allowed to stop the
  // reopening.
  IMPTrapHere([&] { DKClose(old); });
  f->stream = DKOpen(f->path.c_str(), GDB_FORMAT_PLAIN_FILE, "r+bu");
  if (!f->stream) IMPErrChar(3, IMP_ERROR, "filename", f->path.c_str());
}

// Writes the table anew: the header of the new fields, then each record
// the builder makes from the old one (false leaves it out), then 0x1A,
// and puts the copy in the table's place.
template <class Build>
void Rewrite(DBFFileInfo* f, const std::vector<DBFField>& fields, int64_t records, Build build) {
  // The loop reads the old table through the file record's own header length, record length and
  // flags. These must therefore stay unchanged until the copy has been committed and reopened.
  std::vector<DBFField> newFields = fields;
  const int newLength = SetOffsets(f->path.c_str(), newFields);
  ReplacementFile out(f->path);
  std::vector<uint8_t> header = BuildHeader(newFields, records, newLength);
  out.Write(0, header.data(), static_cast<int64_t>(header.size()));
  std::vector<char> oldRecord(static_cast<size_t>(f->recordLength));
  std::vector<char> newRecord(static_cast<size_t>(newLength));
  int64_t position = static_cast<int64_t>(header.size());
  int64_t kept = 0;
  for (int64_t id = 0; id < f->records; ++id) {
    // A slot that was never written may lie past the end of the file, so it is treated as a blank
    // record instead of being read.
    if (f->flags[static_cast<size_t>(id)] & kPositioned)
      ReadAt(f, RecordOffset(f, id), oldRecord.data(), f->recordLength);
    else
      std::memset(oldRecord.data(), ' ', oldRecord.size());
    // The output buffer is shared by all records, so the builder has to set each byte of it
    // whenever it answers true. Leaving a record out moves the later ones down, which changes
    // their ids.
    if (!build(id, oldRecord.data(), newFields, newRecord.data())) continue;
    out.Write(position, newRecord.data(), newLength);
    position += newLength;
    ++kept;
  }
  const uint8_t end = 0x1A;
  out.Write(position, &end, 1);
  // The header went out first with the expected count. When the builder left records out, the four
  // count bytes at offset 4 are written again with the real one.
  if (kept != records) {
    std::vector<uint8_t> count(4);
    Put32(count.data(), static_cast<uint32_t>(kept));
    out.Write(4, count.data(), 4);
  }
  out.Commit();
  ReopenTable(f);
  f->fields = newFields;
  f->headerLength = static_cast<int>(header.size());
  f->recordLength = newLength;
  f->records = kept;
  // Each kept record has just been written to the new file, so all of them start out as
  // positioned.
  f->flags.assign(static_cast<size_t>(kept), kPositioned);
}

// Runs only while the table is marked as created. No record has been written in that state, so the
// header can take any length without moving data.
void WriteHeaderFromLayer(DBFFileInfo* f, bool warn) {
  GDBLayer_t* layer = LayerOf(f);
  std::vector<DBFField> fields;
  for (int i = 0; layer && i < layer->nFields; ++i) fields.push_back(FieldFromLayer(layer, i));
  if (fields.empty() && warn)
    IMPError(-1, IMP_WARNING,
             NLSLookup("@CreatingSBaseFileWithNoField_FLN_:Creating an xBase file with no fields:%s\n"),
             f->path.c_str());
  const int length = SetOffsets(f->path.c_str(), fields);
  std::vector<uint8_t> header = BuildHeader(fields, f->records, length);
  WriteAt(f->stream, f->path.c_str(), 0, header.data(), static_cast<int64_t>(header.size()));
  f->fields = fields;
  f->headerLength = static_cast<int>(header.size());
  f->recordLength = length;
}

// Brings the file in line with the layer's fields.
void Restructure(DBFFileInfo* f, bool warn = true) {
  GDBLayer_t* layer = LayerOf(f);
  // A created table needs only its header, since there are no stored records to convert.
  if (f->created) {
    WriteHeaderFromLayer(f, warn);
    f->created = false;
    return;
  }
  if (!layer) return;
  const int inLayer = layer->nFields, inFile = static_cast<int>(f->fields.size());
  // The layer's surplus fields are taken to be the new ones at its end. That holds because
  // DBFAddField carries out pending deletions first and DBFDeleteField carries out pending
  // additions first.
  if (inLayer > inFile) {
    std::vector<DBFField> fields = f->fields;
    for (int i = inFile; i < inLayer; ++i) fields.push_back(FieldFromLayer(layer, i));
    if (fields.empty() && warn)
      IMPError(-1, IMP_WARNING,
               NLSLookup("@CreatingSBaseFileWithNoField_FLN_:Creating an xBase file with no fields:%s\n"),
               f->path.c_str());
    // The new fields' bytes, the same in every record.
    std::vector<DBFField> placed = fields;
    const int length = SetOffsets(f->path.c_str(), placed);
    // A whole record of blanks with the defaults in place. After old fields of 10 and 20 bytes, a
    // new one of width 8 lies at offset 31 and the record grows to 39.
    std::vector<char> tail(static_cast<size_t>(length), ' ');
    for (int i = inFile; i < inLayer; ++i) {
      const GDBDefn* defn = GDBGetFieldDefn(layer, i);
      FormatValue(placed[static_cast<size_t>(i)], defn->nType, defn->uDefault,
                  &tail[static_cast<size_t>(placed[static_cast<size_t>(i)].offset)]);
    }
    const int oldLength = f->recordLength;
    Rewrite(f, fields, f->records, [&](int64_t, const char* old, const std::vector<DBFField>&, char* out) {
      // The order of the two copies matters: the other way round, the blanks of the template would
      // wipe out the old values.
      std::memcpy(out, tail.data(), tail.size());
      std::memcpy(out, old, static_cast<size_t>(oldLength));
      return true;
    });
  } else if (!f->deletedFields.empty()) {
    std::vector<DBFField> fields;
    // Remembers where each surviving field lay in the old record, as Rewrite gives the fields new
    // offsets. With widths 10, 20 and 5, dropping the second field moves the third from offset 31
    // to 11.
    std::vector<int> from;
    for (int i = 0; i < inFile; ++i) {
      bool gone = false;
      for (int d : f->deletedFields) gone = gone || d == i;
      if (gone) continue;
      fields.push_back(f->fields[static_cast<size_t>(i)]);
      from.push_back(f->fields[static_cast<size_t>(i)].offset);
    }
    Rewrite(f, fields, f->records, [&](int64_t, const char* old, const std::vector<DBFField>& placed, char* out) {
      // Carries the deletion mark over, so a row marked as deleted stays marked.
      out[0] = old[0];
      for (size_t k = 0; k < placed.size(); ++k)
        std::memcpy(out + placed[k].offset, old + from[k], static_cast<size_t>(placed[k].width));
      return true;
    });
    // Cleared only after the rewrite has succeeded; if it fails, the deletions stay listed and can
    // be tried again.
    f->deletedFields.clear();
  }
}

// Comparing the two counts is enough because additions and deletions of fields are never left
// pending together.
bool OutOfLine(const DBFFileInfo* f) {
  const GDBLayer_t* layer = LayerOf(f);
  return f->created || (layer && layer->nFields != static_cast<int>(f->fields.size()));
}

// DBFGetShape and DBFSetShape call this before they use a record's offset or length, both of which
// a restructure changes.
void BringInLine(DBFFileInfo* f) {
  if (OutOfLine(f)) Restructure(f);
}

// Slots never written get blank records, so that the count in the header
// describes the file.
void FillUnwritten(DBFFileInfo* f) {
  // Must follow any pending restructure, since the place and the length of the blank records come
  // from the current layout. The blank first byte marks a row that is not deleted.
  std::vector<char> blank(static_cast<size_t>(f->recordLength), ' ');
  for (int64_t id = 0; id < f->records; ++id) {
    uint8_t& flag = f->flags[static_cast<size_t>(id)];
    if (flag & kPositioned) continue;
    WriteAt(f->stream, f->path.c_str(), RecordOffset(f, id), blank.data(), f->recordLength);
    flag |= kPositioned;
  }
}

void SyncFile(DBFFileInfo* f) {
  // The flush comes before the rest so that whatever it stores is covered by the restructure, the
  // filling of gaps and the record count below.
  if (GDBLayer_t* layer = LayerOf(f)) GDBFlushCache(layer);
  if (f->writable) {
    // A save leaves the table as the layer shows it: fields added or
    // deleted since the last rewrite are in the file too.
    if (OutOfLine(f) || !f->deletedFields.empty()) Restructure(f);
    FillUnwritten(f);
    uint8_t h[kHeaderSize];
    // The header is read back and only its date and record count are changed, so its other bytes
    // stay as they are on disk.
    ReadAt(f, 0, h, kHeaderSize);
    std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    // The year is stored as tm_year counts it, from 1900, so 2024 becomes 124. Months are stored
    // from 1 while tm_mon starts at 0.
    h[1] = static_cast<uint8_t>(today.tm_year);
    h[2] = static_cast<uint8_t>(today.tm_mon + 1);
    h[3] = static_cast<uint8_t>(today.tm_mday);
    Put32(h + 4, static_cast<uint32_t>(f->records));
    WriteAt(f->stream, f->path.c_str(), 0, h, kHeaderSize);
    // The program may be ended any way at all once a save returns.
    if (DKSyncToDisk(f->stream) != 0) IMPErrChar(IMPErrno() ? IMPErrno() : 339, IMP_ERROR, "filename", f->path.c_str());
  }
  RawSync(f->handle);
}

// ---- opening ----

// Undoes a half-made open or create.
struct FileUnwind {
  // Null means there is nothing to undo. OpenTable and DBFCreate clear it once they have
  // succeeded, while DBFClose sets it on purpose to release a table in the ordinary way.
  DBFFileInfo* f;
  ~FileUnwind() {
    if (!f) return;
    // The record leaves the list first, so that Find can no longer return it while its parts are
    // being freed.
    UnlinkRecord(&gFiles, f);
    EndEngineState(f->handle);
    for (int i = 0; i < f->layerCount; ++i) GDBLayerFree(f->layers[i]);
    std::free(f->layers);
    if (f->stream) IMPTrapHere([&] { DKClose(f->stream); });
    if (f->handle) fpDealloc(f->handle);
    delete f;
  }
};

// The record of a table whose stream is open; the stream is the record's
// from here on, closed with it when the open fails.
DBFFileInfo* NewFile(const char* path, FILE* stream, bool writable, FileUnwind& unwind) {
  DBFFileInfo* f = new DBFFileInfo;
  // Handed over at once, so that an error from fpAlloc or RawDefine below still releases the
  // record.
  unwind.f = f;
  f->path = path;
  f->stream = stream;
  f->writable = writable;
  f->handle = static_cast<FILE*>(fpAlloc(path, DBF_FORMAT, nullptr));
  if (writable) fpSETflag(f->handle, FPF_WRITE);
  f->next = gFiles;
  gFiles = f;
  if (RawDefine(f->handle, 512, 512, 0, 1, 2, 0) != 0) IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  return f;
}

// Used both for opened and for newly created tables, so the layer is named after the file in
// either case. The names the layer came with are freed before they are replaced.
GDBLayer_t* AddLayer(DBFFileInfo* f) {
  GDBLayer_t* layer = GDBIncreaseLayerArray(f->handle, &f->layers, &f->layerCount);
  std::string base = BaseName(f->path);
  std::free(layer->pszName);
  std::free(layer->pszDescription);
  layer->pszName = _HString(base.c_str());
  layer->pszDescription = _HString(base.c_str());
  return layer;
}

FILE* OpenTable(const char* path, const char* mode) {
  // Only the mode "r+", in either case, allows writing; a null or other mode opens the table for
  // reading.
  const bool writable = mode && strcasecmp(mode, "r+") == 0;
  FILE* stream = DKOpen(path, GDB_FORMAT_PLAIN_FILE, writable ? "r+bu" : "rbu");
  if (!stream) IMPErrChar(3, IMP_ERROR, "filename", path);
  FileUnwind unwind{nullptr};
  DBFFileInfo* f = NewFile(path, stream, writable, unwind);
  uint8_t h[kHeaderSize];
  if (DKRead(stream, h, 0, kHeaderSize) != kHeaderSize) Damaged(path, "its header is cut short");
  const int64_t size = DKSize(path);
  f->records = Get32(h + 4);
  f->headerLength = h[8] | h[9] << 8;
  f->recordLength = h[10] | h[11] << 8;
  // The smallest header is 33 bytes: the fixed part and the end mark.
  if (f->headerLength < kHeaderSize + 1 || f->headerLength > size)
    Damaged(path, "its header length " + std::to_string(f->headerLength) + " does not fit the file");
  if (f->recordLength < 1) Damaged(path, "its record length is 0");
  // The product is taken in 64 bits, so a huge count in a damaged header cannot wrap around and
  // pass. Bytes beyond the last record, such as the 0x1A end mark, are accepted.
  if (f->headerLength + f->records * f->recordLength > size)
    Damaged(path, "its header promises " + std::to_string(f->records) + " records of " +
                      std::to_string(f->recordLength) + " bytes, more than the file holds");
  // The division drops the end mark: 97 bytes give (97 - 32) / 32 = 2 slots. This is an upper
  // limit, as the loop below stops earlier if it meets the end mark.
  const int slots = (f->headerLength - kHeaderSize) / kDescriptorSize;
  std::vector<uint8_t> descriptors(static_cast<size_t>(slots) * kDescriptorSize);
  if (slots > 0 && DKRead(stream, descriptors.data(), kHeaderSize, static_cast<int64_t>(descriptors.size())) !=
                       static_cast<int64_t>(descriptors.size()))
    Damaged(path, "its field descriptors are cut short");
  GDBLayer_t* layer = AddLayer(f);
  int offset = 1;
  for (int i = 0; i < slots; ++i) {
    const uint8_t* d = &descriptors[static_cast<size_t>(i) * kDescriptorSize];
    if (d[0] == 0x0D) break;
    DBFField field;
    field.name.assign(reinterpret_cast<const char*>(d), strnlen(reinterpret_cast<const char*>(d), 11));
    // A blank in the last place shows that the name was padded with blanks instead of zeros, so
    // the padding is taken off.
    if (d[10] == ' ')
      while (!field.name.empty() && field.name.back() == ' ') field.name.pop_back();
    field.type = static_cast<char>(d[11]);
    if (field.type == 'N' || field.type == 'F') {
      field.width = d[16];
      field.decimals = d[17];
    } else {
      field.width = d[16] | d[17] << 8;
    }
    const int type = LayerType(field.type, field.decimals);
    if (!type)
      IMPError(11, IMP_ERROR, NLSLookup("@IllegalXBaseFieldType_EXP_:Illegal xBase field type `%c'\n"), field.type);
    field.offset = offset;
    offset += field.width;
    // DBFGetShape reads each field's bytes without checking again, so this test is what keeps its
    // reads inside the record buffer.
    if (offset > f->recordLength)
      Damaged(path, "its field " + field.name + " reaches past the record length " + std::to_string(f->recordLength));
    GDBAddAttInfo(layer, field.name.c_str(), type, nullptr);
    // The field just added is the layer's last. Its format is replaced by one built from the width
    // and decimals found in the file.
    GDBDefn* defn = GDBGetFieldDefn(layer, layer->nFields - 1);
    std::free(defn->pszFormat);
    defn->pszFormat = _HString(GDBGenFieldFormat(type, field.width, field.decimals, 1));
    f->fields.push_back(field);
  }
  // The size test above has shown that all these records are in the file, so each one counts as
  // written.
  f->flags.assign(static_cast<size_t>(f->records), kPositioned);
  _GDBSetNumShapes(layer, static_cast<int>(f->records));
  unwind.f = nullptr;
  return f->handle;
}

// ---- file slots ----

int DBFTest(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->path || !probe->header || probe->headerLength < 3) return 0;
  const size_t n = std::strlen(probe->path);
  // The last three letters are compared without regard to case, and the dot is not looked at. The
  // byte tested below is the month of the last update; a 0 passes too, as in a header that has not
  // yet been synchronised.
  if (n < 3 || strcasecmp(probe->path + n - 3, "dbf") != 0) return 0;
  // Any year is taken: tables written since 2010 hold more than 110.
  return static_cast<uint8_t>(probe->header[2]) <= 12 ? 1 : 0;
}

FILE* DBFOpen(const char* path, const char* mode) {
  FILE* fp = nullptr;
  // Errors raised by OpenTable end here, and the caller sees them as a null handle.
  if (!IMPTrapHere([&] { fp = OpenTable(path, mode); })) return nullptr;
  return fp;
}

// Errors reach the caller's trap (GDBCreate's), so that it reports why.
FILE* DBFCreate(const char* path, int, int, int, int, const char*) {
  if (!path) IMPErrChar(11, IMP_ERROR, "filename", "");
  // This and the name test come before the stream is opened, so a refused request neither creates
  // a file nor empties an existing one.
  if (DKCheck(path)) IMPErrChar(2, IMP_ERROR, "filename", path);
  if (!std::strstr(path, "dbf") && !std::strstr(path, "DBF"))
    IMPError(11, IMP_ERROR,
             NLSLookup("@XBaseFilesMustHaveExtDBF_FLN_Invalid:xBase files must have extention .dbf, `%s' invalid.\n"),
             path);
  FILE* stream = DKOpen(path, GDB_FORMAT_PLAIN_FILE, "w+bu");
  if (!stream) IMPErrChar(3, IMP_ERROR, "filename", path);
  FileUnwind unwind{nullptr};
  NewFile(path, stream, true, unwind);
  // Nothing is written yet because the fields are not known. The first record access or save
  // writes the header from the fields the layer has by then.
  unwind.f->created = true;
  unwind.f->headerLength = kHeaderSize + 1;
  FILE* fp = unwind.f->handle;
  unwind.f = nullptr;
  return fp;
}

int DBFClose(FILE* fp) {
  DBFFileInfo* f = Find(fp);
  if (!f) return 0;
  int ok = IMPTrapHere([&] {
    if (f->writable) {
      if (GDBLayer_t* layer = LayerOf(f)) GDBFlushCache(layer);
      // Field changes go first, so that the packing below works on records that already have their
      // final layout.
      if (OutOfLine(f) || !f->deletedFields.empty()) Restructure(f);
      // Packing happens only if a row was deleted through this driver. It then removes all marked
      // rows, including those marked before the table was opened; otherwise such rows stay in the
      // file.
      if (f->deletedRecords > 0) {
        // A row deleted before it was ever written has no mark in the
        // file, and goes all the same.
        Rewrite(f, f->fields, f->records, [&](int64_t id, const char* old, const std::vector<DBFField>&, char* out) {
          if (old[0] == '*' || (f->flags[static_cast<size_t>(id)] & kDeletedHere)) return false;
          std::memcpy(out, old, static_cast<size_t>(f->recordLength));
          return true;
        });
        f->deletedRecords = 0;
      }
    }
    SyncFile(f);
  });
  // The record is released whether or not the writing succeeded, so the handle is gone even when
  // the answer is 1.
  FileUnwind release{f};
  return ok ? 0 : 1;
}

int DBFSync(FILE* fp) {
  DBFFileInfo* f = Find(fp);
  if (!f) return 0;
  // Errors are not trapped here as they are in DBFClose; they go on to the caller.
  SyncFile(f);
  return 1;
}

int DBFSegNext(FILE* fp, int kind, int previous) {
  DBFFileInfo* f = Find(fp);
  // There is one segment at most, number 1, and none before the layer has been created.
  return f && kind == GDB_SEG_VECTOR && f->layerCount == 1 && previous <= 0 ? 1 : -1;
}

GDBLayer_t* DBFGetLayer(FILE* fp, int segment) {
  DBFFileInfo* f = Find(fp);
  return f && segment == 1 ? LayerOf(f) : nullptr;
}

GDBLayer_t* DBFCreateLayer(FILE* fp, const char*, const char*, const char*) {
  DBFFileInfo* f = Find(fp);
  if (!f) return nullptr;
  // A table holds a single layer, so a second request gets a warning and the existing layer. The
  // names passed in are not used.
  if (GDBLayer_t* layer = LayerOf(f)) {
    IMPError(-1, IMP_WARNING, "%s",
             NLSLookup("@CanNorCreateLayerOrLayerAlreadyExist:Can nor create layer. a layer already exists in file"));
    return layer;
  }
  return AddLayer(f);
}

StringList DBFMetaDataIO(FILE* fp, int mode, int kind, int number, StringList list) {
  DBFFileInfo* f = Find(fp);
  if (!f) return nullptr;
  // Any mode but 0 goes straight to the raw engine. Reading adds to the engine's entries: a layer
  // for which GDBAddPointLayerMetadata answers false is reported as a plain table.
  if (mode != 0) return RawMetaDataIO(fp, mode, kind, number, list);
  StringList entries = RawMetaDataIO(fp, 0, kind, number, nullptr);
  GDBLayer_t* layer = LayerOf(f);
  if (kind == GDB_SEG_VECTOR && number == 1 && layer && !GDBAddPointLayerMetadata(layer, &entries))
    entries = SetAuxEntry(entries, "LAYER_TYPE", "TABLE");
  return entries;
}

// ---- layer slots ----

int DBFClearLayer(GDBLayer_t* layer) {
  DBFFileInfo* f = InfoOf(layer);
  if (!f) return 0;
  f->records = 0;
  // With this flag set, the next access or save writes a new header, so the old field list left in
  // the record is never used again. Nothing is written to the file here.
  f->created = true;
  f->flags.clear();
  f->deletedFields.clear();
  f->deletedRecords = 0;
  GDBFreeAttInfo(layer);
  return 1;
}

int DBFGetNextShapeId(GDBLayer_t* layer, int previous) {
  DBFFileInfo* f = InfoOf(layer);
  if (!f || f->records == 0) return -1;
  // Ids start at 0, and any negative value asks for the first one. Only deletions made through
  // this driver are skipped; DBFGetShape answers null for a row whose mark is already on disk.
  for (int64_t id = previous < 0 ? 0 : int64_t{previous} + 1; id < f->records; ++id)
    if (!(f->flags[static_cast<size_t>(id)] & kDeletedHere)) return static_cast<int>(id);
  return -1;
}

int DBFCreateShape(GDBLayer_t* layer, int) {
  DBFFileInfo* f = InfoOf(layer);
  // Ids are plain ints, so the count must not grow past INT32_MAX.
  if (!f || f->records >= INT32_MAX) return -1;
  // The slot is only reserved: with five records the answer is 5 and the count becomes 6.
  // DBFSetShape writes the row later, or FillUnwritten stores a blank one at the next save.
  f->flags.push_back(0);
  return static_cast<int>(f->records++);
}

GDBShape* DBFGetShape(GDBLayer_t* layer, int id) {
  DBFFileInfo* f = InfoOf(layer);
  if (!f || id < 0 || id >= f->records) return nullptr;
  // Has to come before the flags and offsets are used, as it may rewrite the whole table with
  // another layout.
  BringInLine(f);
  if (!(f->flags[static_cast<size_t>(id)] & kPositioned)) return nullptr;
  f->buffer.resize(static_cast<size_t>(f->recordLength));
  char* record = f->buffer.data();
  if (DKRead(f->stream, record, RecordOffset(f, id), f->recordLength) != f->recordLength) return nullptr;
  // A row marked as deleted is given as null, even though its values are still in the file.
  if (record[0] == '*') return nullptr;
  GDBShape* shape = GDBShapeAlloc(layer);
  const int n =
      layer->nFields < static_cast<int>(f->fields.size()) ? layer->nFields : static_cast<int>(f->fields.size());
  for (int i = 0; i < n; ++i) {
    const DBFField& field = f->fields[static_cast<size_t>(i)];
    const char* text = record + field.offset;
    GDBField& value = shape->pasRecord[i];
    const int type = layer->pasFieldDefn[i].nType;
    // The new shape may already own a value here, so it is freed before being overwritten.
    GDBFieldFree(type, &value);
    switch (type) {
      // Blanks and zero bytes at the end are taken as padding and dropped, while leading blanks
      // are kept. A text that really ended in blanks therefore comes back shorter.
      case GDB_FIELD_STRING: {
        size_t len = static_cast<size_t>(field.width);
        while (len > 0 && (text[len - 1] == ' ' || text[len - 1] == '\0')) --len;
        value.s = static_cast<char*>(std::malloc(len + 1));
        std::memcpy(value.s, text, len);
        value.s[len] = '\0';
        break;
      }
      // The scanners take a width of 0 for "up to 40 characters": a field
      // of no width holds no digits, and its neighbours' are not its own.
      case GDB_FIELD_INTEGER:
        value.i = field.width > 0 ? ScanInt(text, field.width) : 0;
        break;
      case GDB_FIELD_DOUBLE:
        value.d = field.width > 0 ? ScanDouble(text, field.width) : 0.0;
        break;
      case GDB_FIELD_FLOAT:
        value.f = field.width > 0 ? static_cast<float>(ScanDouble(text, field.width)) : 0.0f;
        break;
      // A type that has no reading from text gets a copy of the field's default value.
      default:
        value = GDBFieldCopy(type, &layer->pasFieldDefn[i].uDefault);
        break;
    }
  }
  return shape;
}

int DBFSetShape(GDBLayer_t* layer, int id, const GDBShape* shape) {
  DBFFileInfo* f = InfoOf(layer);
  // An id equal to the record count is allowed and appends a row; a larger one is refused, so ids
  // stay without gaps.
  if (!f || id < 0 || id > f->records) return 0;
  BringInLine(f);
  if (id == f->records) {
    f->flags.push_back(0);
    ++f->records;
  }
  // Starting from blanks leaves the row unmarked, pads short texts and keeps missing values empty.
  // A null shape is stored as a wholly blank row.
  std::vector<char> record(static_cast<size_t>(f->recordLength), ' ');
  const int n =
      layer->nFields < static_cast<int>(f->fields.size()) ? layer->nFields : static_cast<int>(f->fields.size());
  for (int i = 0; shape && shape->pasRecord && i < n; ++i) {
    DBFField& field = f->fields[static_cast<size_t>(i)];
    if (FormatValue(field, layer->pasFieldDefn[i].nType, shape->pasRecord[i],
                    &record[static_cast<size_t>(field.offset)]) &&
        !field.cutTold) {
      field.cutTold = true;
      IMPError(-1, IMP_WARNING,
               NLSLookup("@XBaseText_FLD_Shape_NUM_Cut_NUM_FLN_:The text of field %s of shape %d is longer than the "
                         "%d characters the field holds: it is stored cut in `%s', as is any later text too long "
                         "for this field.\n"),
               layer->pasFieldDefn[i].pszName ? layer->pasFieldDefn[i].pszName : field.name.c_str(), id, field.width,
               f->path.c_str());
    }
  }
  WriteAt(f->stream, f->path.c_str(), RecordOffset(f, id), record.data(), f->recordLength);
  // Set only after the write has succeeded, since a positioned record is read from the file
  // without further question.
  f->flags[static_cast<size_t>(id)] |= kPositioned;
  return 1;
}

int DBFDeleteShape(GDBLayer_t* layer, int id) {
  DBFFileInfo* f = InfoOf(layer);
  if (!f) return 0;
  return IMPTrapValue(0, [&] {
    if (id < 0 || id >= f->records)
      IMPError(2, IMP_ERROR, NLSLookup("@ShapeId_NUM_NotInRange:Shape Id %d not in range.\n"), id);
    uint8_t& flag = f->flags[static_cast<size_t>(id)];
    // A row that was never written has no byte to mark, so for it the deletion lives in the flags
    // alone until the table is packed.
    if (flag & kPositioned) {
      // Other readers of the table see the deletion at once.
      const char mark = '*';
      if (DKWriteThrough(f->stream, &mark, RecordOffset(f, id), 1) != 1)
        IMPErrChar(IMPErrno() ? IMPErrno() : 4, IMP_ERROR, "filename", f->path.c_str());
    }
    // Deleting the same row twice counts once. The row keeps its id and its place until DBFClose
    // packs the table.
    if (!(flag & kDeletedHere)) ++f->deletedRecords;
    flag |= kDeletedHere;
    return 1;
  });
}

int DBFAddField(GDBLayer_t* layer, const char*, int type, const GDBField*) {
  DBFFileInfo* f = InfoOf(layer);
  if (!f) return 0;
  // Types outside this range of field types are refused.
  if (type < GDB_FIELD_FLOAT || type > GDB_FIELD_INTEGER) return 0;
  // Without this, a table of three fields with one deleted and one added would again show three on
  // both sides, and OutOfLine would miss the change.
  if (!f->deletedFields.empty()) Restructure(f, false);
  return 1;
}

int DBFDeleteField(GDBLayer_t* layer, const char* name) {
  DBFFileInfo* f = InfoOf(layer);
  if (!f) return 0;
  // New fields must be in the file before the search below, which looks only through the file's
  // fields.
  if (layer->nFields > static_cast<int>(f->fields.size())) Restructure(f);
  const int index = GDBGetFieldIndex(layer, name);
  if (index < 0) return 0;
  // The layer's fields are the file's without those already listed.
  int seen = -1;
  for (int i = 0; i < static_cast<int>(f->fields.size()); ++i) {
    bool gone = false;
    for (int d : f->deletedFields) gone = gone || d == i;
    // Fields already listed as deleted do not advance the count. With A, B, C, D in the file and B
    // listed, layer index 1 is reached at C, and file position 2 is noted.
    if (gone || ++seen != index) continue;
    // Only a note is made here; the field's bytes stay in each record until the next restructure.
    f->deletedFields.push_back(i);
    return 1;
  }
  return 0;
}

}  // namespace

void DBFKeepDeletedRecords(FILE* table) {
  // With the count back at 0, DBFClose does not pack, so marked rows stay in the file and later
  // rows keep their ids. A deletion made after this call counts again.
  if (DBFFileInfo* f = Find(table)) f->deletedRecords = 0;
}

void DBFRegister() {
  GDBInfo_s* info = GDBRegister(DBF_FORMAT);
  if (!info) return;
  info->SizeInfo = RawSizeInfo;
  info->Test = DBFTest;
  info->Open = DBFOpen;
  info->Close = DBFClose;
  info->Create = DBFCreate;
  info->SegNext = DBFSegNext;
  info->GetLayer = DBFGetLayer;
  info->CreateLayer = DBFCreateLayer;
  info->ClearLayer = DBFClearLayer;
  info->Sync = DBFSync;
  info->GetNextShapeId = DBFGetNextShapeId;
  info->CreateShape = DBFCreateShape;
  info->GetShape = DBFGetShape;
  info->SetShape = DBFSetShape;
  info->DeleteShape = DBFDeleteShape;
  info->AddField = DBFAddField;
  info->DeleteField = DBFDeleteField;
  info->MetaDataIO = DBFMetaDataIO;
  std::strcpy(info->ShortName, "DBF");
  info->Description = "xBase Table";
  GDBCaps_t& c = info->Caps;
  // The capability words are addressed as an array that begins at HasGeometry, and the two lists
  // number them from 1. Words in neither list keep what GDBRegister gave them.
  int32_t* words = &c.HasGeometry;
  for (int w : {3, 5, 7, 8, 9, 12, 16, 17, 18, 19, 23, 25}) words[w - 1] = 1;
  for (int w : {1, 6, 10, 14, 15, 20, 22, 27, 28}) words[w - 1] = 0;
}
