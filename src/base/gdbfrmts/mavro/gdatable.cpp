// The table records of the database file: loading a table's header,
// schema, texts and record directory, reading records through accessors,
// writing back what changed, and creating and deleting tables.
#include <cstring>

#include "base/gdbfrmts/grass/mapsupport.h"
#include "base/gdbfrmts/mavro/gdarecord.h"
#include "base/gdbfrmts/mavro/gdaseg.h"
#include "base/gdbfrmts/mavro/gdaslots.h"
#include "base/gdbfrmts/mavro/gdatable.h"

namespace {

// Keeps each attribute table as a set of typed database segments that its header ties together.
// The header (type 3200 plus kind) holds the addresses of the schema (3300), directory (3500) and
// texts (3600), with the ends and count of the records. GdaLoadTable gets a table's record through
// the map's slots, making it with GdaReadTableParts. An accessor from gdaOpenTable then takes a
// record number through the directory to a record segment (3400). Changes are marked in the table
// record and stay in memory until gdaTableRecordsFlush, which gdaCloseTable calls for a writable
// accessor.
enum { kHeaderWords = 24, kDirectoryWords = 202, kTextsWords = 49, kDirectoryEntriesAt = 9 };

// Checks both ranges before asking for the linear slot, so that a bad kind or number gives -1 and
// is never used to index tableSlots or tableRecs.
int GdaTableSlotIndex(int kind, int number) {
  return kind >= 1 && kind <= 3 && number >= 1 && number <= GDA_LEVELS ? gdaLinearSlot(kind, number) : -1;
}

// The header must be read first, because it supplies the addresses of the other three segments.
// After a failure the later reads are skipped but the releases still run, and a schema already
// attached to the record is left for the caller to free.
int GdaReadTableParts(MapRecord* m, TableRec* t) {
  MavroFile* f = m->database;
  SegHandle seg;
  int status = gdaSegReadAll(f, t->headerAddress, 3200 + t->kind, &seg);
  // Six longs of two words each are read below, so a header with fewer than 12 data words can't
  // hold them.
  if (!status && seg.dataWords < 12) status = gdaRaiseShortLong(gdaSegTypeErr, seg.type, t->headerAddress);
  if (!status) {
    GdaCursor c = gdaSegCursor(&seg);
    t->schemaAddress = gdaGetLong(&c);
    t->firstRecord = gdaGetLong(&c);
    t->lastRecord = gdaGetLong(&c);
    t->recordCount = gdaGetLong(&c);
    t->directoryAddress = gdaGetLong(&c);
    t->textsAddress = gdaGetLong(&c);
  }
  gdaSegRelease(&seg);
  if (!status) status = gdaSegReadAll(f, t->schemaAddress, 3300 + t->kind, &seg);
  if (!status && seg.dataWords < GDA_SCHEMA_WORDS)
    status = gdaRaiseShortLong(gdaSegTypeErr, seg.type, t->schemaAddress);
  if (!status) status = gdaNewSchema(&t->schema);
  if (!status) {
    GdaCursor c = gdaSegCursor(&seg);
    gdaSchemaDecode(t->schema, &c);
    t->schema->owner = t;
    t->schema->editable = 0;
  }
  gdaSegRelease(&seg);
  if (!status) status = gdaSegReadAll(f, t->textsAddress, 3600 + t->kind, &seg);
  // The two texts take 20 and 16 bytes, which is 18 words. gdaCreateTable makes this segment
  // longer, but only these words are read and rewritten.
  if (!status && seg.dataWords < 18) status = gdaRaiseShortLong(gdaSegTypeErr, seg.type, t->textsAddress);
  if (!status) {
    GdaCursor c = gdaSegCursor(&seg);
    gdaGetText(&c, 20, t->texts[0]);
    gdaGetText(&c, 16, t->texts[1]);
  }
  gdaSegRelease(&seg);
  // Only the first long of the directory, the highest record number, is wanted here. The entries
  // behind it are left to the accessor's disk array.
  if (!status) status = gdaSegReadHeader(f, t->directoryAddress, 3500 + t->kind, &seg);
  if (!status) status = gdaSegReadData(&seg, 0, 2);
  if (!status) {
    GdaCursor c = gdaSegCursor(&seg);
    t->highest = gdaGetLong(&c);
  }
  gdaSegRelease(&seg);
  return status;
}

// Sets only the fields it knows and counts on gdaAlloc for zeroed memory: the change flags, the
// accessor count and the schema pointer must start at zero. If a part can't be read, the
// half-filled record is freed and the caller's pointer stays null.
int GdaTableMake(MapRecord* m, int kind, int number, TableRec** table) {
  *table = nullptr;
  void* p = nullptr;
  if (int status = gdaAlloc(&p, sizeof(TableRec))) return status;
  TableRec* t = static_cast<TableRec*>(p);
  t->map = m;
  t->kind = kind;
  t->number = number;
  t->headerAddress = gdaTableSlot(m, kind, number);
  t->writable = (m->flags & GDA_FILE_WRITE) != 0;
  if (int status = GdaReadTableParts(m, t)) {
    gdaTableRecFree(&t);
    return status;
  }
  *table = t;
  return gdaNoErr;
}

int GdaTablePending(const TableRec* t) { return t->headerChanged || t->schemaChanged || t->textsChanged; }

// The map argument goes unused because the record carries its own map pointer.
int GdaTableWrite(MapRecord*, TableRec* t) { return gdaTableRecordsFlush(t); }

void GdaTableRelease(TableRec* t) { gdaTableRecFree(&t); }

const GdaTableRecOps kTableOps = {GdaTableMake, GdaTablePending, GdaTableWrite, GdaTableRelease};

// The map's cached table records are made and written by this layer.
void GdaUseTableOps() {
  // Runs on every load, so no separate setup call is needed. Comparing the make function avoids
  // installing the same operations again.
  if (gdaTableRecOps()->make != GdaTableMake) gdaSetTableRecOps(&kTableOps);
}

// The record handed out belongs to the map's slot and not to the caller, who must not free it.
int GdaLoadTable(MapRecord* m, int kind, int number, TableRec** table) {
  GdaUseTableOps();
  const int slot = GdaTableSlotIndex(kind, number);
  if (slot < 0) return gdaRaiseKindLong(gdaNoSuchObjectErr, gdaTableKindOf(kind), number);
  return gdaTableRecOf(m, kind, number, slot, table);
}

// The order of the longs must match the reads in GdaReadTableParts. They fill 12 of the 24 header
// words, and zeros follow.
void GdaEncodeTableHeader(const TableRec* t, uint8_t* data, int swap) {
  GdaCursor c = gdaCursor(data, swap);
  gdaPutLong(&c, t->schemaAddress);
  gdaPutLong(&c, t->firstRecord);
  gdaPutLong(&c, t->lastRecord);
  gdaPutLong(&c, t->recordCount);
  gdaPutLong(&c, t->directoryAddress);
  gdaPutLong(&c, t->textsAddress);
  gdaPutZeros(&c, 12);
}

// Stores the table number in the segment's level field. With null data, the segment is written
// with the contents gdaSegCreate gave it. The address is passed back only after a successful
// write, so a caller never picks up one for a segment that failed.
int GdaCreateSeg(MavroFile* f, int type, int number, int32_t words, const uint8_t* data, int32_t* address) {
  SegHandle seg;
  if (int status = gdaSegCreate(f, type, words, &seg)) return status;
  seg.level = static_cast<int16_t>(number);
  seg.link = -1;
  if (data) std::memcpy(seg.data, data, 2 * static_cast<size_t>(words));
  const int status = gdaSegWrite(&seg);
  if (!status) *address = seg.address;
  gdaSegRelease(&seg);
  return status;
}

}  // namespace

