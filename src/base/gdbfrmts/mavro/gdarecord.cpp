// Record buffers, writing and deleting records, the record directory's
// numbering and storage, copying values by field name, restructuring and
// moving tables.
#include "base/gdbfrmts/mavro/gdarecord.h"

#include <cstring>

#include "base/gdbfrmts/grass/mapsupport.h"
#include "base/gdbfrmts/mavro/gdaseg.h"
#include "base/gdbfrmts/mavro/gdaslots.h"

namespace {

// Builds record images in memory, stores them as chained segments and finds them again through a
// directory indexed by record number. A directory entry is 0 for an unused number, a segment
// address for a live record and the negated address for a deleted one. Callers fill a buffer with
// gdaNewRecord, set its fields and pass it to gdaWriteRecord, which updates the directory, the
// chain and the table's counters; gdaDirectoryStore later puts the directory on disk.
// Restructuring runs on these same calls, copying records into a second table that then takes over
// the old number.
enum { kDirectoryEntriesAt = 9, kHighestAt = 7, kOccurrenceSlot = 14, kCharBuffer = 127 };

// An accessor over a buffer's image, so that the field operations read and
// write it.
TableAccessor GdaImageView(const GdaRecordBuffer* b) {
  // The view borrows the image and owns nothing, so it must not outlive the buffer or a
  // reallocation of it.
  TableAccessor v{};
  v.table = b->table;
  v.record = b->image;
  v.recordBytes = b->capacity;
  v.swap = b->table && b->table->map->database ? b->table->map->database->swap : 0;
  return v;
}

// Rounds up to whole words: a record of 13 bytes takes 14.
int32_t GdaImageBytes(const Schema* s) { return (s->recordSize + 1) / 2 * 2; }

// Finds the lowest unused number, or one past the highest. searchStart remembers that no lower
// number is free, which spares a rescan on each insert. With entries 812, -900, 0 the answer is 3:
// a deleted number is not given out again.
int32_t GdaNewNumber(TableAccessor* a) {
  TableRec* t = a->table;
  if (a->searchStart < 1) a->searchStart = 1;
  for (int32_t n = a->searchStart; n <= t->highest; ++n) {
    int32_t entry = 0;
    if (gdaDirectoryGet(a, n, &entry)) break;
    if (entry == 0) {
      a->searchStart = n;
      return n;
    }
    a->searchStart = n + 1;
  }
  return t->highest + 1;
}

// Gives -1 for a kind or number out of range, so gdaMoveTable can check before it indexes the slot
// arrays.
int GdaTableSlotOf(int kind, int32_t number) {
  return kind >= 1 && kind <= 3 && number >= 1 && number <= GDA_LEVELS ? gdaLinearSlot(kind, number) : -1;
}

}  // namespace

// ---- the directory ----

int gdaDirectoryGet(TableAccessor* a, int32_t number, int32_t* entry) {
  *entry = 0;
  // Numbers up to room live in the paged array on disk, later ones in grownEntries. With room for
  // 20, number 23 is found at index 2. A number past both reads as entry 0, not as an error.
  const int32_t room = a->directory ? a->directory->count : 0;
  if (number < 1) return gdaRaiseKindLong(gdaNoSuchObjectErr, gdaKindTableRecord, number);
  if (number <= room) return gdaDiskArrayGetInt(a->directory, number - 1, entry);
  const int32_t at = number - room - 1;
  if (a->grownEntries && at < varr_Count(a->grownEntries)) *entry = varr_GetValue(a->grownEntries, at);
  return gdaNoErr;
}

int gdaDirectorySet(TableAccessor* a, int32_t number, int32_t entry) {
  TableRec* t = a->table;
  const int32_t room = a->directory ? a->directory->count : 0;
  if (number < 1) return gdaRaiseKindLong(gdaNoSuchObjectErr, gdaKindTableRecord, number);
  if (number <= room) {
    if (int status = gdaDiskArrayPutInt(a->directory, number - 1, entry)) return status;
  } else {
    if (!a->grownEntries && !(a->grownEntries = varr_New(4))) return gdaRaiseLong(gdaMemAllocErr, 4);
    const int32_t at = number - room - 1;
    // Fills the gap with unused entries. With room for 20 and nothing grown yet, setting number 23
    // first writes 0 for 21 and 22.
    for (int32_t i = varr_Count(a->grownEntries); i < at; ++i)
      if (!varr_SetValue(a->grownEntries, i, 0)) return gdaRaiseLong(gdaMemAllocErr, i);
    if (!varr_SetValue(a->grownEntries, at, static_cast<uint32_t>(entry))) return gdaRaiseLong(gdaMemAllocErr, at);
    // Entries past the array have no place in the present segment, so this makes gdaDirectoryStore
    // write a new one.
    a->grown = 1;
  }
  if (number > t->highest) t->highest = number;
  // Keeps the promise GdaNewNumber relies on, that no unused number lies below searchStart.
  if (entry == 0 && number < a->searchStart) a->searchStart = number;
  return gdaNoErr;
}

