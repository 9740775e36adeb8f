// Slots, names and iterators of a map's objects, and its database file:
// the table index segments and the chain of DBView segments.
#include "base/gdbfrmts/mavro/gdaslots.h"

#include <cstring>

#include "base/gdbfrmts/grass/mapsupport.h"

namespace {

enum {
  kSegView = 6,
  kSegCLUT = 13,
  kSegTLUT = 15,
  // The table kind, 1 to 3, is added to this, giving the types 3101 to 3103.
  kSegTableIndexBase = 3100,
  // Falls among the types with a 32-bit length, so a DBView segment has a seven-word header.
  kSegDBView = 3700,
  kDBViewWords = 103,
  kSlotIndexWords = 128,
  kNameGrowth = 16
};

// Null tells the caller that the kind has no array of its own here; gdaSlotGet and gdaSlotSet then
// try the arrays shared by several kinds.
int32_t* GdaSlotArray(MapRecord* m, int kind) {
  switch (kind) {
    case gdaKindCLUT:
      return m->clutSlots;
    case gdaKindTLUT:
      return m->tlutSlots;
    case gdaKindView:
      return m->viewSlots;
    default:
      return nullptr;
  }
}

// Null for a kind out of range and for a map whose name tables have not been built, so callers
// test one result for both.
NameTable* GdaNames(MapRecord* m, int kind) {
  return m->names && kind >= 0 && kind < gdaKindCount ? m->names[kind] : nullptr;
}

// Compares without regard to case and passes over free entries, which are marked by number 0. A
// null name matches nothing.
int GdaFindEntryByName(const NameTable* t, const char* name) {
  if (!name) return -1;
  for (int i = 0; i < t->capacity; ++i)
    if (t->entries[i].number != 0 && t->entries[i].name && str_EqualNoCase(t->entries[i].name, name)) return i;
  return -1;
}

// Number 0 is refused because it marks free entries; without the test a search for it would return
// an unused entry.
int GdaFindEntryByNumber(const NameTable* t, int32_t number) {
  for (int i = 0; i < t->capacity; ++i)
    if (t->entries[i].number == number && number != 0) return i;
  return -1;
}

// Reads the name of one colour table, lookup table or view segment.
int GdaReadObjectName(MapRecord* m, int kind, int32_t address, char* name) {
  const int type = kind == gdaKindCLUT ? kSegCLUT : kind == gdaKindTLUT ? kSegTLUT : kSegView;
  // In a view segment the name follows one other word. Eight characters take four words, so five
  // words are read for a view and four for the two table kinds; `name` needs nine bytes.
  const int skip = kind == gdaKindView ? 1 : 0;
  SegHandle h;
  int status = gdaSegReadHeader(m->header, address, type, &h);
  // A slot may still point at a segment marked deleted; that is reported as a missing object.
  if (!status && h.deleted) status = gdaRaiseKindLong(gdaNoSuchObjectErr, kind, address);
  if (!status) status = gdaSegReadData(&h, 0, skip + 4);
  if (!status) {
    GdaCursor c = gdaSegCursor(&h);
    gdaSkipWords(&c, skip);
    gdaGetText(&c, 8, name);
  }
  gdaSegRelease(&h);
  return status;
}

bool GdaTableKindValid(int tableKind) { return tableKind >= 1 && tableKind <= 3; }

}  // namespace

// ---- slots ----

int gdaSlotCheck(MapRecord* m, int kind, int32_t number) {
  // Checks the number against the range of its kind, and not whether the slot is filled: a free
  // slot within the range passes.
  int32_t high = 0;
  switch (kind) {
    case gdaKindCLUT:
    case gdaKindTLUT:
    case gdaKindView:
      high = GDA_SLOTS;
      break;
    case gdaKindLineIndex:
    case gdaKindTextIndex:
    case gdaKindPointIndex:
      high = m->chains[kind - gdaKindLineIndex].count;
      break;
    case gdaKindDBView:
      high = m->dbViewLive;
      break;
    case gdaKindVecLevel:
      high = GDA_LEVELS;
      break;
    default:
      // Kinds without a range here get 0, so whatever number is given is refused.
      high = 0;
      break;
  }
  if (number < 1 || number > high) return gdaRaiseKindLong(gdaNoSuchObjectErr, kind, number);
  return gdaNoErr;
}