// Frees the schema first, since the record holds the pointer to it. The caller's pointer ends up
// null, which makes a second call harmless.
void gdaTableRecFree(TableRec** table) {
  if (!*table) return;
  gdaFreeSchema(&(*table)->schema);
  void* p = *table;
  gdaFree(&p);
  *table = nullptr;
}

// Each changed part is tried even if an earlier one failed, and the first error is returned. A
// part's flag is cleared only when its write succeeds, so a later flush tries it again. A null or
// read-only table counts as success with nothing written.
int gdaTableRecordsFlush(TableRec* t) {
  if (!t || !t->writable || !(t->map->flags & GDA_FILE_WRITE)) return gdaNoErr;
  MavroFile* f = t->map->database;
  const int swap = f->swap;
  int first = gdaNoErr;
  if (t->textsChanged) {
    uint8_t data[2 * 18];
    GdaCursor c = gdaCursor(data, swap);
    gdaPutText(&c, t->texts[0], 20);
    gdaPutText(&c, t->texts[1], 16);
    const int status = gdaSegRewrite(f, t->textsAddress, 3600 + t->kind, data, 18);
    if (!status) t->textsChanged = 0;
    gdaKeepFirst(status, &first);
  }
  if (t->schemaChanged) {
    uint8_t data[2 * GDA_SCHEMA_WORDS];
    GdaCursor c = gdaCursor(data, swap);
    gdaSchemaEncode(t->schema, &c);
    const int status = gdaSegRewrite(f, t->schemaAddress, 3300 + t->kind, data, GDA_SCHEMA_WORDS);
    if (!status) t->schemaChanged = 0;
    gdaKeepFirst(status, &first);
  }
  if (t->headerChanged) {
    uint8_t data[2 * kHeaderWords];
    GdaEncodeTableHeader(t, data, swap);
    const int status = gdaSegRewrite(f, t->headerAddress, 3200 + t->kind, data, kHeaderWords);
    if (!status) t->headerChanged = 0;
    gdaKeepFirst(status, &first);
  }
  return first;
}

