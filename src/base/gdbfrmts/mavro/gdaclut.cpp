// Reading, storing and deleting the colour tables, lookup tables and views
// of a map.
#include "base/gdbfrmts/mavro/gdaclut.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/gdbfrmts/grass/mapsupport.h"
#include "base/gdbfrmts/mavro/gdaslots.h"

namespace {

// Moves colour tables, lookup tables and views between records held by the caller and typed
// segments of an open map. A slot maps an object's kind and number to its segment address, and
// names live in a table beside it. A new object first reserves a slot, and its segment is made
// only when it is written. Writing goes through GdaObjectStore, which reuses the old segment or
// makes a larger one and then updates the slot. Each record carries a checksum over its identity
// and flags, which the writers and count setters verify and which must be renewed after those
// fields change.
enum { kSegCLUT = 13, kSegView = 6, kSegTLUT = 15, kClutFixed = 26, kTlutFixed = 25, kTlutEntryWords = 20 };

const uint32_t kClutTag = 0x636C7574u;  // 'clut'
const uint32_t kViewTag = 0x76696577u;  // 'view'
const uint32_t kTlutTag = 0x746C7574u;  // 'tlut'

// Covers the count, flags, number, map and the address of the entries. A record copied bytewise to
// another place therefore fails the test and has to be copied with gdaCopyTLUT. The name and the
// entry contents are left out, so callers may edit them directly.
uint64_t GdaTlutStamp(const TLUTRecord* t) {
  return static_cast<uint32_t>(t->count) ^ t->flags ^ reinterpret_cast<uintptr_t>(&t->entries[0]) ^
         static_cast<uint32_t>(t->number) ^ reinterpret_cast<uintptr_t>(t->map) ^ kTlutTag;
}

uint64_t GdaClutCheck(const ClutHandle* h) {
  return static_cast<uint32_t>(h->count) ^ h->flags ^ reinterpret_cast<uintptr_t>(&h->entries[0][0]) ^
         static_cast<uint32_t>(h->number) ^ reinterpret_cast<uintptr_t>(h->map) ^ kClutTag;
}

// Holds no address of the record and no count, so a view stays valid when copied bytewise and when
// its name, values or texts are edited.
uint64_t GdaViewCheck(const ViewHandle* h) {
  return h->flags ^ static_cast<uint32_t>(h->number) ^ reinterpret_cast<uintptr_t>(h->map) ^ kViewTag;
}

// A slot holding a stored segment: reserved slots hold 1, below any
// segment of the file.
bool GdaSlotHoldsSegment(int32_t address) { return address > GDA_HEADER_REGION; }

int GdaObjectNumber(MapRecord* m, int kind, int32_t number) {
  // The range is tested before the slot is looked up. A reserved slot counts as no such object,
  // since there is no segment to read yet.
  if (number < 1 || number > GDA_SLOTS || !GdaSlotHoldsSegment(gdaSlotGet(m, kind, number)))
    return gdaRaiseKindLong(gdaNoSuchObjectErr, kind, number);
  return gdaNoErr;
}

int32_t* GdaObjectCount(MapRecord* m, int kind) {
  // Anything but the two table kinds falls through to the view count, so only these three kinds
  // may be passed.
  return kind == gdaKindCLUT ? &m->clutCount : kind == gdaKindTLUT ? &m->tlutCount : &m->viewCount;
}

void GdaEncodeTlut(const TLUTRecord* t, uint8_t* data) {
  GdaCursor c = gdaCursor(data, t->map->header->swap);
  gdaPutText(&c, t->name, 8);
  gdaPutZeros(&c, 20);
  gdaPutShort(&c, static_cast<int16_t>(t->count));
  for (int32_t i = 0; i < t->count; ++i) {
    const TLUTEntry& e = t->entries[i];
    gdaPutShort(&c, e.code);
    char value[16];
    // Values are stored as decimal text in a field of 14 characters. The longest 32-bit number,
    // -2147483648, takes 11, so none is cut.
    std::snprintf(value, sizeof value, "%ld", static_cast<long>(e.value));
    gdaPutText(&c, value, 14);
    gdaPutText(&c, e.label, GDA_TLUT_LABEL);
  }
}

// The store shared by colour tables and views: the name into the name
// table, a new segment or the old one rewritten, the slot updated. The
// encoder fills a data buffer of `words`.
template <typename Handle, typename Encode>
int GdaObjectStore(Handle* h, int kind, int type, int32_t words, Encode encode) {
  MapRecord* m = h->map;
  // The name is set before any segment is touched, so a refused name leaves the stored data as it
  // was.
  if (int status = gdaNameSet(m, kind, h->number, h->name)) return status;
  const int32_t old = gdaSlotGet(m, kind, h->number);
  // A new segment is needed when the count has grown, when the object was never stored, or when
  // its slot is only reserved.
  bool fresh = gdaFlagTest(h->flags, gdaObjNeedsSegment) || !GdaSlotHoldsSegment(old);
  SegHandle seg;
  int status = gdaNoErr;
  if (!fresh) {
    // The length in the header counts six words more than the data. A place of length 62 holds 56
    // data words: enough for a colour table of 10 entries, while 11 entries need 59 and move.
    status = gdaSegReadHeader(m->header, old, type, &seg);
    // What no longer fits its stored place moves to a new segment rather
    // than running over the next one.
    if (!status && seg.length - 6 < words) fresh = true;
    if (!status && !fresh) status = gdaSegAllocData(&seg, words);
  }
  if (!status && fresh) status = gdaSegCreate(m->header, type, words, &seg);
  if (!status) {
    encode(h, seg.data);
    // A new segment is written whole. An old one keeps its header and length and gets only its
    // leading data words replaced, so a shrunken table stays in its larger place.
    status = fresh ? gdaSegWrite(&seg) : gdaSegWriteData(&seg, 0, words, seg.data);
  }
  gdaSegRelease(&seg);
  // The old segment goes only after the new one was written, so a failed write leaves the stored
  // object where the slot still points.
  if (!status && fresh && gdaFlagTest(h->flags, gdaObjStored) && GdaSlotHoldsSegment(old))
    status = gdaSegDelete(m->header, old, type);
  if (status) {
    gdaNameRemove(m, kind, h->number);
    return status;
  }
  // Only a first store raises the count. An object that moves to a larger segment was counted
  // already.
  if (fresh && !gdaFlagTest(h->flags, gdaObjStored)) ++*GdaObjectCount(m, kind);
  gdaFlagClear(&h->flags, gdaObjNeedsSegment);
  gdaFlagSet(&h->flags, gdaObjStored);
  gdaSlotSet(m, kind, h->number, seg.address);
  return gdaNoErr;
}

template <typename Handle>
int GdaReadByName(MapRecord* m, int kind, const char* name, Handle* h, int (*read)(MapRecord*, int32_t, Handle*)) {
  // A null map is reported in the same way as an unknown name.
  const int32_t number = m ? gdaNameFind(m, kind, name) : 0;
  if (!number) {
    // The reader clears the record itself, but it is not reached here.
    std::memset(h, 0, sizeof *h);
    return gdaRaiseKindLong(gdaNoSuchObjectErr, kind, 0);
  }
  return read(m, number, h);
}

int GdaObjectDelete(MapRecord* m, int kind, int type, int32_t number) {
  if (int status = gdaMapCheckWritable(m)) return status;
  if (number < 1 || number > GDA_SLOTS) return gdaRaiseKindLong(gdaNoSuchObjectErr, kind, number);
  const int32_t address = gdaSlotGet(m, kind, number);
  // An empty slot is a success. So is a reserved one, which stays reserved and keeps its name.
  if (!GdaSlotHoldsSegment(address)) return gdaNoErr;
  // The slot, name and count change only once the segment is gone, so a failed deletion leaves the
  // object reachable.
  if (int status = gdaSegDelete(m->header, address, type)) return status;
  gdaSlotSet(m, kind, number, 0);
  gdaNameRemove(m, kind, number);
  --*GdaObjectCount(m, kind);
  return gdaNoErr;
}

void GdaEncodeClut(const ClutHandle* h, uint8_t* data) {
  // The fixed part is 4 words of name, 1 of model, 20 of zeros and 1 of count, the 26 of
  // kClutFixed. Each entry adds 3 words, so 10 entries take 56. The order must match gdaClutRead.
  GdaCursor c = gdaCursor(data, h->map->header->swap);
  gdaPutText(&c, h->name, 8);
  gdaPutShort(&c, h->model);
  gdaPutZeros(&c, 20);
  gdaPutShort(&c, static_cast<int16_t>(h->count));
  for (int32_t i = 0; i < h->count; ++i)
    for (int16_t v : h->entries[i]) gdaPutShort(&c, v);
}

// Word offsets of the view's numbered values and texts.
const int kViewValueWord[GDA_VIEW_VALUES] = {30,  31,  32,  33,  183, 184, 185, 186, 187, 188,
                                             190, 191, 195, 203, 204, 205, 206, 207, 208, 242};
// Word offsets of the texts, each 10 characters or 5 words long: the first fills words 212 to 216,
// and the next begins at 217.
const int kViewTextWord[GDA_VIEW_TEXTS] = {212, 217, 222, 243};

// Picks the known fields out of the raw words. The name and rectangles follow each other from word
// 1; the other fields lie at scattered places, so each gets a cursor of its own at twice its word
// offset in bytes.
void GdaDecodeView(ViewHandle* h, int swap) {
  GdaCursor c = gdaCursor(h->raw, swap);
  gdaSkipWords(&c, 1);
  gdaGetText(&c, 8, h->name);
  for (auto& r : h->rectangles) gdaGetLongs(&c, 4, r);
  for (int i = 0; i < GDA_VIEW_VALUES; ++i) {
    GdaCursor v = gdaCursor(h->raw + 2 * kViewValueWord[i], swap);
    h->values[i] = gdaGetShort(&v);
  }
  GdaCursor levels = gdaCursor(h->raw + 2 * 54, swap);
  for (auto& v : h->levelValues) v = gdaGetShort(&levels);
  for (int i = 0; i < GDA_VIEW_TEXTS; ++i) {
    GdaCursor t = gdaCursor(h->raw + 2 * kViewTextWord[i], swap);
    gdaGetText(&t, 10, h->texts[i]);
  }
}

void GdaEncodeView(const ViewHandle* h, uint8_t* data) {
  const int swap = h->map->header->swap;
  // The words as read go in first and the known fields are laid over them, so words that have no
  // field here survive reading and writing. For a new view they are zero.
  std::memcpy(data, h->raw, sizeof h->raw);
  GdaCursor c = gdaCursor(data, swap);
  gdaPutShort(&c, 1);
  gdaPutText(&c, h->name, 8);
  for (const auto& r : h->rectangles) gdaPutLongs(&c, 4, r);
  for (int i = 0; i < GDA_VIEW_VALUES; ++i) {
    GdaCursor v = gdaCursor(data + 2 * kViewValueWord[i], swap);
    gdaPutShort(&v, h->values[i]);
  }
  GdaCursor levels = gdaCursor(data + 2 * 54, swap);
  for (int16_t v : h->levelValues) gdaPutShort(&levels, v);
  for (int i = 0; i < GDA_VIEW_TEXTS; ++i) {
    GdaCursor t = gdaCursor(data + 2 * kViewTextWord[i], swap);
    gdaPutText(&t, h->texts[i], 10);
  }
}

}  // namespace