// Returns 0 both for a free slot and for a kind or number out of range, without raising an error.
// Cover and table slots lie in one array per family, GDA_LEVELS to a kind: number 3 of the second
// cover kind is at index GDA_LEVELS + 2.
int32_t gdaSlotGet(MapRecord* m, int kind, int32_t number) {
  if (int32_t* slots = GdaSlotArray(m, kind)) return number >= 1 && number <= GDA_SLOTS ? slots[number - 1] : 0;
  if (kind >= gdaKindPolygonCover && kind <= gdaKindSurfaceCover && number >= 1 && number <= GDA_LEVELS)
    return m->coverSlots[(kind - gdaKindPolygonCover) * GDA_LEVELS + number - 1];
  if (kind >= gdaKindPolygonTable && kind <= gdaKindVectorTable && number >= 1 && number <= GDA_LEVELS)
    return m->tableSlots[(kind - gdaKindPolygonTable) * GDA_LEVELS + number - 1];
  return 0;
}

// Storing the address a slot already holds leaves the dirty flags alone, so nothing is marked for
// writing without a change. Views have a flag of their own, the two colour and lookup kinds share
// one, and covers have one per kind.
void gdaSlotSet(MapRecord* m, int kind, int32_t number, int32_t address) {
  if (int32_t* slots = GdaSlotArray(m, kind)) {
    if (number < 1 || number > GDA_SLOTS || slots[number - 1] == address) return;
    slots[number - 1] = address;
    if (kind == gdaKindView)
      m->viewDirty = 1;
    else
      m->gaDirty = 1;
    return;
  }
  if (kind >= gdaKindPolygonCover && kind <= gdaKindSurfaceCover && number >= 1 && number <= GDA_LEVELS) {
    int32_t& slot = m->coverSlots[(kind - gdaKindPolygonCover) * GDA_LEVELS + number - 1];
    if (slot == address) return;
    slot = address;
    m->coverIndexDirty[kind - gdaKindPolygonCover] = 1;
  }
}

// Hands out the lowest free number and marks its slot with 1, a placeholder and not an address. No
// dirty flag is set yet; that happens when gdaSlotSet puts the real address in.
int gdaSlotAllocate(MapRecord* m, int kind, int32_t* number) {
  *number = 0;
  int32_t* slots = GdaSlotArray(m, kind);
  if (!slots) return gdaRaiseKind(gdaObjectAllocErr, kind);
  for (int i = 0; i < GDA_SLOTS; ++i) {
    if (slots[i] == 0) {
      slots[i] = 1;
      *number = i + 1;
      return gdaNoErr;
    }
  }
  return gdaRaiseKind(gdaObjectAllocErr, kind);
}

// Cover kinds 1 to 3 become object kinds 9 to 11.
int gdaCoverKindOf(int coverKind) { return coverKind >= 1 && coverKind <= 3 ? 8 + coverKind : gdaKindUnknown; }

// Table kinds 1 to 3 become object kinds 12 to 14.
int gdaTableKindOf(int tableKind) { return GdaTableKindValid(tableKind) ? 11 + tableKind : gdaKindUnknown; }

// Both arguments count from 1: kind 2, number 5 gives GDA_LEVELS + 4. The range is left to the
// caller, as in gdaTableSlot.
int gdaLinearSlot(int kind, int32_t number) { return (kind - 1) * GDA_LEVELS + number - 1; }

// An invalid kind or number gives 0, the same answer as a table that does not exist.
int32_t gdaTableSlot(MapRecord* m, int tableKind, int32_t number) {
  if (!GdaTableKindValid(tableKind) || number < 1 || number > GDA_LEVELS) return 0;
  return m->tableSlots[gdaLinearSlot(tableKind, number)];
}

// Table records are made on first use and kept in the map, which releases them in
// gdaDatabaseClose. The record is looked up by `slot` alone once it exists, so the caller must
// pass the slot that belongs to this kind and number.
int gdaTableRecOf(MapRecord* m, int tableKind, int32_t number, int slot, TableRec** table) {
  *table = nullptr;
  if (gdaTableSlot(m, tableKind, number) == 0 || slot < 0 || slot >= GDA_TABLE_SLOTS)
    return gdaRaiseKindLong(gdaNoSuchObjectErr, gdaTableKindOf(tableKind), slot);
  if (!m->tableRecs[slot]) {
    const GdaTableRecOps* ops = gdaTableRecOps();
    if (!ops->make) return gdaRaise(gdaNotImplementedErr);
    if (int status = ops->make(m, tableKind, number, &m->tableRecs[slot])) return status;
  }
  *table = m->tableRecs[slot];
  return gdaNoErr;
}

