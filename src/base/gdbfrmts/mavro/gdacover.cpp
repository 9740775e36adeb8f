// Making, defining, writing, storing and deleting raster covers, choosing
// a real cover's scaling, and the integer rectangle operations.
#include "base/gdbfrmts/mavro/gdacover.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "base/gdbfrmts/mavro/gdaslots.h"

namespace {

// The 26 data words are the sum of the fields GdaFinishCover writes, its seven closing zeros
// included; adding a field means taking a zero away.
enum { kHeaderDataWords = 26, kHeaderWords = 32, kBatchBytes = 1 << 18 };

constexpr double kLongMax = 2147483647.0;

// A real truncated toward zero into the 32-bit range, held at its ends.
int32_t GdaTruncLong(double v) {
  if (std::isnan(v)) return 0;
  if (v >= kLongMax) return INT32_MAX;
  if (v <= -kLongMax - 1) return INT32_MIN;
  return static_cast<int32_t>(v);
}

int GdaCoverArgs(int kind, int number) { return kind >= 1 && kind <= 3 && number >= 1 && number <= GDA_LEVELS; }

// Size of one value as callers pass it and as the scratch file holds it. Reals travel as 8-byte
// doubles whatever their stored size, so this differs from valueSize for them.
int64_t GdaItemSize(const RasterRec* r) { return r->isReal ? 8 : r->valueSize; }

// The stored value that one decoded value of the line becomes.
int32_t GdaStoredValue(const RasterRec* r, const uint8_t* line, int32_t i) {
  if (r->isReal) {
    double v = 0;
    std::memcpy(&v, line + 8 * i, 8);
    if (v == r->noDataReal) return r->noDataWord;
    return r->multiplier > 0 || r->divisor > 0 ? gdaCoverEncodeValue(r, v) : 0;
  }
  switch (r->valueSize) {
    case 1:
      return line[i];
    case 2: {
      int16_t v = 0;
      std::memcpy(&v, line + 2 * i, 2);
      return v;
    }
    default: {
      int32_t v = 0;
      std::memcpy(&v, line + 4 * i, 4);
      return v;
    }
  }
}

// Whether a value of the line can be stored so that it reads back: items
// of 2 and 4 bytes that are negative read as run counts, and a real whose
// stored value falls below 1 or past the 32-bit range would read back as
// no data or a run.
bool GdaLineStorable(const RasterRec* r, const uint8_t* line, bool scaled) {
  // Bytes are unsigned and are coded without run counts, so all 256 values can be stored.
  if (!r->isReal && r->valueSize == 1) return true;
  // Without a scaling there is no stored value to test yet; the scaling is later taken from the
  // range of the values themselves.
  if (r->isReal && !scaled) return true;
  for (int32_t i = 0; i < r->pixels; ++i) {
    if (r->isReal) {
      if (!scaled) continue;
      double v = 0;
      std::memcpy(&v, line + 8 * i, 8);
      if (v == r->noDataReal) continue;
      if (std::isnan(v)) return false;
      // Repeats the formula of gdaCoverEncodeValue but stays in double, since that function holds
      // results at the ends of the 32-bit range and would hide an overflow.
      const double stored = r->multiplier > 0 ? r->offset + std::trunc(v / r->multiplier)
                            : r->divisor > 0  ? r->offset + std::trunc(v * r->divisor)
                                              : 0;
      if ((r->multiplier > 0 || r->divisor > 0) && (stored < 1 || stored > kLongMax)) return false;
    } else if (r->valueSize > 1 && GdaStoredValue(r, line, i) < 0) {
      return false;
    }
  }
  return true;
}

void GdaTrackStored(RasterRec* r, int32_t v) {
  if (v == r->noDataWord) return;
  // A minimum equal to the no-data word means that nothing has been tracked yet. This works
  // because that word is turned away above and so cannot become a real minimum.
  if (r->minimum == r->noDataWord) {
    r->minimum = r->maximum = v;
    return;
  }
  if (v < r->minimum) r->minimum = v;
  if (v > r->maximum) r->maximum = v;
}

// Releases the scratch file, the buffers and the accessor itself, but not the raster record, which
// the map's slot may still point to.
void GdaAccessorFree(RasterAccessor* a) {
  gdaScratchClose(&a->scratch);
  gdaDiskArrayClose(&a->lineIndex);
  gdaRasterLineFree(&a->line);
  gdaRasterLineFree(&a->values);
  gdaRasterLineFree(&a->encode);
  gdaRasterLineFree(&a->decoded);
  void* p = a;
  gdaFree(&p);
}

// One decoded line into its stored values and coded record (behind room
// for the length word), the running stored range updated; answers the
// record's length in words. Byte lines of an integer cover are their own
// stored values and skip the conversion.
int32_t GdaCodeStoredLine(RasterRec* r, const uint8_t* line, int32_t* values, int swap, uint8_t* out) {
  if (!r->isReal && r->valueSize == 1) {
    // The range is gathered in locals and handed to GdaTrackStored once per line. A line of
    // nothing but no data leaves the record's range as it was.
    uint8_t low = 255, high = 0;
    bool any = false;
    for (int32_t i = 0; i < r->pixels; ++i) {
      const uint8_t v = line[i];
      if (v == r->noDataWord) continue;
      any = true;
      low = v < low ? v : low;
      high = v > high ? v : high;
    }
    if (any) {
      GdaTrackStored(r, low);
      GdaTrackStored(r, high);
    }
    std::memcpy(out + 2, line, static_cast<size_t>(r->pixels));
    // Records are whole words, so an odd line gets a zero byte: 5 pixels fill 3 words. The length
    // word counts these 3 and not itself.
    if (r->pixels % 2) out[2 + r->pixels] = 0;
    const int32_t n = (r->pixels + 1) / 2;
    GdaCursor head = gdaCursor(out, swap);
    gdaPutShort(&head, static_cast<int16_t>(n));
    return n;
  }
  if (r->isReal) {
    for (int32_t i = 0; i < r->pixels; ++i) values[i] = GdaStoredValue(r, line, i);
  } else if (r->valueSize == 2) {
    for (int32_t i = 0; i < r->pixels; ++i) {
      int16_t v = 0;
      std::memcpy(&v, line + 2 * i, 2);
      values[i] = v;
    }
  } else {
    std::memcpy(values, line, 4 * static_cast<size_t>(r->pixels));
  }
  // The range is taken from stored values, after scaling, and so is complete only when the last
  // line has been coded. This is why the cover's header is written after the lines.
  for (int32_t i = 0; i < r->pixels; ++i) GdaTrackStored(r, values[i]);
  return gdaCodeRasterLine(r->valueSize, values, r->pixels, swap, out);
}

// Codes and stores the lines of the scratch file behind the header segment
// and the line index. Lines are read from the scratch file and their
// records written to the raster file a batch at a time: the records of one
// batch lie back to back, since nothing else is reserved meanwhile.
int GdaStoreLines(RasterAccessor* a, int32_t indexAddress) {
  RasterRec* r = a->record;
  MavroFile* f = a->file;
  const int64_t item = GdaItemSize(r);
  const int64_t lineBytes = item * r->pixels;
  // A line longer than a batch is still read alone. With 8000-byte lines, 262144 / 8000 gives 32
  // lines per read.
  const int32_t perRead = static_cast<int32_t>(std::max<int64_t>(1, kBatchBytes / lineBytes));
  const int32_t recordMax = a->encode.size;
  int32_t* values = reinterpret_cast<int32_t*>(a->values.bytes);
  void* indexBlock = nullptr;
  void* inBlock = nullptr;
  void* outBlock = nullptr;
  int status = gdaAlloc(&indexBlock, 4 * static_cast<size_t>(r->lines));
  if (!status) status = gdaAlloc(&inBlock, static_cast<size_t>(lineBytes * perRead));
  // The buffer is flushed only once it holds a full batch, so the record that crosses the limit
  // needs room beyond it.
  if (!status) status = gdaAlloc(&outBlock, static_cast<size_t>(kBatchBytes + recordMax));
  uint8_t* in = static_cast<uint8_t*>(inBlock);
  uint8_t* out = static_cast<uint8_t*>(outBlock);
  // The index is collected in memory in the file's byte order and written in one piece after all
  // records, so a failure on the way leaves it unwritten.
  GdaCursor ic = gdaCursor(indexBlock, f->swap);
  int32_t outAddress = 0;  // of the first record in `out`
  int32_t outWords = 0;
  auto flush = [&]() -> int {
    if (outWords == 0) return gdaNoErr;
    const int written = MavroFileWrite(f, outAddress, outWords, out);
    // The batch counts as gone even if the write failed; the status returned ends both loops.
    outWords = 0;
    return written;
  };
  for (int32_t first = 1; first <= r->lines && !status; first += perRead) {
    const int32_t lines = std::min(perRead, r->lines - first + 1);
    if (gdaScratchRead(a->scratch, (first - 1) * lineBytes, in, lines * lineBytes) != lines * lineBytes) {
      status = gdaRaiseLong(gdaGeneralErr, first);
      break;
    }
    for (int32_t k = 0; k < lines && !status; ++k) {
      const int32_t n = GdaCodeStoredLine(r, in + k * lineBytes, values, f->swap, a->encode.bytes);
      int32_t address = 0;
      // One word more than the coded length, for the length word in front.
      status = MavroFileReserve(f, n + 1, &address);
      if (status) break;
      // Only the first record's address is kept for a batch, as the later ones follow it without
      // gaps.
      if (outWords == 0) outAddress = address;
      std::memcpy(out + 2 * static_cast<size_t>(outWords), a->encode.bytes, 2 * static_cast<size_t>(n + 1));
      outWords += n + 1;
      if (2 * outWords >= kBatchBytes) status = flush();
      a->wordCount += n + 1;
      gdaPutLong(&ic, address);
    }
  }
  if (!status) status = flush();
  if (!status) status = MavroFileWrite(f, indexAddress, 2 * r->lines, indexBlock);
  gdaFree(&indexBlock);
  gdaFree(&inBlock);
  gdaFree(&outBlock);
  return status;
}

}  // namespace