// The schema pointer in the result is borrowed from the table record, so it is valid only while
// that record exists. Any kind other than 1 or 2 looks up a vector name, but GdaLoadTable then
// rejects kinds outside 1 to 3.
int gdaTableInfo(MapRecord* m, int kind, int number, GDATableInfo* info) {
  std::memset(info, 0, sizeof *info);
  const int which = kind == 1 ? gdaLevelPolygonTable : kind == 2 ? gdaLevelPointTable : gdaLevelVectorTable;
  if (int status = gdaLevelGetName(m, which, number, info->name, sizeof info->name)) return status;
  TableRec* t = nullptr;
  if (int status = GdaLoadTable(m, kind, number, &t)) return status;
  info->kind = kind;
  info->number = number;
  std::memcpy(info->texts, t->texts, sizeof info->texts);
  gdaLabelSplit(t->schema->labels.values, info->labelNumbers, info->labelEnds);
  info->schema = t->schema;
  info->recordCount = t->recordCount;
  info->highest = t->highest;
  return gdaNoErr;
}

int gdaOpenTable(MapRecord* m, int kind, int number, int mode, TableAccessor** accessor) {
  *accessor = nullptr;
  TableRec* t = nullptr;
  if (int status = GdaLoadTable(m, kind, number, &t)) return status;
  SegHandle dir;
  if (int status = gdaSegReadHeader(m->database, t->directoryAddress, 3500 + t->kind, &dir)) return status;
  // The entries the directory's length holds, never more than the file.
  int32_t entries = (dir.length - kDirectoryEntriesAt) / 2;
  // An entry is a long of two words and the first sits nine words into the segment, so a length of
  // 208 gives (208 - 9) / 2 = 99 entries. A length of 7 would give -1 and becomes 0.
  if (entries < 0) entries = 0;
  // The sum is widened to 64 bits so that a damaged address or length can't overflow and slip past
  // the check.
  if (static_cast<int64_t>(t->directoryAddress) + dir.length - 1 > MavroFileSize(m->database))
    return gdaRaiseLong2(gdaReadPastEndErr, t->directoryAddress, dir.length);
  void* p = nullptr;
  if (int status = gdaAlloc(&p, sizeof(TableAccessor))) return status;
  TableAccessor* a = static_cast<TableAccessor*>(p);
  a->table = t;
  a->swap = m->database->swap;
  a->writable = (mode & 2) != 0;
  a->searchStart = 1;
  if (int status =
          gdaDiskArrayOpen(&a->directory, m->database, t->directoryAddress + kDirectoryEntriesAt, 4, entries)) {
    gdaFree(&p);
    return status;
  }
  // Counted only once nothing can fail any more. A failed open therefore leaves no stray count,
  // which would make gdaDeleteTable refuse the table.
  ++t->accessors;
  *accessor = a;
  return gdaNoErr;
}