// A null map counts as one not open for writing.
int gdaMapCheckWritable(const MapRecord* m) {
  return m && (m->flags & GDA_FILE_WRITE) ? gdaNoErr : gdaRaise(gdaNotOpenForWriteErr);
}

// ---- name tables ----

int gdaNameTablesInit(MapRecord* m) {
  void* p = nullptr;
  if (int status = gdaAlloc(&p, sizeof(NameTable*) * gdaKindCount)) return status;
  m->names = static_cast<NameTable**>(p);
  for (int kind = 0; kind < gdaKindCount; ++kind) {
    void* t = nullptr;
    if (gdaAlloc(&t, sizeof(NameTable))) {
      // Undoes the tables made so far and leaves `names` null, so later lookups find no table
      // instead of a half-built set.
      gdaNameTablesFree(m);
      return gdaRaiseLong(gdaMemAllocErr, static_cast<int32_t>(sizeof(NameTable)));
    }
    m->names[kind] = static_cast<NameTable*>(t);
    m->names[kind]->kind = kind;
  }
  return gdaNoErr;
}

void gdaNameTablesFree(MapRecord* m) {
  if (!m->names) return;
  for (int kind = 0; kind < gdaKindCount; ++kind) {
    NameTable* t = m->names[kind];
    // A set that failed while being built has gaps.
    if (!t) continue;
    for (int i = 0; i < t->capacity; ++i) {
      void* name = t->entries[i].name;
      mem_Free(&name);
    }
    void* entries = t->entries;
    mem_Free(&entries);
    void* p = t;
    mem_Free(&p);
  }
  void* p = m->names;
  mem_Free(&p);
  m->names = nullptr;
}

// Returns 0 when the name is unknown, which cannot be mistaken for an object because no entry in
// use has that number.
int32_t gdaNameFind(MapRecord* m, int kind, const char* name) {
  const NameTable* t = GdaNames(m, kind);
  if (!t) return 0;
  const int i = GdaFindEntryByName(t, name);
  return i < 0 ? 0 : t->entries[i].number;
}

// The text belongs to the name table; callers must not free it or keep it past a rename or removal
// of the number.
const char* gdaNameOf(MapRecord* m, int kind, int32_t number) {
  const NameTable* t = GdaNames(m, kind);
  if (!t) return nullptr;
  const int i = GdaFindEntryByNumber(t, number);
  return i < 0 ? nullptr : t->entries[i].name;
}

// Names a new object or renames a known one. A name may belong to one number within its kind,
// compared without regard to case.
int gdaNameSet(MapRecord* m, int kind, int32_t number, const char* name) {
  NameTable* t = GdaNames(m, kind);
  if (!t || number == 0) return gdaRaiseKindLong(gdaNoSuchObjectErr, kind, number);
  const int p = GdaFindEntryByName(t, name);
  // Entries are held by index and not by pointer, since growing the table may move them.
  int q = GdaFindEntryByNumber(t, number);
  if (q < 0) {
    if (p >= 0) return gdaRaiseKindText(gdaDuplicateNameErr, kind, name);
    // An entry freed by gdaNameRemove is taken before the table is made larger.
    for (int i = 0; i < t->capacity && q < 0; ++i)
      if (t->entries[i].number == 0) q = i;
    if (q < 0) {
      void* grown = mem_Resize(t->entries, sizeof(NameEntry), t->capacity, t->capacity + kNameGrowth);
      if (!grown) return gdaRaiseLong(gdaMemAllocErr, static_cast<int32_t>(sizeof(NameEntry) * (t->capacity + 16)));
      t->entries = static_cast<NameEntry*>(grown);
      // The old capacity is the index of the first new entry: a table of 16 grows to 32 and the
      // name goes to entry 16.
      q = t->capacity;
      t->capacity += kNameGrowth;
    }
  } else if (p >= 0 && p != q) {
    return gdaRaiseKindText(gdaDuplicateNameErr, kind, name);
  }
  if (int status = gdaStrDup(&t->entries[q].name, name ? name : "")) return status;
  // The number is set last. If the text cannot be copied, a new entry keeps number 0 and stays
  // free.
  t->entries[q].number = number;
  return gdaNoErr;
}