// ---- rectangles ----

int32_t gdaRectWidth(const GdaRect* r) { return r->x2 - r->x1; }
int32_t gdaRectHeight(const GdaRect* r) { return r->y2 - r->y1; }
// A rectangle without width or height counts as empty, and so does one whose corners are the wrong
// way round.
int gdaRectIsEmpty(const GdaRect* r) { return r->x2 <= r->x1 || r->y2 <= r->y1; }

void gdaRectSetFull(GdaRect* r) {
  r->x1 = r->y1 = -2147483647;
  r->x2 = r->y2 = 2147483647;
}

void gdaRectUnion(GdaRect* out, const GdaRect* a, const GdaRect* b) {
  GdaRect u = *a;
  if (gdaRectIsEmpty(&u)) gdaRectSetFull(&u);
  if (!gdaRectIsEmpty(b)) {
    if (b->x1 < u.x1) u.x1 = b->x1;
    if (b->y1 < u.y1) u.y1 = b->y1;
    if (b->x2 > u.x2) u.x2 = b->x2;
    if (b->y2 > u.y2) u.y2 = b->y2;
  }
  *out = u;
}

int gdaRectEqual(const GdaRect* a, const GdaRect* b) {
  // Empty rectangles are equal to each other wherever they lie, so their coordinates are not
  // compared.
  if (gdaRectIsEmpty(a) && gdaRectIsEmpty(b)) return 1;
  return a->x1 == b->x1 && a->y1 == b->y1 && a->x2 == b->x2 && a->y2 == b->y2;
}