int gdaDirectoryStore(TableAccessor* a) {
  TableRec* t = a->table;
  MavroFile* f = t->map->database;
  // Without growth the segment stays in place: only the highest number and the changed pages are
  // written.
  if (!a->grown) {
    uint8_t highest[4];
    GdaCursor c = gdaCursor(highest, f->swap);
    gdaPutLong(&c, t->highest);
    int first = MavroFileWrite(f, t->directoryAddress + kHighestAt, 2, highest);
    gdaKeepFirst(gdaDiskArrayFlush(a->directory), &first);
    return first;
  }
  const int32_t h = t->highest;
  // Spare room of a tenth, held between 20 and 200, puts off the next move: 50 records get 70
  // entries, 1000 get 1100 and 5000 get 5200.
  int32_t extra = h / 10;
  if (extra < 20) extra = 20;
  if (extra > 200) extra = 200;
  const int32_t r = h + extra;
  SegHandle seg;
  // Two words for each entry and two for the highest number, so 70 entries need 142 words.
  if (int status = gdaSegCreate(f, 3500 + t->kind, 2 * r + 2, &seg)) return status;
  seg.level = static_cast<int16_t>(t->number);
  seg.link = -1;
  GdaCursor c = gdaSegCursor(&seg);
  gdaPutLong(&c, h);
  int status = gdaNoErr;
  for (int32_t n = 1; n <= h && !status; ++n) {
    int32_t entry = 0;
    // Reads through both the old array and the grown entries, so neither may be dropped before
    // this loop is done.
    status = gdaDirectoryGet(a, n, &entry);
    gdaPutLong(&c, entry);
  }
  if (!status) status = gdaFilePad(f->file, static_cast<int64_t>(seg.address) + seg.length - 1);
  if (!status) status = gdaSegWrite(&seg);
  if (!status) {
    // Switched only after the segment is written. On a failure before this, the accessor keeps its
    // old directory and its grown flag, and the next store tries again.
    t->directoryAddress = seg.address;
    t->headerChanged = 1;
    a->grown = 0;
    varr_Delete(a->grownEntries);
    a->grownEntries = nullptr;
    // The new segment holds every entry: the accessor now pages it.
    gdaDiskArrayClose(&a->directory);
    status = gdaDiskArrayOpen(&a->directory, f, seg.address + kDirectoryEntriesAt, 4, r);
  }
  gdaSegRelease(&seg);
  return status;
}

// ---- records ----

void gdaEmptyRecord(GdaRecordBuffer* b) {
  // Only for buffers that own their image, as gdaNewRecord makes them. The reset also clears the
  // capacity, so the buffer can be filled anew.
  void* p = b->image;
  gdaTrackFree(&p);
  *b = GdaRecordBuffer{};
}

// Prepares a blank record with number and character fields set to their defaults. A buffer that is
// already large enough is reused, so one buffer can serve a whole loop. Nothing reaches the file
// until gdaWriteRecord.
int gdaNewRecord(TableAccessor* a, int32_t number, GdaRecordBuffer* b) {
  if (!a || !a->table) return gdaRaise(gdaInvalidStructErr);
  TableRec* t = a->table;
  if (int status = gdaMapCheckWritable(t->map)) return status;
  const int32_t bytes = GdaImageBytes(t->schema);
  if (b->capacity < bytes || !b->image) {
    void* old = b->image;
    gdaTrackFree(&old);
    b->image = nullptr;
    b->capacity = 0;
    void* p = nullptr;
    if (int status = gdaTrackAlloc(t->map, bytes, &p)) return status;
    b->image = static_cast<uint8_t*>(p);
    b->capacity = bytes;
  }
  b->number = number;
  b->table = t;
  b->accessor = a;
  // Covers the whole capacity, so bytes outside the fields hold blanks and not remains of the last
  // record.
  std::memset(b->image, ' ', static_cast<size_t>(b->capacity));
  TableAccessor view = GdaImageView(b);
  int status = gdaNoErr;
  const Schema* s = t->schema;
  // Field calls count from 1, the schema's array from 0.
  for (int i = 1; i <= s->fieldCount; ++i) {
    int result = 0;
    switch (s->fields[i - 1].type) {
      case gdaFieldNumeric:
      case gdaFieldInteger:
        status = gdaFieldSetText(&view, i, "0", &result);
        break;
      case gdaFieldChar:
        status = gdaFieldSetText(&view, i, "", &result);
        break;
      default:
        status = gdaFieldSetRaw(&view, i, nullptr, 0, &result);
        break;
    }
  }
  return status;
}

