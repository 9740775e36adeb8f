// Loading cover headers, describing covers, and decoding the run-length
// coded lines of a cover through its accessor.
#include "base/gdbfrmts/mavro/gdaraster.h"

#include <cfloat>
#include <cstring>

#include "base/gdbfrmts/mavro/gdacover.h"
#include "base/gdbfrmts/mavro/gdaslots.h"

namespace {

// Turns stored raster covers into caller buffers of bytes, integers or doubles. A kind and a
// number map to a slot, through which a cover's header is read once and then kept in the map;
// accessors borrow that shared record and count themselves in it. Reading a line goes from the
// line index to a length word, then to the coded words, then through gdaDecodeRasterLine, which
// expands runs and applies the scale. Accessors must be closed before gdaFreeRasterRecs, because
// closing one still touches its record.
enum { kCoverHeaderWords = 26, kLineIndexAt = 32 };

// The object codes of the cover kinds follow one another in slot order, so slot / GDA_LEVELS (0, 1
// or 2) is the distance from the polygon one.
int GdaCoverKindObject(int slot) { return gdaKindPolygonCover + slot / GDA_LEVELS; }

// Expands the items of a 2- or 4-byte line into `values` (pixels entries).
int GdaExpandItems(const RasterRec* r, const uint8_t* coded, int32_t words, int swap, int32_t* values) {
  // Gives 1 or 2. A value size of 1 must not come here: it would give 0, and the remainder below
  // would divide by it.
  const int itemWords = r->valueSize / 2;
  if (words % itemWords) return gdaRaiseLong2(gdaBadRasterDataErr, words, r->valueSize);
  const int32_t items = words / itemWords;
  GdaCursor c = gdaCursor(const_cast<uint8_t*>(coded), swap);
  auto item = [&]() -> int32_t { return itemWords == 1 ? gdaGetShort(&c) : gdaGetLong(&c); };
  int32_t filled = 0;
  for (int32_t i = 0; i < items; ++i) {
    // Items 5, -3, 7, 9 expand to 5, 7, 7, 7, 9. The item after a count is taken as it is, so a
    // negative value can be stored only behind a count: -1, -4 gives a single -4.
    const int32_t v = item();
    if (v >= 0) {
      if (filled >= r->pixels) return gdaRaiseLong2(gdaBadRasterDataErr, filled + 1, r->pixels);
      values[filled++] = v;
      continue;
    }
    // A run: -v copies of the next item.
    if (i + 1 >= items) return gdaRaiseLong2(gdaBadRasterDataErr, v, i);
    const int32_t value = item();
    ++i;
    // Negated in 64 bits because the lowest 32-bit value has no positive counterpart in 32 bits.
    const int64_t run = -static_cast<int64_t>(v);
    if (filled + run > r->pixels)
      return gdaRaiseLong2(gdaBadRasterDataErr, static_cast<int32_t>(filled + run), r->pixels);
    for (int64_t k = 0; k < run; ++k) values[filled++] = value;
  }
  // A line that ends early is refused too, so the caller never scales entries that were not
  // filled.
  if (filled != r->pixels) return gdaRaiseLong2(gdaBadRasterDataErr, filled, r->pixels);
  return gdaNoErr;
}

}  // namespace

// The buffer only grows, and its old contents are dropped, not copied. The fields are cleared
// before the allocation so that a failure leaves an empty buffer instead of a pointer to freed
// memory.
int gdaRasterLineReserve(RasterLine* line, int32_t bytes) {
  if (line->size >= bytes) return gdaNoErr;
  void* p = line->bytes;
  gdaFree(&p);
  line->bytes = nullptr;
  line->size = 0;
  if (int status = gdaAlloc(&p, static_cast<size_t>(bytes))) return status;
  line->bytes = static_cast<uint8_t*>(p);
  line->size = bytes;
  return gdaNoErr;
}

void gdaRasterLineFree(RasterLine* line) {
  void* p = line->bytes;
  gdaFree(&p);
  line->bytes = nullptr;
  line->size = 0;
}

// Slots run kind by kind: kind 2, number 3 gives GDA_LEVELS + 2. gdaLoadRasterRec undoes this with
// a division and a remainder.
int gdaCoverSlot(int kind, int number) {
  if (kind < 1 || kind > 3 || number < 1 || number > GDA_LEVELS) return -1;
  return (kind - 1) * GDA_LEVELS + number - 1;
}