int gdaClutHandleValid(const ClutHandle* h) { return h && h->map && h->check == GdaClutCheck(h); }

// Reserves a number; nothing is stored until gdaClutWrite. The entries start at zero. The count is
// tested before the slot is taken, so a bad count uses up no number.
int gdaClutNew(MapRecord* m, int model, int32_t count, ClutHandle* h) {
  std::memset(h, 0, sizeof *h);
  if (!m || count < 0 || count > GDA_CLUT_MAX) return gdaRaiseLong(gdaParamErr, count);
  if (int status = gdaSlotAllocate(m, gdaKindCLUT, &h->number)) return status;
  h->map = m;
  h->model = static_cast<int16_t>(model);
  h->count = count;
  gdaFlagSet(&h->flags, gdaObjNeedsSegment);
  h->check = GdaClutCheck(h);
  return gdaNoErr;
}

int gdaClutRead(MapRecord* m, int32_t number, ClutHandle* h) {
  std::memset(h, 0, sizeof *h);
  if (!m) return gdaRaise(gdaParamErr);
  if (int status = GdaObjectNumber(m, gdaKindCLUT, number)) return status;
  SegHandle seg;
  int status = gdaSegReadAll(m->header, gdaSlotGet(m, gdaKindCLUT, number), kSegCLUT, &seg);
  // The fixed part must be there before the cursor walks over it; a shorter segment is reported
  // with its type and address.
  if (!status && seg.dataWords < kClutFixed) status = gdaRaiseShortLong(gdaSegTypeErr, seg.type, seg.address);
  if (!status) {
    GdaCursor c = gdaSegCursor(&seg);
    gdaGetText(&c, 8, h->name);
    h->model = gdaGetShort(&c);
    gdaSkipWords(&c, 20);
    h->count = gdaGetShort(&c);
    // The count comes from the file: it must fit both the handle and the
    // segment.
    if (h->count < 0 || h->count > GDA_CLUT_MAX || kClutFixed + 3 * h->count > seg.dataWords)
      status = gdaRaiseLong2(gdaParamErr, h->count, seg.dataWords);
    for (int32_t i = 0; !status && i < h->count; ++i)
      for (int16_t& v : h->entries[i]) v = gdaGetShort(&c);
  }
  gdaSegRelease(&seg);
  if (status) {
    // A failure partway could leave a name or a count behind, so the handle is emptied. Without a
    // map it fails gdaClutHandleValid.
    std::memset(h, 0, sizeof *h);
    return status;
  }
  h->map = m;
  h->number = number;
  // Marks the object as already in the file, so that a later write neither counts it again nor
  // leaves its old segment behind when it moves.
  gdaFlagSet(&h->flags, gdaObjStored);
  h->check = GdaClutCheck(h);
  return gdaNoErr;
}