// Removing a number that has no name succeeds. Number 0 makes the entry free for gdaNameSet to use
// again.
int gdaNameRemove(MapRecord* m, int kind, int32_t number) {
  NameTable* t = GdaNames(m, kind);
  if (!t) return gdaNoErr;
  const int i = GdaFindEntryByNumber(t, number);
  if (i < 0) return gdaNoErr;
  void* name = t->entries[i].name;
  mem_Free(&name);
  t->entries[i].name = nullptr;
  t->entries[i].number = 0;
  return gdaNoErr;
}

// Collects the names of stored colour tables, lookup tables and views. One object that cannot be
// read does not stop the rest: its error is cleared and it stays unnamed.
int gdaNameTablesLoad(MapRecord* m) {
  const int kinds[3] = {gdaKindCLUT, gdaKindTLUT, gdaKindView};
  for (int kind : kinds) {
    const int32_t* slots = GdaSlotArray(m, kind);
    for (int n = 1; n <= GDA_SLOTS; ++n) {
      // 1 marks a slot reserved but not yet stored.
      if (slots[n - 1] <= 1) continue;
      char name[9];
      if (GdaReadObjectName(m, kind, slots[n - 1], name) != gdaNoErr) {
        gdaClearError();
        continue;
      }
      // Objects without a name are left out, so they do not clash with one another.
      if (!*name) continue;
      const int status = gdaNameSet(m, kind, n, name);
      // When two objects share a name, the lower number keeps it and the later one goes without;
      // other failures end the loading.
      if (status == gdaDuplicateNameErr)
        gdaClearError();
      else if (status)
        return status;
    }
  }
  return gdaNoErr;
}

// ---- iterators ----

namespace {

// Decides whether number n is an object to stop at. Failures met while probing mean no, so their
// errors are cleared and not passed on.
bool GdaIterVisits(ObjectIter* it, int32_t n) {
  MapRecord* m = it->map;
  switch (it->kind) {
    case gdaIterKindCLUT:
      return m->clutSlots[n - 1] != 0;
    case gdaIterKindTLUT:
      return m->tlutSlots[n - 1] != 0;
    case gdaIterKindView:
      return m->viewSlots[n - 1] != 0;
    case gdaIterKindLevel: {
      // A level counts when it holds elements, or when it is empty but has a name of its own that
      // is in use.
      if (m->levelFirst[n - 1] != 0) return true;
      char name[9];
      const bool named =
          gdaLevelGetName(m, gdaLevelOwnName, n, name, sizeof name) == gdaNoErr && gdaLevelNameInUse(n, name);
      gdaClearError();
      return named;
    }
    case gdaIterKindPolygonCover:
    case gdaIterKindReferenceCover:
    case gdaIterKindSurfaceCover:
      return m->coverSlots[it->base + n - 1] != 0;
    case gdaIterKindPolygonTable:
    case gdaIterKindVectorTable:
    case gdaIterKindPointTable:
      return m->tableSlots[it->base + n - 1] != 0;
    case gdaIterKindDBView: {
      const int32_t at = gdaDBViewAddress(m, n);
      if (at <= 0) return false;
      SegHandle h;
      // The header is read from the file at each visit, so a view deleted since the list was
      // loaded is passed over.
      const bool live = gdaSegReadHeader(m->database, at, kSegDBView, &h) == gdaNoErr && !h.deleted;
      gdaClearError();
      return live;
    }
    default:
      return false;
  }
}

int32_t GdaIterHigh(const ObjectIter* it) {
  switch (it->kind) {
    case gdaIterKindCLUT:
    case gdaIterKindTLUT:
    case gdaIterKindView:
      return GDA_SLOTS;
    case gdaIterKindDBView:
      // Deleted views keep their numbers, so the scan runs over the whole length and GdaIterVisits
      // sorts them out; the live count would end too early.
      return it->map->dbViewLength;
    default:
      return GDA_LEVELS;
  }
}

// Elements: the next live element along the chains, level by level.
void GdaIterNextElement(ObjectIter* it) {
  MapRecord* m = it->map;
  const int64_t limit = gdaChainLimit(m->vector);
  int32_t at = 0;
  if (it->current > 0) {
    SegHandle h;
    // The iterator keeps just the address of the current element and reads its link again here.
    // Deleting that element between two steps does not break the walk, because a deleted segment
    // keeps its link.
    at = gdaElemReadHeader(m->vector, it->current, &h) == gdaNoErr ? h.link : 0;
  } else {
    // The first call starts before level 1; the loop below moves on to it.
    it->level = 0;
  }
  for (;;) {
    while (at <= 0) {
      // With all levels walked the iterator is finished, and errors left by unreadable elements
      // are cleared.
      if (++it->level > GDA_LEVELS) {
        it->done = 1;
        it->current = 0;
        gdaClearError();
        return;
      }
      at = m->levelFirst[it->level - 1];
      // Steps are counted per level, so long chains on earlier levels do not use up the limit of
      // this one.
      it->steps = 0;
    }
    SegHandle h;
    // A damaged or cycling chain ends its level.
    if (++it->steps > limit || gdaElemReadHeader(m->vector, at, &h) != gdaNoErr) {
      at = 0;
      continue;
    }
    if (!h.deleted) {
      it->current = at;
      return;
    }
    // A deleted element is not returned, but the live ones behind it are still reached through its
    // link.
    at = h.link;
  }
}

// Moves to the first object at once, so the iterator comes back either on an object or done.
// Callers test gdaIterDone before using gdaIterCurrent.
ObjectIter GdaIterStart(MapRecord* m, int kind, int base) {
  ObjectIter it{};
  it.map = m;
  it.kind = kind;
  it.base = base;
  gdaIterNext(&it);
  return it;
}

}  // namespace