// The record handed back belongs to the map and must not be freed by the caller. It enters its
// slot only after the header has passed the checks, so a failed load is tried afresh next time.
int gdaLoadRasterRec(MapRecord* m, int slot, RasterRec** record) {
  *record = nullptr;
  if (!m || slot < 0 || slot >= GDA_TABLE_SLOTS) return gdaRaiseKindLong(gdaNoSuchObjectErr, gdaKindUnknown, slot);
  if (m->rasterRecs[slot]) {
    *record = m->rasterRecs[slot];
    return gdaNoErr;
  }
  const int kind = slot / GDA_LEVELS + 1;
  const int number = slot % GDA_LEVELS + 1;
  const int32_t address = m->coverSlots[slot];
  if (!m->raster || address <= 0) return gdaRaiseKindLong(gdaNoSuchObjectErr, GdaCoverKindObject(slot), number);
  // The type encodes both parts: kind 3, number 12 gives 2412.
  const int type = 2100 + 100 * kind + number;
  SegHandle seg;
  int status = gdaSegReadHeader(m->raster, address, type, &seg);
  if (!status) status = gdaSegReadData(&seg, 0, kCoverHeaderWords);
  if (status) {
    gdaSegRelease(&seg);
    return status;
  }
  RasterRec r{};
  r.kind = kind;
  r.number = number;
  r.segmentType = type;
  r.address = address;
  GdaCursor c = gdaSegCursor(&seg);
  r.sizeWord = gdaGetShort(&c);
  r.valueSize = gdaGetShort(&c);
  gdaSkipWords(&c, 1);
  r.cellWidth = gdaGetLong(&c);
  r.cellHeight = gdaGetLong(&c);
  r.lines = gdaGetShort(&c);
  r.pixels = gdaGetShort(&c);
  r.minimum = gdaGetLong(&c);
  r.maximum = gdaGetLong(&c);
  r.offset = gdaGetLong(&c);
  r.multiplier = gdaGetLong(&c);
  r.divisor = gdaGetLong(&c);
  gdaSegRelease(&seg);
  // A negative pixel count would become a huge size in the later copies, and other value sizes
  // have no decoding branch.
  if ((r.valueSize != 1 && r.valueSize != 2 && r.valueSize != 4) || r.lines < 0 || r.pixels < 0)
    return gdaRaiseLong2(gdaBadRasterDataErr, r.valueSize, address);
  // Either factor makes the cover real. With 100 pixels of 2 bytes, the coded length is 200 and
  // the decoded length 800, as real values come out as doubles.
  r.isReal = r.multiplier != 0 || r.divisor != 0;
  r.codedLength = r.pixels * r.valueSize;
  r.decodedLength = r.isReal ? r.pixels * 8 : r.codedLength;
  r.noDataWord = 0;
  r.noDataReal = r.isReal ? DBL_MAX : 0;
  void* p = nullptr;
  if ((status = gdaAlloc(&p, sizeof(RasterRec)))) return status;
  std::memcpy(p, &r, sizeof r);
  m->rasterRecs[slot] = static_cast<RasterRec*>(p);
  *record = m->rasterRecs[slot];
  return gdaNoErr;
}

void gdaFreeRasterRecs(MapRecord* m) {
  // Taken by reference so that clearing it empties the slot itself and a later load reads the
  // header again.
  for (RasterRec*& r : m->rasterRecs) {
    void* p = r;
    gdaFree(&p);
    r = nullptr;
  }
}

// Leaves kind, number, name and extent untouched; gdaCoverInfo zeroes the descriptor and sets the
// first three itself.
void gdaCoverInfoOf(const RasterRec* r, GDACoverInfo* info) {
  info->cellWidth = r->cellWidth;
  info->cellHeight = r->cellHeight;
  info->pixels = r->pixels;
  info->lines = r->lines;
  info->decodedLength = r->decodedLength;
  info->isReal = r->isReal;
  info->valueSize = r->valueSize;
  info->minimum = r->minimum;
  info->maximum = r->maximum;
  info->noDataWord = r->noDataWord;
  info->multiplier = r->multiplier;
  info->divisor = r->divisor;
  info->offset = r->offset;
}