int gdaRectWithin(const GdaRect* a, const GdaRect* b) {
  GdaRect u;
  // One rectangle lies within another if joining them does not enlarge the outer: 2,2,4,4 joined
  // with 0,0,9,9 is still 0,0,9,9.
  gdaRectUnion(&u, a, b);
  return gdaRectEqual(&u, b);
}

// ---- scaling ----

void gdaCoverScaling(double minimum, double maximum, int valueSize, int32_t* offset, int32_t* multiplier,
                     int32_t* divisor) {
  // The range is widened by a thousandth of its width at each end, so that the extreme values do
  // not land on the edge of the stored range.
  const double e = (maximum - minimum) * 0.001;
  const double low = minimum - e;
  const double high = maximum + e;
  double margin = 0, span = 0;
  switch (valueSize) {
    case 4:
      margin = 200, span = 2147483447;
      break;
    case 2:
      margin = 20, span = 32747;
      break;
    case 1:
      margin = 2, span = 125;
      break;
    default:
      break;
  }
  // How much of the real range one stored unit has to cover. The distance of the low end from zero
  // counts too, because the offset must bring that end into the stored range.
  const double step = span > 0 ? std::fmax(std::fabs(low), high - low) / span : 0;
  if (step > 0 && low <= high && std::isfinite(step)) {
    // A step above 10 takes the next power of ten, 30.6 giving 100. A step of 1 or less takes a
    // power of ten as divisor: 0 to 100 in 2 bytes has step 0.00306, so 1 / step is 326.8, the
    // divisor 100 and the offset 20. The value 50 is then stored as 20 + 5000 = 5020.
    if (step > 10) {
      *multiplier = GdaTruncLong(std::pow(10.0, std::trunc(std::log10(step + 0.1) + 1)));
      *divisor = 0;
    } else if (step > 1) {
      // Rounded up: a multiplier below the step would carry the highest
      // values past the span of the value size.
      *multiplier = GdaTruncLong(std::ceil(step));
      *divisor = 0;
    } else {
      *divisor = GdaTruncLong(std::pow(10.0, std::trunc(std::log10(1 / step + 0.1))));
      *multiplier = 0;
    }
  }
  *offset = *multiplier > 0 ? GdaTruncLong(margin / 2 - low / *multiplier)
                            : GdaTruncLong(margin / 2 - low * static_cast<double>(*divisor));
}