// For elements `current` is a word address, for the other kinds a number from 1. Since it starts
// at 0, the first scan begins with number 1. A finished iterator stays finished.
void gdaIterNext(ObjectIter* it) {
  if (it->done) return;
  if (it->kind == gdaIterKindElement) {
    GdaIterNextElement(it);
    return;
  }
  const int32_t high = GdaIterHigh(it);
  for (int32_t n = it->current + 1; n <= high; ++n) {
    if (GdaIterVisits(it, n)) {
      it->current = n;
      return;
    }
  }
  it->done = 1;
  it->current = 0;
}

int gdaIterDone(const ObjectIter* it) { return it->done; }

int32_t gdaIterCurrent(const ObjectIter* it) { return it->current; }

ObjectIter gdaIterCLUT(MapRecord* m) { return GdaIterStart(m, gdaIterKindCLUT, 0); }
ObjectIter gdaIterTLUT(MapRecord* m) { return GdaIterStart(m, gdaIterKindTLUT, 0); }
ObjectIter gdaIterView(MapRecord* m) { return GdaIterStart(m, gdaIterKindView, 0); }
ObjectIter gdaIterLevel(MapRecord* m) { return GdaIterStart(m, gdaIterKindLevel, 0); }
ObjectIter gdaIterDBView(MapRecord* m) { return GdaIterStart(m, gdaIterKindDBView, 0); }
ObjectIter gdaIterElement(MapRecord* m) { return GdaIterStart(m, gdaIterKindElement, 0); }

ObjectIter gdaIterCover(MapRecord* m, int coverKind) {
  if (coverKind < 1 || coverKind > 3) {
    ObjectIter it{};
    it.map = m;
    it.done = 1;
    return it;
  }
  // Cover kind 2 takes the second iterator kind and starts at slot GDA_LEVELS, so the iterator's
  // numbers still run from 1.
  return GdaIterStart(m, gdaIterKindPolygonCover + coverKind - 1, (coverKind - 1) * GDA_LEVELS);
}

ObjectIter gdaIterTable(MapRecord* m, int tableKind) {
  // Table kinds are numbered polygon, point, vector; the iterator kinds
  // polygon, vector, point.
  static const int kinds[4] = {0, gdaIterKindPolygonTable, gdaIterKindPointTable, gdaIterKindVectorTable};
  if (!GdaTableKindValid(tableKind)) {
    ObjectIter it{};
    it.map = m;
    it.done = 1;
    return it;
  }
  // The base follows the table kind, not the iterator kind, because that is the order of the
  // slots: table kind 2, points, starts at GDA_LEVELS.
  return GdaIterStart(m, kinds[tableKind], (tableKind - 1) * GDA_LEVELS);
}