// Number 0 leaves the choice to gdaWriteRecord, which takes the lowest unused one.
int gdaInitRecord(TableAccessor* a, GdaRecordBuffer* b) { return gdaNewRecord(a, 0, b); }

// Writes a new record or overwrites the stored one with the same number. A new segment is written
// before the directory or the chain points to it, so a failed write leaves no reference to a
// half-written record.
int gdaWriteRecord(GdaRecordBuffer* b) {
  if (!b || !b->image || !b->table || !b->accessor) return gdaRaise(gdaInvalidStructErr);
  TableAccessor* a = b->accessor;
  TableRec* t = b->table;
  MavroFile* f = t->map->database;
  if (int status = gdaMapCheckWritable(t->map)) return status;
  // A table opened for reading never stores its directory: a record
  // written through it would be lost at the close.
  if (!a->writable) return gdaRaise(gdaNotOpenForWriteErr);
  if (b->number == 0) b->number = GdaNewNumber(a);
  int32_t entry = 0;
  if (int status = gdaDirectoryGet(a, b->number, &entry)) return status;
  // A negative entry marks a deleted record, whose number cannot be written again.
  if (entry < 0) return gdaRaiseLong2(gdaSegPtrErr, b->number, entry);
  const Schema* s = t->schema;
  // If the schema has this system field, the record carries its own number, whatever the caller
  // put there.
  const int slot = gdaSchemaSystemField(s, kOccurrenceSlot);
  if (slot > 0) {
    TableAccessor view = GdaImageView(b);
    int result = 0;
    if (int status = gdaFieldSetLong(&view, slot, b->number, &result)) return status;
    if (result != gdaFieldDone) return gdaRaiseLong(gdaSchemaLimitErr, slot);
  }
  // One word precedes the fields: a 13-byte record takes 7 words plus 1.
  const int32_t dataWords = GdaImageBytes(s) / 2 + 1;
  SegHandle seg;
  const bool fresh = entry == 0;
  int status = fresh ? gdaSegCreate(f, 3400 + t->kind, dataWords, &seg) : gdaSegReadAll(f, entry, 3400 + t->kind, &seg);
  // A stored segment shorter than the schema requires would be overrun by the field copies below.
  if (!status && seg.dataWords < dataWords) status = gdaRaiseShortLong(gdaSegTypeErr, seg.type, entry);
  if (status) {
    gdaSegRelease(&seg);
    return status;
  }
  if (fresh) {
    // Ends the chain here until a later record is appended.
    seg.link = -1;
    seg.level = static_cast<int16_t>(t->number);
  }
  uint8_t* data = seg.data;
  data[0] = data[1] = 0;
  for (int i = 0; i < s->fieldCount; ++i) {
    const FieldDesc& d = s->fields[i];
    std::memcpy(data + 2 + d.offset, b->image + d.offset, static_cast<size_t>(d.width));
    // Blanks the byte after an odd width: a field of 5 bytes at offset 10 fills bytes 12 to 16,
    // and 17 becomes a blank.
    if (d.width % 2) data[2 + d.offset + d.width] = ' ';
  }
  status = gdaSegWrite(&seg);
  const int32_t address = seg.address;
  gdaSegRelease(&seg);
  // An overwritten record keeps its address, so directory, chain and count already fit.
  if (status || !fresh) return status;
  if ((status = gdaDirectorySet(a, b->number, address))) return status;
  // Both -1 and 0 stand for a table without records; otherwise the last record's link is pointed
  // at the new one.
  if (t->firstRecord == -1 || t->firstRecord == 0) {
    t->firstRecord = address;
  } else {
    SegHandle last;
    status = gdaSegReadHeader(f, t->lastRecord, 3400 + t->kind, &last);
    if (!status) {
      last.link = address;
      status = gdaSegWriteHeader(&last);
    }
    if (status) return status;
  }
  t->lastRecord = address;
  ++t->recordCount;
  t->headerChanged = 1;
  return gdaNoErr;
}