// Inverts gdaCoverEncodeValue except for the fraction lost to truncation. The multiplier is looked
// at first, and with neither factor set the answer is 0.
double gdaCoverDecodeValue(const RasterRec* r, int32_t stored) {
  const double s = static_cast<double>(stored) - r->offset;
  if (r->multiplier != 0) return s * r->multiplier;
  if (r->divisor != 0) return s / r->divisor;
  return 0;
}

int32_t gdaCoverEncodeValue(const RasterRec* r, double value) {
  // Only the scaled value is truncated, before the offset is added, so values on both sides of
  // zero are cut toward zero: with divisor 100 and offset 20, -0.019 becomes -1 and is stored as
  // 19.
  if (r->multiplier != 0) return GdaTruncLong(r->offset + std::trunc(value / r->multiplier));
  if (r->divisor != 0) return GdaTruncLong(r->offset + std::trunc(value * r->divisor));
  return 0;
}

// ---- coding ----

int32_t gdaCodeRasterLine(int valueSize, const int32_t* values, int32_t pixels, int swap, uint8_t* out) {
  // Coding starts behind the length word, which is filled in last, when the length is known.
  GdaCursor c = gdaCursor(out + 2, swap);
  int32_t n = 0;
  if (valueSize == 1) {
    for (int32_t i = 0; i < pixels; ++i) gdaPutByte(&c, static_cast<uint8_t>(values[i]));
    if (pixels % 2) gdaPutByte(&c, 0);
    n = (pixels + 1) / 2;
  } else {
    int32_t items = 0;
    auto put = [&](int32_t v) {
      if (valueSize == 2)
        gdaPutShort(&c, static_cast<int16_t>(v));
      else
        gdaPutLong(&c, v);
      ++items;
    };
    for (int32_t i = 0; i < pixels;) {
      // A run is stored as its negated length and then the value; a single value stands alone. 5 5
      // 5 7 becomes -3 5 7, which is 3 words at 2 bytes per value and 6 at 4. Values must not be
      // negative, or they would read as run lengths. A run of two takes two items, so a coded line
      // does not outgrow its plain form.
      int32_t k = 1;
      while (i + k < pixels && values[i + k] == values[i]) ++k;
      if (k > 1) put(-k);
      put(values[i]);
      i += k;
    }
    n = valueSize == 2 ? items : 2 * items;
  }
  GdaCursor head = gdaCursor(out, swap);
  gdaPutShort(&head, static_cast<int16_t>(n));
  return n;
}