// A zero directory entry returns success with state 1 and leaves the buffer pointer unset, so
// callers must test the state first. A negative entry marks a deleted record at the positive
// address; its image is still read and comes back with state 2. The buffer belongs to the accessor
// and is overwritten by the next read.
int gdaReadRecord(TableAccessor* a, int32_t number, uint8_t** buffer, int* state) {
  *state = 1;
  if (!a || !a->table) return gdaRaise(gdaInvalidStructErr);
  TableRec* t = a->table;
  if (number < 1 || number > t->highest) return gdaRaiseKindLong(gdaNoSuchObjectErr, gdaKindDBRecord, number);
  int32_t address = 0;
  if (int status = gdaDirectoryGet(a, number, &address)) return status;
  if (address == 0) return gdaNoErr;
  *state = address < 0 ? 2 : 0;
  if (address < 0) address = -address;
  // Segments are read in whole words, so an odd size is rounded up: 13 bytes become 14, or 7
  // words.
  const int32_t bytes = (t->schema->recordSize + 1) / 2 * 2;
  if (a->recordBytes < bytes) {
    void* p = a->record;
    gdaFree(&p);
    // Cleared before the new allocation, so that a failure there doesn't leave the accessor
    // holding freed memory.
    a->record = nullptr;
    a->recordBytes = 0;
    if (int status = gdaAlloc(&p, static_cast<size_t>(bytes) + 2)) return status;
    a->record = static_cast<uint8_t*>(p);
    a->recordBytes = bytes;
  }
  SegHandle seg;
  int status = gdaSegReadHeader(t->map->database, address, 3400 + t->kind, &seg);
  // While a schema is restructured its old records are shorter than its
  // image: the added fields behind them read as zero bytes.
  int32_t words = bytes / 2;
  // Data word 0 is not part of the image, so a 7-word image needs a length of at least 6 + 1 + 7 =
  // 14. With a kept schema, a length of 11 is accepted and yields 11 - 7 = 4 words, leaving the
  // last 6 bytes zero.
  if (!status && seg.length - 6 < 1 + words) {
    if (t->schema->kept && seg.length - 6 >= 1)
      words = seg.length - 7;
    else
      status = gdaRaiseShortLong(gdaSegTypeErr, seg.type, address);
  }
  if (!status) status = gdaSegReadData(&seg, 1, words);
  if (!status) {
    std::memset(a->record, 0, static_cast<size_t>(bytes));
    std::memcpy(a->record, seg.data, 2 * static_cast<size_t>(words));
  }
  gdaSegRelease(&seg);
  if (status) return status;
  *buffer = a->record;
  return gdaNoErr;
}