int gdaClutReadByName(MapRecord* m, const char* name, ClutHandle* h) {
  return GdaReadByName(m, gdaKindCLUT, name, h, gdaClutRead);
}

int gdaClutSetCount(ClutHandle* h, int32_t count) {
  if (!gdaClutHandleValid(h)) return gdaRaise(gdaInvalidStructErr);
  if (count < 0 || count > GDA_CLUT_MAX) return gdaRaiseLong(gdaParamErr, count);
  // Only growth asks for a new segment; a smaller table fits its old place. Entries gained by
  // growing show whatever the handle held there, zeros in one that never used them.
  if (count > h->count) gdaFlagSet(&h->flags, gdaObjNeedsSegment);
  h->count = count;
  h->check = GdaClutCheck(h);
  return gdaNoErr;
}

int gdaClutEntry(const ClutHandle* h, int32_t index, int16_t* r, int16_t* g, int16_t* b) {
  if (!gdaClutHandleValid(h)) return gdaRaise(gdaInvalidStructErr);
  // Indexes run from 0 to count - 1. On failure the three outputs are left untouched.
  if (index < 0 || index >= h->count) return gdaRaiseLong(gdaParamErr, index);
  *r = h->entries[index][0];
  *g = h->entries[index][1];
  *b = h->entries[index][2];
  return gdaNoErr;
}