// ---- DBViews ----

int gdaDBViewLoad(MapRecord* m) {
  m->dbViewLength = 0;
  m->dbViewLive = 0;
  int32_t at = m->firstDBView;
  // Each segment of this type has a header of seven words, so a chain without a cycle cannot have
  // more members than this; going past the limit means that the links run in a circle.
  const int64_t limit = MavroFileSize(m->database) / 7 + 1;
  while (at > 0) {
    if (m->dbViewLength >= limit)
      return gdaRaiseTextLong2(gdaInconsistentErr, m->database->file->path, m->firstDBView, at);
    SegHandle h;
    int status = gdaSegReadAll(m->database, at, kSegDBView, &h);
    if (status) {
      gdaSegRelease(&h);
      return status;
    }
    const int32_t number = m->dbViewLength + 1;
    int32_t entry = h.deleted ? 0 : at;
    if (!h.deleted) {
      ++m->dbViewLive;
      char name[17] = {};
      // One word before the name and eight for its 16 characters; a shorter segment is loaded as
      // an unnamed view.
      if (h.dataWords >= 9) {
        GdaCursor c = gdaSegCursor(&h);
        gdaSkipWords(&c, 1);
        gdaGetText(&c, 16, name);
      }
      if (*name) {
        status = gdaNameSet(m, gdaKindDBView, number, name);
        // A repeated name stays with the earlier view; the later one is kept without a name.
        if (status == gdaDuplicateNameErr) status = gdaClearError();
      }
    }
    const int32_t link = h.link;
    gdaSegRelease(&h);
    if (status) return status;
    if (!varr_Set(m->dbViews, number - 1, &entry)) return gdaRaiseLong(gdaMemAllocErr, number * 4);
    m->dbViewLength = number;
    at = link;
  }
  return gdaNoErr;
}

// Gives 0 for a deleted view, a number out of range, and a database that is closed, when the list
// is gone but the length may still be set.
int32_t gdaDBViewAddress(MapRecord* m, int32_t number) {
  if (!m->dbViews || number < 1 || number > m->dbViewLength) return 0;
  return varr_GetValue(m->dbViews, number - 1);
}

int gdaDBViewGet(MapRecord* m, int32_t number, GdaDBView* record) {
  // Cleared first, so after a failure the record has number 0.
  std::memset(record, 0, sizeof *record);
  if (number < 1 || number > m->dbViewLength) return gdaRaiseKindLong(gdaNoSuchObjectErr, gdaKindDBView, number);
  const int32_t at = gdaDBViewAddress(m, number);
  if (at <= 0) return gdaRaiseKindLong(gdaNoSuchObjectErr, gdaKindDBView, number);
  SegHandle h;
  int status = gdaSegReadAll(m->database, at, kSegDBView, &h);
  // The reads below need 85 words; a shorter segment is refused before the cursor can run past its
  // data.
  if (!status && h.dataWords < 85) status = gdaRaiseShortLong(gdaSegTypeErr, h.type, at);
  if (!status) {
    GdaCursor c = gdaSegCursor(&h);
    record->number = number;
    gdaSkipWords(&c, 1);
    gdaGetText(&c, 16, record->name);
    gdaSkipWords(&c, 8);
    for (auto& text : record->texts) gdaGetText(&c, 32, text);
    for (auto& v : record->values) v = gdaGetShort(&c);
  }
  gdaSegRelease(&h);
  return status;
}

// ---- the database file ----