int gdaCoverInfo(MapRecord* m, int kind, int number, GDACoverInfo* info) {
  std::memset(info, 0, sizeof *info);
  const int slot = gdaCoverSlot(kind, number);
  if (slot < 0) return gdaRaiseKindLong(gdaNoSuchObjectErr, gdaCoverKindOf(kind), number);
  RasterRec* r = nullptr;
  if (int status = gdaLoadRasterRec(m, slot, &r)) return status;
  info->kind = kind;
  info->number = number;
  // A reference cover has no level name to look up, so its name stays empty.
  if (kind != 2) {
    char name[9] = {};
    const int which = kind == 1 ? gdaLevelPolygonCover : gdaLevelSurfaceCover;
    if (int status = gdaLevelGetName(m, which, number, name, sizeof name)) return status;
    std::memcpy(info->name, name, sizeof name);
  }
  gdaCoverInfoOf(r, info);
  return gdaNoErr;
}

int gdaSetCoverName(MapRecord* m, const GDACoverInfo* info) {
  // Succeeds without writing, in step with gdaCoverInfo, which reads no name for this kind.
  if (info->kind == 2) return gdaNoErr;
  if (info->kind != 1 && info->kind != 3) return gdaRaiseKindLong(gdaNoSuchObjectErr, gdaKindUnknown, info->kind);
  return gdaLevelSetName(m, info->kind == 1 ? gdaLevelPolygonCover : gdaLevelSurfaceCover, info->number, info->name);
}

int gdaOpenRasterAccessor(MapRecord* m, int kind, int number, RasterAccessor** accessor) {
  *accessor = nullptr;
  const int slot = gdaCoverSlot(kind, number);
  if (slot < 0) return gdaRaiseKindLong(gdaNoSuchObjectErr, gdaCoverKindOf(kind), number);
  RasterRec* r = nullptr;
  if (int status = gdaLoadRasterRec(m, slot, &r)) return status;
  // A cover being written has no stored lines yet.
  if (r->isNew) return gdaRaiseLong2(gdaSequenceErr, kind, number);
  void* p = nullptr;
  if (int status = gdaAlloc(&p, sizeof(RasterAccessor))) return status;
  RasterAccessor* a = static_cast<RasterAccessor*>(p);
  a->map = m;
  a->record = r;
  a->file = m->raster;
  int status = gdaRasterLineReserve(&a->line, r->codedLength + 1);
  if (!status && r->isReal) status = gdaRasterLineReserve(&a->values, r->pixels * 4 + 1);
  // Opened last, so the failure path has just the two buffers and the accessor to give back.
  if (!status) status = gdaDiskArrayOpen(&a->lineIndex, m->raster, r->address + kLineIndexAt, 4, r->lines);
  if (status) {
    gdaRasterLineFree(&a->line);
    gdaRasterLineFree(&a->values);
    gdaFree(&p);
    return status;
  }
  // Counted only once nothing more can fail; gdaCloseRasterAccessor takes it back.
  ++r->accessors;
  *accessor = a;
  return gdaNoErr;
}