// Copies contents only: the target keeps its own map, number and stored state, so writing it
// stores a second object. Both handles must be valid beforehand, so the target comes from
// gdaClutNew or a read.
int gdaClutCopy(const ClutHandle* s, ClutHandle* t) {
  if (!gdaClutHandleValid(s) || !gdaClutHandleValid(t)) return gdaRaise(gdaInvalidStructErr);
  std::memcpy(t->name, s->name, sizeof t->name);
  t->name[GDA_OBJECT_NAME] = '\0';
  t->model = s->model;
  // The target's old count stands for the size of its segment, so it has to be compared before it
  // is overwritten.
  if (s->count > t->count) gdaFlagSet(&t->flags, gdaObjNeedsSegment);
  t->count = s->count;
  std::memcpy(t->entries, s->entries, sizeof t->entries);
  t->check = GdaClutCheck(t);
  return gdaNoErr;
}

int gdaClutWrite(ClutHandle* h) {
  if (!gdaClutHandleValid(h)) return gdaRaise(gdaInvalidStructErr);
  if (int status = gdaMapCheckWritable(h->map)) return status;
  // A table without entries can be created but not written. An empty slot means the object was
  // deleted after this handle was made, and writing must not bring it back.
  if (h->count < 1 || gdaSlotGet(h->map, gdaKindCLUT, h->number) == 0) return gdaRaise(gdaInvalidStructErr);
  const int status = GdaObjectStore(h, gdaKindCLUT, kSegCLUT, kClutFixed + 3 * h->count, GdaEncodeClut);
  // Storing changes the flags, which the checksum covers. Without renewal the next call would
  // reject the handle.
  h->check = GdaClutCheck(h);
  return status;
}

int gdaClutDelete(MapRecord* m, int32_t number) { return GdaObjectDelete(m, gdaKindCLUT, kSegCLUT, number); }