// ---- new covers ----

int gdaNewCover(MapRecord* m, int kind, int number, RasterAccessor** accessor) {
  *accessor = nullptr;
  if (!m || !GdaCoverArgs(kind, number)) return gdaNoSuchObjectErr;
  const int slot = gdaCoverSlot(kind, number);
  // A slot is taken by a stored cover's address or by a record in memory, which covers one that is
  // still being written.
  if (m->coverSlots[slot] != 0 || m->rasterRecs[slot])
    return gdaRaiseKindLong(gdaObjectExistErr, gdaCoverKindOf(kind), number);
  const GdaRect extent = {m->extents.rasterExtent[0], m->extents.rasterExtent[1], m->extents.rasterExtent[2],
                          m->extents.rasterExtent[3]};
  // The map's raster extent must be set first, since gdaDefineCover derives the numbers of lines
  // and pixels from it.
  if (gdaRectIsEmpty(&extent)) return gdaRaiseLong2(gdaParamErr, kind, number);
  if (!m->raster) return gdaRaise(gdaRasterOpenErr);
  void* rp = nullptr;
  void* ap = nullptr;
  int status = gdaAlloc(&rp, sizeof(RasterRec));
  if (!status) status = gdaAlloc(&ap, sizeof(RasterAccessor));
  RasterAccessor* a = static_cast<RasterAccessor*>(ap);
  if (!status) status = gdaScratchOpen(&a->scratch);
  if (status) {
    if (ap) GdaAccessorFree(a);
    gdaFree(&rp);
    return status;
  }
  RasterRec* r = static_cast<RasterRec*>(rp);
  r->kind = kind;
  r->number = number;
  r->isNew = 1;
  // Kind 2, number 3 gives 2303. gdaDeleteCover computes the type by the same formula, so the two
  // must stay alike.
  r->segmentType = 2100 + 100 * kind + number;
  // The open accessor counts as a user of the record: gdaDeleteCover refuses while the count is
  // above zero, and gdaCloseNewCover takes it back.
  r->accessors = 1;
  // From here the slot is taken in memory, while coverSlots stays 0 until GdaFinishCover has
  // stored everything.
  m->rasterRecs[slot] = r;
  a->map = m;
  a->record = r;
  a->file = m->raster;
  a->wordCount = kHeaderWords;
  *accessor = a;
  return gdaNoErr;
}