int gdaDecodeRasterLine(const RasterRec* r, const uint8_t* coded, int32_t words, int swap, void* out,
                        int64_t outBytes) {
  if (outBytes < static_cast<int64_t>(r->decodedLength))
    return gdaRaiseLong2(gdaBufferTooSmallErr, r->decodedLength, 0);
  if (r->valueSize == 1) {
    // Single bytes are stored without runs, padded to a whole word: 5 pixels need 3 words. The
    // padding byte is never copied out.
    if (static_cast<int64_t>(words) * 2 != (r->pixels + 1) / 2 * 2)
      return gdaRaiseLong2(gdaBadRasterDataErr, words, r->pixels);
    if (!r->isReal) {
      std::memcpy(out, coded, static_cast<size_t>(r->pixels));
      return gdaNoErr;
    }
  }
  // Stored values first, then the cover's own form.
  int32_t stack[512];
  int32_t* values = stack;
  void* heap = nullptr;
  if (r->pixels > 512) {
    if (int status = gdaAlloc(&heap, sizeof(int32_t) * static_cast<size_t>(r->pixels))) return status;
    values = static_cast<int32_t*>(heap);
  }
  int status = gdaNoErr;
  if (r->valueSize == 1) {
    for (int32_t i = 0; i < r->pixels; ++i) values[i] = coded[i];
  } else {
    status = GdaExpandItems(r, coded, words, swap, values);
  }
  if (!status) {
    uint8_t* o = static_cast<uint8_t*>(out);
    for (int32_t i = 0; i < r->pixels; ++i) {
      const int32_t s = values[i];
      if (r->isReal) {
        double v = r->noDataReal;
        // The no-data test looks at the stored value, before the offset is applied.
        if (s != r->noDataWord) {
          // A positive multiplier wins over a divisor. Stored 250 with offset 50 gives 2000 for a
          // multiplier of 10, or 20 for a divisor of 10. The subtraction is done in 64 bits since
          // it could overflow 32.
          if (r->multiplier > 0)
            v = static_cast<double>(s - static_cast<int64_t>(r->offset)) * r->multiplier;
          else if (r->divisor > 0)
            v = static_cast<double>(s - static_cast<int64_t>(r->offset)) / r->divisor;
          else
            v = s;
        }
        // Copied bytewise, so the caller's buffer needs no alignment for doubles.
        std::memcpy(o + 8 * i, &v, 8);
      } else if (r->valueSize == 2) {
        const int16_t v = static_cast<int16_t>(s);
        std::memcpy(o + 2 * i, &v, 2);
      } else {
        std::memcpy(o + 4 * i, &s, 4);
      }
    }
  }
  gdaFree(&heap);
  return status;
}

int gdaReadRasterLines(RasterAccessor* a, int32_t first, int32_t count, void* buffer, int64_t bufferBytes) {
  if (!a || !a->record) return gdaRaise(gdaInvalidStructErr);
  // A cover being written has no stored lines to read yet.
  if (a->scratch || !a->lineIndex) return gdaRaise(gdaSequenceErr);
  const RasterRec* r = a->record;
  // Lines count from 1. A count of 0 passes even with first one past the last line, and then reads
  // nothing.
  if (first < 1 || count < 0 || static_cast<int64_t>(first) + count - 1 > r->lines)
    return gdaRaiseLong2(gdaParamErr, first, count);
  uint8_t* out = static_cast<uint8_t*>(buffer);
  for (int32_t k = 0; k < count; ++k) {
    int32_t address = 0;
    if (int status = gdaDiskArrayGetInt(a->lineIndex, first + k - 1, &address)) return status;
    if (address <= 0) return gdaRaiseLong2(gdaBadRasterDataErr, first + k, address);
    uint8_t lengthWord[2];
    if (int status = MavroFileRead(a->file, address, 1, lengthWord)) return status;
    GdaCursor c = gdaCursor(lengthWord, a->file->swap);
    const int16_t words = gdaGetShort(&c);
    if (words < 0 || static_cast<int64_t>(address) + words > MavroFileSize(a->file))
      return gdaRaiseLong2(gdaBadRasterDataErr, first + k, words);
    // Coded data can exceed codedLength: four negative 2-byte values, each behind its own count,
    // take 16 bytes instead of 8.
    if (int status = gdaRasterLineReserve(&a->line, 2 * words + 1)) return status;
    if (words > 0) {
      if (int status = MavroFileRead(a->file, address + 1, words, a->line.bytes)) return status;
    }
    if (int status = gdaDecodeRasterLine(r, a->line.bytes, words, a->file->swap, out, bufferBytes)) return status;
    // The remaining room shrinks with each line, so the decoder's size check covers the whole
    // buffer. Lines decoded before a failure stay in it.
    out += r->decodedLength;
    bufferBytes -= r->decodedLength;
  }
  return gdaNoErr;
}

int gdaCloseRasterAccessor(RasterAccessor** accessor) {
  RasterAccessor* a = *accessor;
  if (!a) return gdaNoErr;
  if (a->scratch) {
    *accessor = nullptr;
    return gdaCloseNewCover(a);
  }
  // Every part is released even if an earlier step fails, and the first error is the one returned.
  // The cover's record stays with the map.
  int first = gdaDiskArrayClose(&a->lineIndex);
  gdaRasterLineFree(&a->line);
  gdaRasterLineFree(&a->values);
  if (a->record && a->record->accessors > 0) --a->record->accessors;
  void* p = a;
  gdaKeepFirst(gdaFree(&p), &first);
  *accessor = nullptr;
  return first;
}