int gdaViewNew(MapRecord* m, ViewHandle* h) {
  std::memset(h, 0, sizeof *h);
  if (!m) return gdaRaise(gdaParamErr);
  if (int status = gdaSlotAllocate(m, gdaKindView, &h->number)) return status;
  h->map = m;
  gdaFlagSet(&h->flags, gdaObjNeedsSegment);
  h->check = GdaViewCheck(h);
  return gdaNoErr;
}

int gdaViewRead(MapRecord* m, int32_t number, ViewHandle* h) {
  std::memset(h, 0, sizeof *h);
  if (!m) return gdaRaise(gdaParamErr);
  if (int status = GdaObjectNumber(m, gdaKindView, number)) return status;
  SegHandle seg;
  int status = gdaSegReadHeader(m->header, gdaSlotGet(m, gdaKindView, number), kSegView, &seg);
  // Checked on the header alone, before data is loaded. A longer segment is accepted and only its
  // first GDA_VIEW_WORDS words are read.
  if (!status && seg.length - 6 < GDA_VIEW_WORDS) status = gdaRaiseShortLong(gdaSegTypeErr, seg.type, seg.address);
  if (!status) status = gdaSegReadData(&seg, 0, GDA_VIEW_WORDS);
  if (!status) {
    // The raw copy stays in the file's byte order. Swapping happens field by field in decoding and
    // encoding, so untouched words can go back unchanged.
    std::memcpy(h->raw, seg.data, sizeof h->raw);
    GdaDecodeView(h, m->header->swap);
  }
  gdaSegRelease(&seg);
  if (status) return status;
  h->map = m;
  h->number = number;
  gdaFlagSet(&h->flags, gdaObjStored);
  h->check = GdaViewCheck(h);
  return gdaNoErr;
}

int gdaViewReadByName(MapRecord* m, const char* name, ViewHandle* h) {
  return GdaReadByName(m, gdaKindView, name, h, gdaViewRead);
}

int gdaViewWrite(ViewHandle* h) {
  if (!h || !h->map || h->check != GdaViewCheck(h)) return gdaRaise(gdaInvalidStructErr);
  if (int status = gdaMapCheckWritable(h->map)) return status;
  if (gdaSlotGet(h->map, gdaKindView, h->number) == 0) return gdaRaise(gdaInvalidStructErr);
  // The size of a view never changes, so once stored it is rewritten in place as long as its
  // segment is large enough.
  const int status = GdaObjectStore(h, gdaKindView, kSegView, GDA_VIEW_WORDS, GdaEncodeView);
  h->check = GdaViewCheck(h);
  return status;
}

int gdaViewDelete(MapRecord* m, int32_t number) { return GdaObjectDelete(m, gdaKindView, kSegView, number); }

int gdaReadTLUT(MapRecord* m, int32_t number, TLUTRecord* t) {
  std::memset(t, 0, sizeof *t);
  if (!m) return gdaRaise(gdaParamErr);
  if (number < 1 || number > GDA_SLOTS || !GdaSlotHoldsSegment(gdaSlotGet(m, gdaKindTLUT, number)))
    return gdaRaiseKindLong(gdaNoSuchObjectErr, gdaKindTLUT, number);
  SegHandle seg;
  int status = gdaSegReadAll(m->header, gdaSlotGet(m, gdaKindTLUT, number), kSegTLUT, &seg);
  if (!status && seg.dataWords < kTlutFixed) status = gdaRaiseShortLong(gdaSegTypeErr, seg.type, seg.address);
  if (!status) {
    GdaCursor c = gdaSegCursor(&seg);
    gdaGetText(&c, 8, t->name);
    gdaSkipWords(&c, 20);
    t->count = gdaGetShort(&c);
    // The count comes from the file and must fit both the array and the segment: 2 entries need 25
    // + 40 = 65 words. The test comes before the loop, which a failed status skips.
    if (t->count < 0 || t->count > GDA_CLUT_MAX || kTlutFixed + kTlutEntryWords * t->count > seg.dataWords)
      status = gdaRaiseLong2(gdaParamErr, t->count, seg.dataWords);
    for (int32_t i = 0; !status && i < t->count; ++i) {
      TLUTEntry& e = t->entries[i];
      e.code = gdaGetShort(&c);
      // One byte more than the 14 characters of the field, for the terminator. Text that is not a
      // number is read by strtol as 0.
      char value[15];
      gdaGetText(&c, 14, value);
      e.value = static_cast<int32_t>(std::strtol(value, nullptr, 10));
      gdaGetText(&c, GDA_TLUT_LABEL, e.label);
    }
  }
  gdaSegRelease(&seg);
  if (status) {
    std::memset(t, 0, sizeof *t);
    return status;
  }
  t->map = m;
  t->number = number;
  gdaFlagSet(&t->flags, gdaObjStored);
  t->stamp = GdaTlutStamp(t);
  return gdaNoErr;
}