// Deletes the segment, then negates the directory entry. A number that was never used or is
// already deleted counts as success and leaves the record count alone.
int gdaDeleteRecord(TableAccessor* a, int32_t number) {
  if (!a || !a->table) return gdaRaise(gdaInvalidStructErr);
  TableRec* t = a->table;
  if (number < 1 || number > t->highest) return gdaRaiseKindLong(gdaNoSuchObjectErr, gdaKindTableRecord, number);
  if (int status = gdaMapCheckWritable(t->map)) return status;
  if (!a->writable) return gdaRaise(gdaNotOpenForWriteErr);
  int32_t entry = 0;
  if (int status = gdaDirectoryGet(a, number, &entry)) return status;
  if (entry <= 0) return gdaNoErr;
  if (int status = gdaSegDelete(t->map->database, entry, 3400 + t->kind)) return status;
  // Entry 900 becomes -900 instead of 0, which keeps the number from being reused.
  if (int status = gdaDirectorySet(a, number, -entry)) return status;
  --t->recordCount;
  t->headerChanged = 1;
  return gdaNoErr;
}

// Matches fields by name, so order, width and type may differ between the tables. Target fields
// without a counterpart keep what they held, which after gdaNewRecord is their default.
int gdaCopyRecordFields(GdaRecordBuffer* source, GdaRecordBuffer* target) {
  if (!source || !target || !source->table || !target->table) return gdaRaise(gdaInvalidStructErr);
  TableAccessor from = GdaImageView(source);
  TableAccessor to = GdaImageView(target);
  const Schema* s = source->table->schema;
  const Schema* ts = target->table->schema;
  for (int i = 1; i <= s->fieldCount; ++i) {
    const FieldDesc& d = s->fields[i - 1];
    const int j = gdaSchemaFindField(ts, d.name);
    if (!j) continue;
    int result = 0, ignored = 0, status = gdaNoErr;
    switch (d.type) {
      case gdaFieldNumeric: {
        double v = 0;
        status = gdaFieldGetReal(&from, i, &v, &result);
        // The source field's type picks the getter, and the target's setter does any conversion. A
        // value the target does not take is no error: its result is ignored and the copy goes on.
        if (!status && result == gdaFieldDone) status = gdaFieldSetReal(&to, j, v, &ignored);
        break;
      }
      case gdaFieldChar: {
        char text[kCharBuffer] = {};
        status = gdaFieldGetText(&from, i, text, sizeof text, &result);
        if (!status && result == gdaFieldDone) status = gdaFieldSetText(&to, j, text, &ignored);
        break;
      }
      case gdaFieldInteger: {
        int32_t v = 0;
        status = gdaFieldGetLong(&from, i, &v, &result);
        if (!status && result == gdaFieldDone) status = gdaFieldSetLong(&to, j, v, &ignored);
        break;
      }
      default: {
        uint8_t raw[GDA_MAX_RECORD];
        status = gdaFieldGetRaw(&from, i, raw, sizeof raw, &result);
        if (!status && result == gdaFieldDone) status = gdaFieldSetRaw(&to, j, raw, d.width, &ignored);
        break;
      }
    }
    if (status) return status;
  }
  return gdaNoErr;
}

// ---- tables ----

int gdaFreeTableNumber(MapRecord* m, int kind, int32_t* number) {
  *number = 0;
  // These codes are returned without being raised; gdaRestructureTable raises them with the kind
  // and number it was working on.
  if (!m || kind < 1 || kind > 3) return gdaParamErr;
  for (int32_t n = 1; n <= GDA_LEVELS; ++n) {
    if (gdaTableSlot(m, kind, n) == 0) {
      *number = n;
      return gdaNoErr;
    }
  }
  return gdaTableNumberFullErr;
}