// The directory is stored before its disk array is closed and the grown entries are deleted, since
// storing works from the accessor. Errors don't stop the teardown: everything is freed and the
// first error is returned.
int gdaCloseTable(TableAccessor** accessor) {
  TableAccessor* a = *accessor;
  if (!a) return gdaNoErr;
  int first = gdaNoErr;
  if (a->table) {
    if (a->writable && (a->table->map->flags & GDA_FILE_WRITE)) gdaKeepFirst(gdaDirectoryStore(a), &first);
    if (a->writable) gdaKeepFirst(gdaTableRecordsFlush(a->table), &first);
    if (a->table->accessors > 0) --a->table->accessors;
  }
  gdaKeepFirst(gdaDiskArrayClose(&a->directory), &first);
  varr_Delete(a->grownEntries);
  void* record = a->record;
  gdaFree(&record);
  void* p = a;
  gdaFree(&p);
  *accessor = nullptr;
  return first;
}

// The header segment is created empty to get its address, then rewritten once the other three
// addresses are known. The slot is filled last, so after a failure the map still shows no table
// there.
int gdaCreateTable(MapRecord* m, int kind, int number, const Schema* schema) {
  const int slot = GdaTableSlotIndex(kind, number);
  if (slot < 0) return gdaRaiseKindLong(gdaNoSuchObjectErr, gdaTableKindOf(kind), number);
  if (int status = gdaMapCheckWritable(m)) return status;
  if (m->tableSlots[slot] != 0) return gdaRaiseLong2(gdaTableSlotErr, kind, number);
  if (int status = gdaSchemaUsable(schema)) return status;
  MavroFile* f = m->database;
  TableRec t{};
  t.kind = kind;
  // -1 marks an empty record list; 0 would not.
  t.firstRecord = t.lastRecord = -1;
  int status = GdaCreateSeg(f, 3200 + kind, number, kHeaderWords, nullptr, &t.headerAddress);
  if (!status) status = gdaSchemaCreate(f, kind, number, schema, &t.schemaAddress);
  if (!status) status = GdaCreateSeg(f, 3500 + kind, number, kDirectoryWords, nullptr, &t.directoryAddress);
  if (!status) {
    uint8_t texts[2 * kTextsWords] = {};
    GdaCursor c = gdaCursor(texts, f->swap);
    gdaPutText(&c, "1", 20);
    gdaPutText(&c, "", 16);
    status = GdaCreateSeg(f, 3600 + kind, number, kTextsWords, texts, &t.textsAddress);
  }
  if (!status) {
    uint8_t data[2 * kHeaderWords];
    GdaEncodeTableHeader(&t, data, f->swap);
    status = gdaSegRewrite(f, t.headerAddress, 3200 + kind, data, kHeaderWords);
  }
  if (status) return status;
  m->tableSlots[slot] = t.headerAddress;
  m->tableIndexDirty[kind - 1] = 1;
  return gdaNoErr;
}

// The table is loaded first because only its record knows the addresses of the other segments.
// Open accessors or a schema being edited block the deletion, as both still use that record. Once
// deletion starts, the slot is emptied even if a segment fails to go.
int gdaDeleteTable(MapRecord* m, int kind, int number) {
  const int slot = GdaTableSlotIndex(kind, number);
  if (slot < 0 || m->tableSlots[slot] == 0) return gdaRaiseLong2(gdaTableSlotErr, kind, number);
  if (int status = gdaMapCheckWritable(m)) return status;
  TableRec* t = nullptr;
  if (int status = GdaLoadTable(m, kind, number, &t)) return status;
  if (t->accessors > 0 || t->schema->editable) return gdaRaiseLong2(gdaGeneralErr, kind, number);
  MavroFile* f = m->database;
  int first = gdaNoErr;
  gdaKeepFirst(gdaSegDelete(f, t->headerAddress, 3200 + kind), &first);
  gdaKeepFirst(gdaSegDelete(f, t->schemaAddress, 3300 + kind), &first);
  gdaKeepFirst(gdaSegDelete(f, t->textsAddress, 3600 + kind), &first);
  gdaKeepFirst(gdaSegDelete(f, t->directoryAddress, 3500 + kind), &first);
  m->tableSlots[slot] = 0;
  gdaTableRecFree(&m->tableRecs[slot]);
  m->tableIndexDirty[kind - 1] = 1;
  return first;
}