int gdaWriteTLUT(TLUTRecord* t) {
  if (!t || !t->map || t->stamp != GdaTlutStamp(t)) return gdaRaise(gdaInvalidStructErr);
  if (int status = gdaMapCheckWritable(t->map)) return status;
  // Unlike a colour table, a lookup table may be written with no entries; it then takes just the
  // 25 fixed words. An empty slot is refused as for the other kinds.
  if (t->count < 0 || t->count > GDA_CLUT_MAX || gdaSlotGet(t->map, gdaKindTLUT, t->number) == 0)
    return gdaRaise(gdaInvalidStructErr);
  const int status = GdaObjectStore(t, gdaKindTLUT, kSegTLUT, kTlutFixed + kTlutEntryWords * t->count, GdaEncodeTlut);
  t->stamp = GdaTlutStamp(t);
  return status;
}

int gdaTLUTCount(const MapRecord* m) { return m ? m->tlutCount : 0; }

int gdaNewTLUT(MapRecord* m, int32_t count, TLUTRecord* t) {
  std::memset(t, 0, sizeof *t);
  if (!m) return gdaRaise(gdaParamErr);
  if (int status = gdaSlotAllocate(m, gdaKindTLUT, &t->number)) return status;
  t->map = m;
  t->count = count;
  gdaFlagSet(&t->flags, gdaObjNeedsSegment);
  t->stamp = GdaTlutStamp(t);
  return gdaNoErr;
}

int gdaReadTLUTByName(MapRecord* m, const char* name, TLUTRecord* t) {
  return GdaReadByName(m, gdaKindTLUT, name, t, gdaReadTLUT);
}

int gdaTLUTSetCount(TLUTRecord* t, int32_t count) {
  if (!t || !t->map || t->stamp != GdaTlutStamp(t)) return gdaRaise(gdaInvalidStructErr);
  if (count < 0 || count > GDA_CLUT_MAX) return gdaRaiseLong(gdaParamErr, count);
  // Growing past the count held so far sends the next write to a new segment; shrinking lets it
  // rewrite the old one.
  if (count > t->count) gdaFlagSet(&t->flags, gdaObjNeedsSegment);
  t->count = count;
  t->stamp = GdaTlutStamp(t);
  return gdaNoErr;
}

int gdaDeleteTLUT(MapRecord* m, int32_t number) {
  if (!m) return gdaRaise(gdaParamErr);
  if (int status = gdaSlotCheck(m, gdaKindTLUT, number)) return status;
  const int32_t address = gdaSlotGet(m, gdaKindTLUT, number);
  if (!GdaSlotHoldsSegment(address)) return gdaNoErr;
  if (int status = gdaSegDelete(m->header, address, kSegTLUT)) return status;
  // The name stays taken until the map is opened again.
  gdaSlotSet(m, gdaKindTLUT, number, 0);
  return gdaNoErr;
}

int gdaCopyTLUT(const TLUTRecord* s, TLUTRecord* t) {
  if (!s || !t || !s->map || !t->map || s->stamp != GdaTlutStamp(s) || t->stamp != GdaTlutStamp(t))
    return gdaRaise(gdaInvalidStructErr);
  // Sets the count first because that checks its range, which bounds the entry copy below, and
  // marks the target when it needs a larger segment.
  if (int status = gdaTLUTSetCount(t, s->count)) return status;
  str_Copy(t->name, s->name, sizeof t->name);
  // Only the entries in use are copied. What the target held beyond them stays, and would show
  // again if its count were raised.
  std::memcpy(t->entries, s->entries, sizeof(TLUTEntry) * static_cast<size_t>(s->count));
  t->stamp = GdaTlutStamp(t);
  return gdaNoErr;
}

int gdaTLUTEntry(const TLUTRecord* t, int32_t index, TLUTEntry* entry) {
  // The second bound keeps the index inside the array whatever the count says.
  if (!t || index < 0 || index >= t->count || index >= GDA_CLUT_MAX) return gdaRaiseLong(gdaParamErr, index);
  *entry = t->entries[index];
  return gdaNoErr;
}