// Renumbers a table by moving its slot entry; the records are not copied. The target number must
// be free and the table closed.
int gdaMoveTable(MapRecord* m, int kind, int32_t from, int32_t to) {
  const int fromSlot = GdaTableSlotOf(kind, from);
  const int toSlot = GdaTableSlotOf(kind, to);
  if (!m || fromSlot < 0 || toSlot < 0) return gdaParamErr;
  if (int status = gdaMapCheckWritable(m)) return status;
  if (m->tableSlots[toSlot] != 0) return gdaTableSlotErr;
  if (m->tableSlots[fromSlot] == 0) return gdaNoSuchObjectErr;
  // A table held open cannot change its number under its accessors.
  if (m->tableRecs[fromSlot] && m->tableRecs[fromSlot]->accessors > 0) return gdaRaiseLong2(gdaGeneralErr, kind, from);
  m->tableSlots[toSlot] = m->tableSlots[fromSlot];
  m->tableSlots[fromSlot] = 0;
  m->tableIndexDirty[kind - 1] = 1;
  // The loaded record still carries the old number, so it is dropped and has to be loaded again
  // under the new slot.
  if (const GdaTableRecOps* ops = gdaTableRecOps(); m->tableRecs[fromSlot] && ops->release) {
    ops->release(m->tableRecs[fromSlot]);
    m->tableRecs[fromSlot] = nullptr;
  }
  return gdaMapFlush(m);
}

// Applies an edited schema by copying the table under a free number, deleting the old table and
// moving the copy into its place. It therefore needs one unused table number of the same kind,
// even though the count of tables does not change in the end.
int gdaRestructureTable(Schema* schema, void (*progress)(int32_t number, int32_t value)) {
  if (!schema || !schema->owner) return gdaRaise(gdaInvalidStructErr);
  schema->editable = 0;
  TableRec* old = schema->owner;
  MapRecord* m = old->map;
  const int kind = old->kind;
  const int32_t number = old->number;
  if (int status = gdaMapCheckWritable(m)) return status;
  TableAccessor* source = nullptr;
  TableAccessor* target = nullptr;
  GdaRecordBuffer in{}, out{};
  int32_t fresh = 0;
  GDATableInfo info;
  int status = gdaOpenTable(m, kind, number, 1, &source);
  if (!status) status = gdaTableInfo(m, kind, number, &info);
  if (!status && (status = gdaFreeTableNumber(m, kind, &fresh))) status = gdaRaiseLong2(status, kind, number);
  if (!status) status = gdaCreateTable(m, kind, fresh, schema);
  if (!status) status = gdaOpenTable(m, kind, fresh, 3, &target);
  const int32_t highest = old->highest;
  for (int32_t n = 1; n <= highest && !status; ++n) {
    uint8_t* record = nullptr;
    int state = 1;
    status = gdaReadRecord(source, n, &record, &state);
    // The input buffer borrows the source accessor's memory, which is why only the output buffer
    // is emptied afterwards. Records keep their numbers: if 3 is absent, 4 is still written as 4.
    if (!status && state == 0) {
      in = GdaRecordBuffer{record, source->recordBytes, n, old, source};
      status = gdaNewRecord(target, n, &out);
      if (!status) status = gdaCopyRecordFields(&in, &out);
      if (!status) status = gdaWriteRecord(&out);
    }
    if (progress) progress(n, 0);
  }
  gdaEmptyRecord(&out);
  // Both must be closed before the move, as gdaMoveTable refuses a table with open accessors. An
  // error from the copying outranks one from closing.
  int closed = gdaCloseTable(&source);
  gdaKeepFirst(gdaCloseTable(&target), &closed);
  if (!status) status = closed;
  if (status) {
    // The old table stays as it was, its schema too; the half-made copy
    // goes.
    if (fresh && gdaTableSlot(m, kind, fresh) != 0) gdaDeleteTable(m, kind, fresh);
    if (schema->kept) {
      gdaSchemaCopy(schema->kept, schema);
      gdaFreeSchema(&schema->kept);
    }
    return status;
  }
  // Reached only with the copy complete and closed. The old table has to go first because
  // gdaMoveTable needs an empty slot; if the move fails, the records remain under the fresh
  // number.
  if ((status = gdaDeleteTable(m, kind, number))) return status;
  if ((status = gdaMoveTable(m, kind, fresh, number))) return gdaRaiseLong2(status, kind, number);
  return gdaMapFlush(m);
}