int gdaDefineCover(RasterAccessor* a, const GdaCoverDef* d, GDACoverInfo* info) {
  // Calls must come in the order gdaNewCover, gdaDefineCover, gdaWriteRasterLines,
  // gdaCloseNewCover. A valueSize of 0 marks a cover not yet defined, which relies on the record
  // starting out zeroed.
  if (!a || !a->record || !a->scratch || !a->record->isNew) return gdaRaise(gdaSequenceErr);
  RasterRec* r = a->record;
  // A second definition would change the size of lines already written.
  if (r->valueSize != 0) return gdaRaise(gdaSequenceErr);
  // Reals can only be stored in 4 bytes; integers may take 1, 2 or 4.
  const bool sized = d->isReal ? d->valueSize == 4 : d->valueSize == 1 || d->valueSize == 2 || d->valueSize == 4;
  if (d->cellSize == 0 || !sized || ((d->flags & GDA_COVER_RANGE) && d->minimum > d->maximum))
    return gdaRaiseLong2(gdaParamErr, d->cellSize, d->valueSize);
  const int32_t* x = a->map->extents.rasterExtent;
  const uint32_t cell = static_cast<uint32_t>(d->cellSize);
  // The difference is taken in 64 bits because two 32-bit corners can lie further apart than an
  // int32_t holds. Part cells are dropped: an extent 1050 wide with cells of 100 gives 10 pixels.
  // A negative cell size turns into a huge unsigned one, which gives 0 pixels and is refused
  // below.
  const uint32_t pixels = static_cast<uint32_t>(static_cast<int64_t>(x[2]) - x[0]) / cell;
  const uint32_t lines = static_cast<uint32_t>(static_cast<int64_t>(x[3]) - x[1]) / cell;
  if (pixels == 0 || pixels > GDA_COVER_MAX_SIDE || lines == 0 || lines > GDA_COVER_MAX_SIDE)
    return gdaRaiseLong2(gdaRasterSizeErr, static_cast<int32_t>(pixels), static_cast<int32_t>(lines));
  const int32_t valueSize = d->valueSize;
  const int32_t coded = static_cast<int32_t>(pixels) * valueSize;
  // Room for the longest coded line, rounded up to whole words, plus the length word: 5 one-byte
  // pixels need 6 + 2 = 8 bytes.
  const int32_t encodeBytes = (coded + 1) / 2 * 2 + 2;
  int status = gdaRasterLineReserve(&a->encode, encodeBytes);
  if (!status) status = gdaRasterLineReserve(&a->values, static_cast<int32_t>(4 * pixels));
  if (!status) status = gdaRasterLineReserve(&a->decoded, static_cast<int32_t>(8 * pixels));
  // The record has not been changed yet, so after a failed allocation the cover still counts as
  // undefined and the call may be repeated.
  if (status) {
    gdaRasterLineFree(&a->encode);
    gdaRasterLineFree(&a->values);
    gdaRasterLineFree(&a->decoded);
    return status;
  }
  r->cellWidth = r->cellHeight = d->cellSize;
  r->isReal = d->isReal ? 1 : 0;
  r->valueSize = static_cast<int16_t>(valueSize);
  r->noDataWord = 0;
  r->noDataReal = r->isReal ? DBL_MAX : 0;
  // Ranges that equal the no-data value mean that no value has been seen; GdaTrackStored and
  // gdaWriteRasterLines both test for this.
  r->minimum = r->maximum = r->noDataWord;
  r->realMinimum = r->realMaximum = r->noDataReal;
  r->pixels = static_cast<int32_t>(pixels);
  r->lines = static_cast<int32_t>(lines);
  r->sizeWord = static_cast<int16_t>(2 * lines + 32);
  r->codedLength = coded;
  r->decodedLength = r->isReal ? static_cast<int32_t>(8 * pixels) : coded;
  a->scalingChosen = 0;
  // With a range given, the scaling is fixed now and each line is checked against it on arrival.
  // Otherwise gdaWriteRasterLines gathers the range and GdaFinishCover chooses the scaling.
  if (r->isReal && (d->flags & GDA_COVER_RANGE)) {
    // Both must start at 0, because gdaCoverScaling sets neither when the range gives it no usable
    // step.
    int32_t multiplier = 0, divisor = 0;
    gdaCoverScaling(d->minimum, d->maximum, valueSize, &r->offset, &multiplier, &divisor);
    r->multiplier = multiplier;
    r->divisor = divisor;
    r->realMinimum = d->minimum;
    r->realMaximum = d->maximum;
    a->scalingChosen = 1;
  }
  std::memset(info, 0, sizeof *info);
  info->kind = r->kind;
  info->number = r->number;
  gdaCoverInfoOf(r, info);
  info->extent[0] = x[0];
  info->extent[1] = x[1];
  // The reported extent ends with the last whole cell and so may be smaller than the map's: 1000
  // instead of 1050 in a map 1050 wide with cells of 100.
  info->extent[2] = static_cast<int32_t>(x[0] + static_cast<int64_t>(r->pixels) * r->cellWidth);
  info->extent[3] = static_cast<int32_t>(x[1] + static_cast<int64_t>(r->lines) * r->cellHeight);
  return gdaNoErr;
}