int gdaDatabaseOpen(MapRecord* m, int flags) {
  int status = MavroFileOpen(m->name, gdaCompDatabase, flags, &m->database);
  if (status) return status;
  m->dbViews = varr_New(4);
  if (!m->dbViews) status = gdaRaiseLong(gdaMemAllocErr, 4);
  if (!status) {
    GdaCursor c = gdaCursor(MavroFileKindHeader(m->database), m->database->swap);
    gdaSkipWords(&c, 1);
    gdaGetLongs(&c, 3, m->tableIndex);
    m->firstDBView = gdaGetLong(&c);
    m->databaseKeep = gdaGetLong(&c);
  }
  for (int k = 0; k < 3 && !status; ++k) {
    SegHandle h;
    status = gdaSegReadAll(m->database, m->tableIndex[k], kSegTableIndexBase + k + 1, &h);
    if (!status) {
      GdaCursor c = gdaSegCursor(&h);
      const int room = h.dataWords / 2;
      // Each address takes two words. If the segment holds fewer than GDA_LEVELS of them, the
      // remaining slots are set to 0, meaning no table.
      for (int i = 0; i < GDA_LEVELS; ++i) m->tableSlots[k * GDA_LEVELS + i] = i < room ? gdaGetLong(&c) : 0;
    }
    gdaSegRelease(&h);
  }
  if (!status) status = gdaDBViewLoad(m);
  if (status) {
    varr_Delete(m->dbViews);
    m->dbViews = nullptr;
    // A failed opening takes away the write flag before closing and leaves `database` null, which
    // gdaDatabaseFlush and gdaDatabaseClose take as nothing to do.
    m->database->flags &= ~GDA_FILE_WRITE;
    MavroFileClose(m->database);
    m->database = nullptr;
  }
  return status;
}

// Overwrites the stored index segment in place after its header has confirmed the type.
int gdaTableIndexWrite(MapRecord* m, int tableKind) {
  if (!GdaTableKindValid(tableKind)) return gdaRaise(gdaParamErr);
  SegHandle h;
  const int type = kSegTableIndexBase + tableKind;
  if (int status = gdaSegReadHeader(m->database, m->tableIndex[tableKind - 1], type, &h)) return status;
  // GDA_LEVELS addresses of four bytes must fit in these 256 bytes; whatever they leave over is
  // written as zero.
  uint8_t data[2 * kSlotIndexWords] = {};
  GdaCursor c = gdaCursor(data, m->database->swap);
  gdaPutLongs(&c, GDA_LEVELS, m->tableSlots + (tableKind - 1) * GDA_LEVELS);
  if (int status = gdaSegWriteData(&h, 0, kSlotIndexWords, data)) return status;
  // Cleared after the write succeeds, so a failed index stays marked for the next flush.
  m->tableIndexDirty[tableKind - 1] = 0;
  return gdaNoErr;
}

// Writes the changed indexes and then the tables with pending changes. A failure does not stop the
// others; the first one is returned. A map without a database, or not open for writing, has
// nothing to write.
int gdaDatabaseFlush(MapRecord* m) {
  if (!m->database || !(m->flags & GDA_FILE_WRITE)) return gdaNoErr;
  int first = gdaNoErr;
  for (int k = 1; k <= 3; ++k)
    if (m->tableIndexDirty[k - 1]) gdaKeepFirst(gdaTableIndexWrite(m, k), &first);
  const GdaTableRecOps* ops = gdaTableRecOps();
  for (TableRec* table : m->tableRecs)
    if (table && ops->pending && ops->write && ops->pending(table)) gdaKeepFirst(ops->write(m, table), &first);
  return first;
}

int gdaDatabaseClose(MapRecord* m) {
  if (!m->database) return gdaNoErr;
  // The flush has to come before the tables are released, since their pending changes live in
  // those records. Closing goes on after a failed flush, and the first error is returned.
  int first = gdaDatabaseFlush(m);
  const GdaTableRecOps* ops = gdaTableRecOps();
  for (TableRec*& table : m->tableRecs) {
    if (table && ops->release) ops->release(table);
    table = nullptr;
  }
  varr_Delete(m->dbViews);
  m->dbViews = nullptr;
  gdaKeepFirst(MavroFileClose(m->database), &first);
  m->database = nullptr;
  return first;
}

// ---- lists ----

void gdaListPush(GdaListNode** head, GdaListNode* node) {
  node->next = *head;
  node->head = head;
  *head = node;
}

// A node that is on no list has a null `head` and is left alone, so unlinking twice does nothing.
void gdaListUnlink(GdaListNode* node) {
  if (!node->head) return;
  // Walks over the pointers that lead to the nodes and not over the nodes, so the first node is
  // taken out in the same way as a later one.
  for (GdaListNode** at = node->head; *at; at = &(*at)->next) {
    if (*at == node) {
      *at = node->next;
      break;
    }
  }
  node->next = nullptr;
  node->head = nullptr;
}