int gdaWriteRasterLines(RasterAccessor* a, int16_t first, int16_t count, const void* buffer) {
  if (!a || !a->record || !a->scratch || a->record->valueSize == 0) return gdaRaise(gdaSequenceErr);
  RasterRec* r = a->record;
  // Lines are numbered from 1. A count of 0 is accepted and writes nothing.
  if (first < 1 || count < 0 || first + count - 1 > r->lines) return gdaRaiseLong2(gdaParamErr, first, count);
  const int64_t lineBytes = GdaItemSize(r) * r->pixels;
  const uint8_t* in = static_cast<const uint8_t*>(buffer);
  // Every line is checked before any is kept, so a refused call changes
  // nothing.
  for (int k = 0; k < count; ++k)
    if (!GdaLineStorable(r, in + k * lineBytes, a->scalingChosen != 0))
      return gdaRaiseLong2(gdaBadPixelValueErr, first + k, r->valueSize);
  // The lines lie back to back in the scratch file as in the buffer.
  const int64_t at = (first - 1) * lineBytes;
  if (count > 0) {
    if (int status = gdaScratchWrite(a->scratch, at, in, count * lineBytes)) return status;
    // Lines may come in any order or come again, so the furthest end reached is kept;
    // GdaFinishCover compares it with the full size of the cover.
    if (at + count * lineBytes > a->scratchEnd) a->scratchEnd = at + count * lineBytes;
  }
  for (int k = 0; k < count; ++k) {
    const uint8_t* line = in + k * lineBytes;
    // Only reals still waiting for a scaling need their range gathered. It only widens: values of
    // a line that is written again later still count.
    if (!r->isReal || a->scalingChosen) continue;
    for (int32_t i = 0; i < r->pixels; ++i) {
      double v = 0;
      std::memcpy(&v, line + 8 * i, 8);
      // A NaN taken as the first value would stay minimum and maximum for good, as every
      // comparison with it is false.
      if (v == r->noDataReal || std::isnan(v)) continue;
      if (r->realMinimum == r->noDataReal) {
        r->realMinimum = r->realMaximum = v;
      } else {
        if (v < r->realMinimum) r->realMinimum = v;
        if (v > r->realMaximum) r->realMaximum = v;
      }
    }
  }
  return gdaNoErr;
}

namespace {

int GdaFinishCover(RasterAccessor* a) {
  RasterRec* r = a->record;
  MapRecord* m = a->map;
  if (r->valueSize == 0) return gdaRaise(gdaSequenceErr);
  // Every line must have come: a cover missing its last lines is not
  // stored at all.
  if (a->scratchEnd < GdaItemSize(r) * r->pixels * r->lines) return gdaRaiseLong(gdaGeneralErr, r->lines);
  MavroFile* f = a->file;
  SegHandle seg;
  if (int status = gdaSegCreate(f, r->segmentType, kHeaderDataWords, &seg)) return status;
  int32_t indexAddress = 0;
  // The index is reserved before any line, so that it lies between the header segment and the
  // records; GdaStoreLines fills it once their addresses are known.
  int status = MavroFileReserve(f, 2 * r->lines, &indexAddress);
  a->wordCount += 2 * r->lines;
  a->headerAddress = seg.address;
  if (!status && r->isReal && !a->scalingChosen) {
    // With no value written every pixel is no data: any scaling will do.
    const bool none = r->realMinimum == r->noDataReal;
    int32_t multiplier = 0, divisor = 0;
    gdaCoverScaling(none ? 0 : r->realMinimum, none ? 0 : r->realMaximum, r->valueSize, &r->offset, &multiplier,
                    &divisor);
    r->multiplier = multiplier;
    r->divisor = divisor;
    a->scalingChosen = 1;
  }
  if (!status) status = GdaStoreLines(a, indexAddress);
  // The scratch file is given up whether or not storing worked, so a failed cover cannot be
  // finished a second time.
  gdaScratchClose(&a->scratch);
  if (!status) {
    // The header's data comes last because the minimum, maximum and scaling are settled only once
    // all lines are coded.
    GdaCursor c = gdaSegCursor(&seg);
    gdaPutShort(&c, r->sizeWord);
    gdaPutShort(&c, r->valueSize);
    gdaPutShort(&c, 0);
    gdaPutLong(&c, r->cellWidth);
    gdaPutLong(&c, r->cellHeight);
    gdaPutShort(&c, static_cast<int16_t>(r->lines));
    gdaPutShort(&c, static_cast<int16_t>(r->pixels));
    gdaPutLong(&c, r->minimum);
    gdaPutLong(&c, r->maximum);
    gdaPutLong(&c, r->offset);
    gdaPutLong(&c, r->multiplier);
    gdaPutLong(&c, r->divisor);
    gdaPutZeros(&c, 7);
    status = gdaSegWrite(&seg);
  }
  if (!status) {
    seg.level = static_cast<int16_t>(r->number);
    // A total of 32768 words or more does not fit a signed 16-bit word and is given as 0.
    seg.length = a->wordCount < 32768 ? a->wordCount : 0;
    status = gdaSegWriteHeader(&seg);
  }
  gdaSegRelease(&seg);
  if (status) return status;
  // Only now, with lines, index and header written, does the map learn the address, so an earlier
  // failure leaves no slot pointing at a partly stored cover.
  r->address = a->headerAddress;
  r->isNew = 0;
  gdaSlotSet(m, gdaCoverKindOf(r->kind), r->number, r->address);
  return gdaNoErr;
}

}  // namespace

int gdaCloseNewCover(RasterAccessor* a) {
  // The accessor is freed whatever the outcome and must not be used afterwards. A stored cover
  // keeps its record in the map's slot; a failed one loses it.
  int status = GdaFinishCover(a);
  RasterRec* r = a->record;
  if (r->accessors > 0) --r->accessors;
  if (status) {
    // A cover that could not be stored leaves its slot free again.
    MapRecord* m = a->map;
    const int slot = gdaCoverSlot(r->kind, r->number);
    // The slot is cleared before the record is freed, so that the map keeps no dangling pointer,
    // and only if it still holds this very record.
    if (slot >= 0 && m->rasterRecs[slot] == r) m->rasterRecs[slot] = nullptr;
    void* p = r;
    gdaFree(&p);
  }
  GdaAccessorFree(a);
  return status;
}

int gdaDeleteCover(MapRecord* m, int kind, int number) {
  if (!m || !GdaCoverArgs(kind, number)) return gdaNoSuchObjectErr;
  const int slot = gdaCoverSlot(kind, number);
  // A cover with an open accessor is refused, which includes a new one that has not been closed.
  if (m->rasterRecs[slot] && m->rasterRecs[slot]->accessors > 0) return gdaRaiseLong2(gdaSequenceErr, kind, number);
  const int32_t address = m->coverSlots[slot];
  if (address == 0) return gdaRaiseKindLong(gdaNoSuchObjectErr, gdaCoverKindOf(kind), number);
  if (!m->raster) return gdaRaise(gdaRasterOpenErr);
  if (int status = gdaSegDelete(m->raster, address, 2100 + 100 * kind + number)) return status;
  // The slot is emptied only after the segment has been deleted, so a failed deletion leaves the
  // cover listed.
  gdaSlotSet(m, gdaCoverKindOf(kind), number, 0);
  return gdaNoErr;
}
