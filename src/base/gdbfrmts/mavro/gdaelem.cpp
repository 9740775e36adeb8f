// Reading, making, writing and deleting vector elements, walking the level
// chains, and the line, text and point index records of the header file.
#include "base/gdbfrmts/mavro/gdaelem.h"

#include <cstring>

#include "base/gdbfrmts/grass/mapsupport.h"
#include "base/gdbfrmts/mavro/gdaslots.h"

namespace {

// Converts vector elements and index records between in-memory structures and the 16-bit words of
// file segments, and links the segments into chains. Reading an element takes its segment header,
// the fixed part, the attribute blocks and then the body. Writing validates the handle, works out
// size and box, and overwrites the old segment or appends a new one to the level's chain. Line,
// text and point index records form three further chains in the header file, and a styled element
// may only name a record that exists there, so index records come first. Both halves share the map
// record's chain ends, counts and dirty flags.
enum { kFixedWords = 16, kHeaderWords = 6, kIndexSegment = 10 };

// Mixed into the check so that a zeroed handle is not valid by accident: with no map and address 0
// the XOR leaves the tag, not 0.
const uint64_t kElemTag = 0x656C656Du;  // 'elem'

// Ties a handle to its map and element address. Any code that changes either must compute the
// check again, or the next call that tests the handle refuses it.
uint64_t GdaElemCheck(const ElementHandle* h) {
  return reinterpret_cast<uintptr_t>(h->map) ^ static_cast<uint32_t>(h->address) ^ kElemTag;
}

// Expects a type without its deletion sign, so callers pass the result of gdaTypeAbs. The numbers
// 1006 and 1007 fall in the gap and are refused.
bool GdaElemTypeStorable(int type) { return (type >= 1003 && type <= 1005) || (type >= 1008 && type <= 1013); }

// True for the 3D line alone: a 3D point keeps its third coordinate in the z field and has no
// points array.
bool GdaElemIs3D(int type) { return type == gdaElem3DLine; }

bool GdaElemHasPoints(int type) {
  return type == gdaElem2DLine || type == gdaElemPolygon || type == gdaElem3DLine || type == gdaElemAnchoredLine;
}

// The index chain of an element type, -1 for the types without a style.
int GdaElemChain(int type) {
  // The result also serves as an index into the map's chains, so callers must rule out -1 before
  // using it that way.
  switch (type) {
    case gdaElem2DLine:
    case gdaElemPolygon:
    case gdaElem3DLine:
    case gdaElemAnchoredLine:
      return gdaChainLine;
    case gdaElemText:
      return gdaChainText;
    case gdaElem2DPoint:
    case gdaElem3DPoint:
      return gdaChainPoint;
    default:
      return -1;
  }
}

// Body words without header, fixed part and attribute blocks.
int32_t GdaElemBodyWords(int type, int32_t n) {
  // Counts 16-bit words, a coordinate taking two. A 2D line of 3 points needs 1 count word + 4 * 3
  // = 13. A text of 5 characters needs 7 words for position, angle and count plus (5 + 1) / 2 = 3,
  // the odd byte being padded. These sums must match what GdaPutBody writes and GdaParseBody
  // reads.
  switch (type) {
    case gdaElem2DLine:
    case gdaElemPolygon:
      return 1 + 4 * n;
    case gdaElemText:
      return 7 + (n + 1) / 2;
    case gdaElem2DPoint:
      return 6;
    case gdaElem3DLine:
      return 1 + 6 * n;
    case gdaElem3DPoint:
      return 8;
    case gdaElemRefList:
      return 3 + 2 * n;
    case gdaElemAnchoredLine:
      return 3 + 4 * n;
    case gdaElemCompound:
      return 17 + 2 * n;
    default:
      return 0;
  }
}

// The words the attribute blocks take with their total word, 0 without.
int32_t GdaAttrWords(const GdaElemAttrs& a) {
  // Each block has two leading words, number and payload length: 2 + 5 for position and offset, 2
  // + 8 for the rectangle. Position with offset gives 14, and the total word makes it 15.
  const int32_t total = (a.hasPosition ? 7 : 0) + (a.hasOffset ? 7 : 0) + (a.hasRectangle ? 10 : 0);
  return total ? total + 1 : 0;
}

// Bytes per item of the handle's variable array; 0 means the type has none, which GdaElemResize
// refuses and gdaElemCopy takes as nothing to copy.
int32_t GdaBytesPerCount(int type) {
  if (GdaElemIs3D(type)) return 12;
  if (GdaElemHasPoints(type)) return 8;
  if (type == gdaElemRefList || type == gdaElemCompound) return 4;
  if (type == gdaElemText) return 1;
  return 0;
}

// The count a type allows: points, characters, references or values.
bool GdaCountAllowed(int type, int32_t n) {
  // Types without an array fall to the default and must have count 0.
  switch (type) {
    case gdaElem2DLine:
    case gdaElemPolygon:
    case gdaElem3DLine:
    case gdaElemAnchoredLine:
      return n >= 2 && n <= GDA_ELEM_MAX_POINTS;
    case gdaElemText:
      return n >= 0 && n <= GDA_ELEM_MAX_TEXT;
    case gdaElemRefList:
      return n >= 0 && n <= GDA_ELEM_MAX_REFS;
    case gdaElemCompound:
      return n >= 0 && n <= GDA_ELEM_MAX_VALUES;
    default:
      return n == 0;
  }
}

// Sizes the handle's array for n items of its type (tracked blocks).
int GdaElemResize(ElementHandle* h, int type, int32_t n) {
  // Only one of the three arrays belongs to a type, and this picks it. New bytes are zeroed, so a
  // grown line gets points at 0,0 rather than stale memory, and the count changes only once the
  // block has its new size.
  const int32_t unit = GdaBytesPerCount(type);
  if (!unit) return gdaRaiseLong(gdaParamErr, n);
  void** p = type == gdaElemText                                 ? reinterpret_cast<void**>(&h->text)
             : type == gdaElemRefList || type == gdaElemCompound ? reinterpret_cast<void**>(&h->refs)
                                                                 : reinterpret_cast<void**>(&h->points);
  // Text gets one byte more than its count for the terminator, which is not part of the count and
  // is not stored in the file.
  const int32_t bytes = n * unit + (type == gdaElemText ? 1 : 0);
  const int32_t old = *p ? gdaTrackLength(*p) : 0;
  // A count of 0 still asks for one byte, so that the resize is never called with length 0.
  if (int status = gdaTrackResize(h->map, bytes > 0 ? bytes : 1, p)) return status;
  if (bytes > old) std::memset(static_cast<uint8_t*>(*p) + old, 0, static_cast<size_t>(bytes - old));
  if (type == gdaElemText) h->text[n] = '\0';
  h->count = n;
  return gdaNoErr;
}

int GdaCheckIndexNumber(MapRecord* m, int chain, int32_t number) {
  // Record numbers start at 1, so an empty chain refuses every number. The error names the object
  // kind as 2 plus the chain.
  if (number < 1 || number > m->chains[chain].count) return gdaRaiseKindLong(gdaNoSuchObjectErr, 2 + chain, number);
  return gdaNoErr;
}

int GdaElemValidate(const ElementHandle* h) {
  // A deleted element carries a negative type, so the tests use the absolute value. Types without
  // a chain skip the index test, and their graphic value is not checked.
  const int type = gdaTypeAbs(h->type);
  if (!GdaElemTypeStorable(type)) return gdaRaiseShortLong(gdaSegTypeErr, h->type, h->address);
  if (h->level < 1 || h->level > GDA_LEVELS) return gdaRaiseKindLong(gdaNoSuchObjectErr, gdaKindVecLevel, h->level);
  const int chain = GdaElemChain(type);
  if (chain >= 0) {
    if (int status = GdaCheckIndexNumber(h->map, chain, h->graphic)) return status;
  }
  if (!GdaCountAllowed(type, h->count)) return gdaRaiseLong(gdaParamErr, h->count);
  return gdaNoErr;
}

void GdaBoxGrow(int32_t box[4], int32_t x, int32_t y, bool first) {
  // The box is held as smallest x, smallest y, largest x, largest y. The first point sets all
  // four, since the old contents would otherwise widen the result.
  if (first || x < box[0]) box[0] = x;
  if (first || y < box[1]) box[1] = y;
  if (first || x > box[2]) box[2] = x;
  if (first || y > box[3]) box[3] = y;
}

// Reference lists and compounds have no coordinates to measure here, so the box already in the
// handle is kept for them.
void GdaElemComputeBox(ElementHandle* h) {
  const int type = gdaTypeAbs(h->type);
  if (GdaElemHasPoints(type)) {
    const int step = GdaElemIs3D(type) ? 3 : 2;
    // Points lie flat in the array, two numbers each or three for a 3D line; the third does not
    // enter the box.
    for (int32_t i = 0; i < h->count; ++i) GdaBoxGrow(h->box, h->points[step * i], h->points[step * i + 1], i == 0);
  } else if (type == gdaElemText || type == gdaElem2DPoint || type == gdaElem3DPoint) {
    GdaBoxGrow(h->box, h->x, h->y, true);
  }
}

// Parses the attribute blocks at data word `at` of a data buffer of `words`.
int GdaParseAttrs(ElementHandle* h, GdaCursor c, int32_t at, int32_t words) {
  // `at` counts from the first data word, without the segment header. The cursor is a copy, so the
  // caller's own position does not move.
  if (at < 0 || at >= words) return gdaRaiseShortLong(gdaBadAddInfoErr, 0, at);
  gdaSkipWords(&c, at);
  const int16_t total = gdaGetShort(&c);
  // The total word does not count itself: with `at` 10 and total 7 the blocks end at word 18, so
  // the buffer must hold at least 18 words.
  if (total < 0 || at + 1 + total > words) return gdaRaiseShortLong(gdaBadAddInfoErr, 0, total);
  int32_t counted = 0;
  while (counted < total) {
    const int16_t block = gdaGetShort(&c);
    // When a single word is left there is no payload word to read; the 0 used instead matches no
    // allowed length and is refused below.
    const int16_t payload = total - counted >= 2 ? gdaGetShort(&c) : 0;
    if (block < 1 || block > 3) return gdaRaiseShortLong(gdaUnknownAddInfoRecTypeErr, block, payload);
    // Position may come without its value (4 words), and offset with 16-bit distances (3 words).
    // GdaPutAttrs writes the 5-word forms only, so an element read with a short form needs more
    // room when written again.
    const bool allowed = (block == 1 && (payload == 5 || payload == 4)) ||
                         (block == 2 && (payload == 5 || payload == 3)) || (block == 3 && payload == 8);
    if (!allowed) return gdaRaiseShortLong(gdaBadAddInfoErr, block, payload);
    // The block is counted, and tested against the total, before its payload is read, so no read
    // passes the words checked above.
    counted += 2 + payload;
    if (counted > total) {
      gdaRaise(gdaBadAddInfoLengthErr);
      gdaAddErrorArg(gdaArgShort, block);
      gdaAddErrorArg(gdaArgShort, total);
      gdaAddErrorArg(gdaArgShort, counted);
      return gdaBadAddInfoLengthErr;
    }
    // A block number that occurs twice overwrites the earlier values, so the last one holds.
    GdaElemAttrs& a = h->attrs;
    if (block == 1) {
      a.hasPosition = 1;
      a.positionX = gdaGetLong(&c);
      a.positionY = gdaGetLong(&c);
      a.positionValue = payload == 5 ? gdaGetShort(&c) : 0;
    } else if (block == 2) {
      a.hasOffset = 1;
      if (payload == 5) {
        a.offsetX = gdaGetLong(&c);
        a.offsetY = gdaGetLong(&c);
      } else {
        a.offsetX = gdaGetShort(&c);
        a.offsetY = gdaGetShort(&c);
      }
      a.offsetValue = gdaGetShort(&c);
    } else {
      a.hasRectangle = 1;
      gdaGetLongs(&c, 4, a.rectangle);
    }
  }
  return gdaNoErr;
}

void GdaPutAttrs(const GdaElemAttrs& a, GdaCursor* c) {
  // Blocks go out in the order position, offset, rectangle, whatever order they were read in.
  // Their lengths must stay in step with GdaAttrWords, which sizes the segment.
  const int32_t words = GdaAttrWords(a);
  if (!words) return;
  gdaPutShort(c, static_cast<int16_t>(words - 1));
  if (a.hasPosition) {
    gdaPutShort(c, 1);
    gdaPutShort(c, 5);
    gdaPutLong(c, a.positionX);
    gdaPutLong(c, a.positionY);
    gdaPutShort(c, a.positionValue);
  }
  if (a.hasOffset) {
    gdaPutShort(c, 2);
    gdaPutShort(c, 5);
    gdaPutLong(c, a.offsetX);
    gdaPutLong(c, a.offsetY);
    gdaPutShort(c, a.offsetValue);
  }
  if (a.hasRectangle) {
    gdaPutShort(c, 3);
    gdaPutShort(c, 8);
    gdaPutLongs(c, 4, a.rectangle);
  }
}

// The count word of the body must leave room for its items in the data.
int GdaBodyFits(int type, int32_t n, int32_t room) {
  // The count comes from a signed word, so it may be negative. A 2D line claiming 3 points needs
  // 13 words and is refused with room for 12. The limits of GdaCountAllowed are not applied here
  // but when the element is written.
  if (n < 0 || GdaElemBodyWords(type, n) > room) return gdaRaiseLong2(gdaParamErr, n, room);
  return gdaNoErr;
}

// `room` is the number of words from the cursor to the attribute blocks or the end of the data.
// Each case first makes sure that the words up to its count are there, then tests the count, and
// only then sizes the array and copies the items.
int GdaParseBody(ElementHandle* h, GdaCursor c, int32_t room) {
  const int type = gdaTypeAbs(h->type);
  int32_t n = 0;
  switch (type) {
    case gdaElem2DLine:
    case gdaElemPolygon:
    case gdaElem3DLine: {
      if (room < 1) return gdaRaiseLong2(gdaParamErr, 0, room);
      n = gdaGetShort(&c);
      if (int status = GdaBodyFits(type, n, room)) return status;
      if (int status = GdaElemResize(h, type, n)) return status;
      gdaGetLongs(&c, n * (type == gdaElem3DLine ? 3 : 2), h->points);
      return gdaNoErr;
    }
    case gdaElemText: {
      if (room < 7) return gdaRaiseLong2(gdaParamErr, 0, room);
      h->x = gdaGetLong(&c);
      h->y = gdaGetLong(&c);
      h->angle = gdaGetLong(&c);
      n = gdaGetShort(&c);
      if (int status = GdaBodyFits(type, n, room)) return status;
      if (int status = GdaElemResize(h, type, n)) return status;
      // Characters are bytes and need no swapping, so they are copied straight from the cursor;
      // GdaElemResize has already set the terminator.
      std::memcpy(h->text, c.at, static_cast<size_t>(n));
      return gdaNoErr;
    }
    case gdaElem2DPoint:
    case gdaElem3DPoint:
      if (int status = GdaBodyFits(type, 0, room)) return status;
      h->x = gdaGetLong(&c);
      h->y = gdaGetLong(&c);
      if (type == gdaElem3DPoint) h->z = gdaGetLong(&c);
      h->pointValue = gdaGetLong(&c);
      return gdaNoErr;
    case gdaElemRefList:
      if (room < 3) return gdaRaiseLong2(gdaParamErr, 0, room);
      n = gdaGetShort(&c);
      h->firstRef = gdaGetLong(&c);
      if (int status = GdaBodyFits(type, n, room)) return status;
      if (int status = GdaElemResize(h, type, n)) return status;
      gdaGetLongs(&c, n, h->refs);
      return gdaNoErr;
    case gdaElemAnchoredLine:
      if (room < 3) return gdaRaiseLong2(gdaParamErr, 0, room);
      h->anchor = gdaGetLong(&c);
      n = gdaGetShort(&c);
      if (int status = GdaBodyFits(type, n, room)) return status;
      if (int status = GdaElemResize(h, type, n)) return status;
      gdaGetLongs(&c, 2 * n, h->points);
      return gdaNoErr;
    case gdaElemCompound:
      if (room < 17) return gdaRaiseLong2(gdaParamErr, 0, room);
      for (auto& v : h->compoundValues) v = gdaGetShort(&c);
      std::memcpy(h->compoundText, c.at, GDA_ELEM_COMPOUND_TEXT);
      h->compoundText[GDA_ELEM_COMPOUND_TEXT] = '\0';
      // The copy above does not move the cursor, so the text's words have to be skipped before the
      // reserved values are read.
      gdaSkipWords(&c, GDA_ELEM_COMPOUND_TEXT / 2);
      for (auto& v : h->compoundReserved) v = gdaGetShort(&c);
      n = gdaGetShort(&c);
      if (int status = GdaBodyFits(type, n, room)) return status;
      if (int status = GdaElemResize(h, type, n)) return status;
      gdaGetLongs(&c, n, h->refs);
      return gdaNoErr;
    default:
      return gdaRaiseShortLong(gdaSegTypeErr, h->type, h->address);
  }
}

// Must write the fields in the order and width in which GdaParseBody reads them, and exactly as
// many words as GdaElemBodyWords counts, because the attribute offset is computed from that
// number.
void GdaPutBody(const ElementHandle* h, GdaCursor* c) {
  const int type = gdaTypeAbs(h->type);
  switch (type) {
    case gdaElem2DLine:
    case gdaElemPolygon:
    case gdaElem3DLine:
      gdaPutShort(c, static_cast<int16_t>(h->count));
      gdaPutLongs(c, h->count * (type == gdaElem3DLine ? 3 : 2), h->points);
      break;
    case gdaElemText:
      gdaPutLong(c, h->x);
      gdaPutLong(c, h->y);
      gdaPutLong(c, h->angle);
      gdaPutShort(c, static_cast<int16_t>(h->count));
      gdaPutBytes(c, h->text, h->count);
      // Data is counted in whole words, so an odd text is filled up with a zero byte; the count
      // still gives the true length.
      if (h->count % 2) gdaPutByte(c, 0);
      break;
    case gdaElem2DPoint:
    case gdaElem3DPoint:
      gdaPutLong(c, h->x);
      gdaPutLong(c, h->y);
      if (type == gdaElem3DPoint) gdaPutLong(c, h->z);
      gdaPutLong(c, h->pointValue);
      break;
    case gdaElemRefList:
      gdaPutShort(c, static_cast<int16_t>(h->count));
      gdaPutLong(c, h->firstRef);
      gdaPutLongs(c, h->count, h->refs);
      break;
    case gdaElemAnchoredLine:
      gdaPutLong(c, h->anchor);
      gdaPutShort(c, static_cast<int16_t>(h->count));
      gdaPutLongs(c, 2 * h->count, h->points);
      break;
    case gdaElemCompound:
      for (int16_t v : h->compoundValues) gdaPutShort(c, v);
      gdaPutText(c, h->compoundText, GDA_ELEM_COMPOUND_TEXT);
      for (int16_t v : h->compoundReserved) gdaPutShort(c, v);
      gdaPutShort(c, static_cast<int16_t>(h->count));
      gdaPutLongs(c, h->count, h->refs);
      break;
    default:
      break;
  }
}

// The element's data words in file order into a segment's buffer.
void GdaEncodeElem(const ElementHandle* h, uint8_t* data) {
  // These first eight lines of output are the 16 fixed words: 8 for the box, 4 single words, 2 for
  // `extra` and 2 more single words. gdaElemRead takes them in the same order.
  GdaCursor c = gdaCursor(data, h->map->vector->swap);
  gdaPutLongs(&c, 4, h->box);
  gdaPutShort(&c, h->cartographic);
  gdaPutShort(&c, h->analysis);
  gdaPutShort(&c, h->graphic);
  // The record number is split, with `extra` between its halves: 70000 is stored as low word 4464
  // here and high word 1 further on.
  gdaPutShort(&c, static_cast<int16_t>(h->record & 0xFFFF));
  gdaPutLong(&c, h->extra);
  gdaPutShort(&c, static_cast<int16_t>(h->record >> 16));
  // The attribute offset counts from the start of the segment, header included. A 2D line of 2
  // points has a 9-word body, giving 6 + 16 + 9 = 31; a 0 says that there are no blocks.
  const int32_t plain = kHeaderWords + kFixedWords + GdaElemBodyWords(gdaTypeAbs(h->type), h->count);
  gdaPutShort(&c, static_cast<int16_t>(GdaAttrWords(h->attrs) ? plain : 0));
  GdaPutBody(h, &c);
  GdaPutAttrs(h->attrs, &c);
}

int GdaElemWriteAt(ElementHandle* h, SegHandle* seg, int32_t size) {
  // `size` may be less than the segment's length. The words behind it are left over, and reading
  // ignores them, since the counts and the attribute offset tell where the contents end.
  const int32_t dataWords = size - kHeaderWords;
  if (int status = gdaSegAllocData(seg, dataWords)) return status;
  GdaEncodeElem(h, seg->data);
  return gdaSegWriteData(seg, 0, dataWords, seg->data);
}

// Appends a new segment of `size` words at the end of the level's chain.
int GdaElemAppend(ElementHandle* h, int32_t size) {
  // The new segment is written with its end mark before anything points to it. If that write
  // fails, the chain is as it was; the handle takes the new address only after all steps succeed.
  MapRecord* m = h->map;
  SegHandle seg;
  int status = gdaSegCreate(m->vector, gdaTypeAbs(h->type), size - kHeaderWords, &seg);
  if (status) return status;
  seg.level = h->level;
  seg.link = -1;
  GdaEncodeElem(h, seg.data);
  status = gdaSegWrite(&seg);
  gdaSegRelease(&seg);
  if (status) return status;
  const int i = h->level - 1;
  // Both ends must be set for the level to count as filled; otherwise the new segment becomes the
  // first as well as the last.
  if (m->levelFirst[i] > 0 && m->levelLast[i] > 0) {
    SegHandle last;
    // The former last member gets only a new link; its header is read and written back, and its
    // data is not touched.
    if ((status = gdaElemReadHeader(m->vector, m->levelLast[i], &last))) return status;
    last.link = seg.address;
    if ((status = gdaSegWriteHeader(&last))) return status;
  } else {
    m->levelFirst[i] = seg.address;
  }
  m->levelLast[i] = seg.address;
  m->levelElementsDirty = 1;
  h->address = seg.address;
  h->length = size;
  h->link = -1;
  h->stamp = seg.stamp;
  return gdaNoErr;
}

// Fills the handle from the descriptor with address 0, which makes gdaElemWrite append it. The
// type must have an index chain, because the chain number is used without a test for -1.
int GdaElemMakeStart(const ElementDesc* d, int type, ElementHandle* h) {
  if (!d || !d->map) return gdaRaise(gdaParamErr);
  if (int status = gdaElemInit(d->map, h)) return status;
  h->type = static_cast<int16_t>(type);
  h->level = d->level;
  h->cartographic = d->cartographic;
  h->analysis = d->analysis;
  h->extra = d->extra;
  const int chain = GdaElemChain(type);
  h->graphic = chain == gdaChainLine ? d->lineIndex : chain == gdaChainText ? d->textIndex : d->pointIndex;
  if (int status = GdaCheckIndexNumber(d->map, chain, h->graphic)) return status;
  if (type == gdaElemText) h->angle = d->angle;
  h->check = GdaElemCheck(h);
  return gdaNoErr;
}

// `n` counts points, not numbers: 3 points are 6 values, or 9 for a 3D line. They are copied, so
// the caller keeps its array.
int GdaElemMakePoints(const ElementDesc* d, int type, int32_t n, const int32_t* points, ElementHandle* h) {
  if (int status = GdaElemMakeStart(d, type, h)) return status;
  if (!GdaCountAllowed(type, n) || !points) return gdaRaiseLong(gdaParamErr, n);
  if (int status = GdaElemResize(h, type, n)) return status;
  std::memcpy(h->points, points, static_cast<size_t>(n) * static_cast<size_t>(GdaBytesPerCount(type)));
  return gdaNoErr;
}

// ---- index records ----

// Layouts of the three index segments: s an int16, l an int32, b a word of
// two bytes, n and m the first and second 8-character names, r a reserved
// word.
const char* const kIndexLayout[3] = {"sssbssnrrrr", "sssssslsssbsnrrrr", "sbnssmsllrrrrrr"};
// Each number must equal the words its layout string takes, with names at 4 words and longs at 2.
// The first string has 5 s, 1 b, 1 n and 4 r: 5 + 1 + 4 + 4 = 14.
const int32_t kIndexWords[3] = {14, 21, 23};

// The layout string drives the cursor, and each s or l goes to the next free place of its array,
// so positions in `values` and `longs` follow the order in the string. No length is checked here;
// the caller must have at least kIndexWords words in the buffer.
void GdaIndexDecode(int chain, GdaCursor c, IndexRecord* r) {
  std::memset(r, 0, sizeof *r);
  int s = 0, l = 0;
  for (const char* p = kIndexLayout[chain]; *p; ++p) {
    switch (*p) {
      case 's':
        r->values[s++] = gdaGetShort(&c);
        break;
      case 'l':
        r->longs[l++] = gdaGetLong(&c);
        break;
      case 'b': {
        const uint16_t w = static_cast<uint16_t>(gdaGetShort(&c));
        // Splitting the word by value rather than by address gives the same pair on any host byte
        // order.
        r->pair[0] = static_cast<uint8_t>(w & 0xFF);
        r->pair[1] = static_cast<uint8_t>(w >> 8);
        break;
      }
      case 'n':
        gdaGetText(&c, 8, r->name);
        break;
      case 'm':
        gdaGetText(&c, 8, r->secondName);
        break;
      default:
        gdaSkipWords(&c, 1);
        break;
    }
  }
}

// Mirror of GdaIndexDecode over the same strings. Reserved words are written as zeros, so whatever
// a file held there does not survive a read and a put.
void GdaIndexEncode(int chain, const IndexRecord* r, GdaCursor c) {
  int s = 0, l = 0;
  for (const char* p = kIndexLayout[chain]; *p; ++p) {
    switch (*p) {
      case 's':
        gdaPutShort(&c, r->values[s++]);
        break;
      case 'l':
        gdaPutLong(&c, r->longs[l++]);
        break;
      case 'b':
        // The first byte goes into the low half: the pair 3, 1 becomes 3 + 256 = 259.
        gdaPutShort(&c, static_cast<int16_t>(r->pair[0] | r->pair[1] << 8));
        break;
      case 'n':
        gdaPutText(&c, r->name, 8);
        break;
      case 'm':
        gdaPutText(&c, r->secondName, 8);
        break;
      default:
        gdaPutZeros(&c, 1);
        break;
    }
  }
}

// The address of record `number` of a chain, walking the links when the
// map holds no array of them.
int GdaIndexAddress(MapRecord* m, int chain, int32_t number, int32_t* address) {
  GdaIndexChain& ch = m->chains[chain];
  // The array is used only when it reaches the wanted number; it counts from 0, record numbers
  // from 1.
  if (ch.addresses && varr_Count(ch.addresses) >= number) {
    void* p = nullptr;
    varr_GetPtr(ch.addresses, number - 1, &p);
    std::memcpy(address, p, sizeof *address);
    return gdaNoErr;
  }
  int32_t at = ch.first;
  // Record 3 takes two steps from the first segment. A chain that ends too early leaves an address
  // that is not positive, which is reported as a missing record.
  for (int32_t k = 1; k < number && at > 0; ++k) {
    SegHandle h;
    if (int status = gdaSegReadHeader(m->header, at, kIndexSegment + chain, &h)) return status;
    at = h.link;
  }
  if (at <= 0) return gdaRaiseKindLong(gdaNoSuchObjectErr, 2 + chain, number);
  *address = at;
  return gdaNoErr;
}

// Extends a chain by one segment at the end of the header file.
int GdaIndexExtend(MapRecord* m, int chain) {
  GdaIndexChain& ch = m->chains[chain];
  int32_t previous = 0;
  if (ch.count > 0) {
    // The present last record is looked up before the new segment is made, so a broken chain is
    // noticed without adding to the file.
    if (int status = GdaIndexAddress(m, chain, ch.count, &previous)) return status;
  }
  SegHandle seg;
  if (int status = gdaSegCreate(m->header, kIndexSegment + chain, kIndexWords[chain], &seg)) return status;
  seg.link = -1;
  int status = gdaSegWrite(&seg);
  gdaSegRelease(&seg);
  if (status) return status;
  if (previous > 0) {
    SegHandle last;
    if ((status = gdaSegReadHeader(m->header, previous, kIndexSegment + chain, &last))) return status;
    last.link = seg.address;
    if ((status = gdaSegWriteHeader(&last))) return status;
  } else {
    ch.first = seg.address;
  }
  // The old count is the 0-based place of the new address. If the array cannot take it, the array
  // is dropped, and later lookups walk the links instead.
  if (ch.addresses && !varr_Set(ch.addresses, ch.count, &seg.address)) {
    varr_Delete(ch.addresses);
    ch.addresses = nullptr;
  }
  // Raised only after the segment is written and linked, so a failed step leaves the count
  // covering the old records.
  ++ch.count;
  m->gaDirty = 1;
  return gdaNoErr;
}

}  // namespace

// Clears without freeing, so a handle that still owns arrays must go through gdaElemRelease first.
// With no map the handle is left zeroed and not valid.
int gdaElemInit(MapRecord* map, ElementHandle* h) {
  std::memset(h, 0, sizeof *h);
  if (!map) return gdaRaise(gdaParamErr);
  h->map = map;
  h->check = GdaElemCheck(h);
  return gdaNoErr;
}

// Fails for a null, zeroed or released handle, and for one whose map or address was changed
// without a new check.
int gdaElemHandleValid(const ElementHandle* h) { return h && h->map && h->check == GdaElemCheck(h); }

// All three index numbers must exist, even if only one kind of element will be made. The other
// descriptor fields stay 0 until the caller sets them.
int gdaElemDescInit(MapRecord* map, int level, int lineIndex, int textIndex, int pointIndex, ElementDesc* d) {
  std::memset(d, 0, sizeof *d);
  if (!map) return gdaRaise(gdaParamErr);
  if (level < 1 || level > GDA_LEVELS) return gdaRaiseKindLong(gdaNoSuchObjectErr, gdaKindVecLevel, level);
  const int numbers[3] = {lineIndex, textIndex, pointIndex};
  for (int chain = 0; chain < 3; ++chain) {
    if (int status = GdaCheckIndexNumber(map, chain, numbers[chain])) return status;
  }
  d->map = map;
  d->level = static_cast<int16_t>(level);
  d->lineIndex = static_cast<int16_t>(lineIndex);
  d->textIndex = static_cast<int16_t>(textIndex);
  d->pointIndex = static_cast<int16_t>(pointIndex);
  return gdaNoErr;
}

// Goes on through all three blocks after a failure and then reports it. The cleared check makes
// the handle unusable until it is initialised or read again; a null handle is accepted.
int gdaElemRelease(ElementHandle* h) {
  if (!h) return gdaNoErr;
  void* blocks[3] = {h->points, h->refs, h->text};
  int first = gdaNoErr;
  for (void* p : blocks) gdaKeepFirst(gdaTrackFree(&p), &first);
  h->points = h->refs = nullptr;
  h->text = nullptr;
  h->count = 0;
  h->check = 0;
  return first;
}

// Deleted elements can be read too: their type is tested without its sign, and the handle keeps
// the negative value.
int gdaElemRead(MapRecord* m, int32_t address, ElementHandle* h) {
  if (int status = gdaElemInit(m, h)) return status;
  if (!m->vector) return gdaRaise(gdaParamErr);
  SegHandle seg;
  int status = gdaElemReadHeader(m->vector, address, &seg);
  const int type = gdaTypeAbs(seg.type);
  if (!status && !GdaElemTypeStorable(type)) status = gdaRaiseShortLong(gdaSegTypeErr, seg.type, address);
  const int32_t dataWords = seg.length - kHeaderWords;
  // The fixed part is read without further tests below, so a segment too short for its 16 words is
  // refused here.
  if (!status && dataWords < kFixedWords) status = gdaRaiseLong2(gdaParamErr, seg.length, address);
  if (!status) status = gdaSegReadData(&seg, 0, dataWords);
  if (status) {
    gdaSegRelease(&seg);
    return status;
  }
  h->address = address;
  h->type = seg.type;
  h->level = seg.level;
  h->length = seg.length;
  h->link = seg.link;
  h->stamp = seg.stamp;
  GdaCursor c = gdaSegCursor(&seg);
  gdaGetLongs(&c, 4, h->box);
  h->cartographic = gdaGetShort(&c);
  h->analysis = gdaGetShort(&c);
  h->graphic = gdaGetShort(&c);
  // Both halves pass through unsigned 16-bit values. A low word of 0xFFFF would otherwise arrive
  // as -1 and overwrite the high half when joined.
  const uint16_t low = static_cast<uint16_t>(gdaGetShort(&c));
  h->extra = gdaGetLong(&c);
  const uint16_t high = static_cast<uint16_t>(gdaGetShort(&c));
  h->record = static_cast<int32_t>(uint32_t{high} << 16 | low);
  const int16_t attrAt = gdaGetShort(&c);
  // The body ends where the attribute blocks begin.
  int32_t room = dataWords - kFixedWords;
  if (attrAt != 0) {
    // The stored offset includes the header, which the data buffer lacks: 31 becomes data word 25,
    // and the body gets 31 - 6 - 16 = 9 words. An offset that points before the body gives a
    // negative room, which GdaParseBody refuses.
    status = GdaParseAttrs(h, gdaSegCursor(&seg), attrAt - kHeaderWords, dataWords);
    if (!status) room = attrAt - kHeaderWords - kFixedWords;
  }
  if (!status) status = GdaParseBody(h, c, room);
  gdaSegRelease(&seg);
  if (status) {
    // The body parser may already have sized an array, so a failed read frees it before returning.
    gdaElemRelease(h);
    return status;
  }
  // The check set by gdaElemInit was for address 0 and has to be renewed for the real address.
  h->check = GdaElemCheck(h);
  return gdaNoErr;
}

// Size in words with the header: a 2D line of 2 points takes 6 + 16 + 9 = 31, and an offset block
// adds 8.
int32_t gdaElemSize(const ElementHandle* h) {
  const int type = gdaTypeAbs(h->type);
  return kHeaderWords + kFixedWords + GdaElemBodyWords(type, h->count) + GdaAttrWords(h->attrs);
}

// Changes the array in memory only; the box and the file follow at gdaElemWrite. Point elements
// have no count and are refused.
int gdaElemSetCount(ElementHandle* h, int32_t n) {
  if (!gdaElemHandleValid(h)) return gdaRaise(gdaInvalidStructErr);
  const int type = gdaTypeAbs(h->type);
  bool allowed = false;
  if (type == gdaElemRefList)
    allowed = n >= 0 && n <= GDA_ELEM_MAX_REFS;
  else if (type == gdaElemCompound)
    allowed = n >= 0 && n <= GDA_ELEM_MAX_VALUES;
  else if (type == gdaElemText)
    allowed = n >= 1 && n <= GDA_ELEM_MAX_TEXT;
  else if (type == gdaElemAnchoredLine)
    allowed = n >= 1 && n <= GDA_ELEM_MAX_POINTS;
  else if (GdaElemHasPoints(type))
    allowed = n >= 2 && n <= GDA_ELEM_MAX_POINTS;
  if (!allowed) return gdaRaiseLong(gdaParamErr, n);
  return GdaElemResize(h, type, n);
}

// The handle's address decides the way: 0 means a new element. Validation and sizing come before
// any change to the file.
int gdaElemWrite(ElementHandle* h) {
  if (!gdaElemHandleValid(h)) return gdaRaise(gdaInvalidStructErr);
  MapRecord* m = h->map;
  if (int status = gdaMapCheckWritable(m)) return status;
  if (!m->vector) return gdaRaise(gdaParamErr);
  if (int status = GdaElemValidate(h)) return status;
  const int32_t size = gdaElemSize(h);
  GdaElemComputeBox(h);
  const int32_t old = h->address;
  if (old > 0) {
    SegHandle seg;
    if (int status = gdaElemReadHeader(m->vector, old, &seg)) return status;
    // A place is used again only if it is long enough and on the same level, as the level decides
    // the chain. A 3-point line of 35 words can shrink to 2 points in place, but a fourth point
    // needs 39 and moves it.
    if (seg.length >= size && seg.level == h->level) {
      const int status = GdaElemWriteAt(h, &seg, size);
      gdaSegRelease(&seg);
      if (!status) h->check = GdaElemCheck(h);
      return status;
    }
  }
  // A moved element is written as a live one, so the deletion sign is taken off the handle too.
  h->type = static_cast<int16_t>(gdaTypeAbs(h->type));
  // Appending comes before deleting, so a failed append leaves the old element intact.
  if (int status = GdaElemAppend(h, size)) return status;
  // The outgrown place stays in its chain as a deleted member.
  if (old > 0) {
    if (int status = gdaElemDelete(m, old)) return status;
  }
  // The append gave the handle a new address, which makes the earlier check stale.
  h->check = GdaElemCheck(h);
  return gdaNoErr;
}

// Makes an independent element with address 0, so writing the copy appends it. The target is
// overwritten without freeing, so it must not own arrays.
int gdaElemCopy(const ElementHandle* s, ElementHandle* t) {
  if (!gdaElemHandleValid(s)) return gdaRaise(gdaInvalidStructErr);
  const int type = gdaTypeAbs(s->type);
  // Types from reference list to compound are refused; the others keep their items in `points` or
  // `text`, the two arrays copied below.
  if (type >= gdaElemRefList && type <= gdaElemCompound) return gdaRaiseShortLong(gdaParamErr, s->type, 0);
  if (int status = gdaElemInit(s->map, t)) return status;
  ElementHandle copy = *s;
  // The structure copy would leave both handles owning the same blocks; clearing the pointers lets
  // GdaElemResize allocate fresh ones for the target.
  copy.points = copy.refs = nullptr;
  copy.text = nullptr;
  copy.address = copy.link = copy.length = 0;
  copy.stamp = 0;
  copy.type = static_cast<int16_t>(type);
  *t = copy;
  if (GdaBytesPerCount(type)) {
    if (int status = GdaElemResize(t, type, s->count)) return status;
    const void* from = type == gdaElemText ? static_cast<const void*>(s->text) : s->points;
    void* to = type == gdaElemText ? static_cast<void*>(t->text) : t->points;
    std::memcpy(to, from, static_cast<size_t>(s->count) * static_cast<size_t>(GdaBytesPerCount(type)));
  }
  t->check = GdaElemCheck(t);
  return gdaNoErr;
}

// Deleting only turns the type negative. The segment keeps its link, so the members behind it stay
// reachable.
int gdaElemDelete(MapRecord* m, int32_t address) {
  if (int status = gdaMapCheckWritable(m)) return status;
  SegHandle seg;
  if (int status = gdaElemReadHeader(m->vector, address, &seg)) return status;
  if (!GdaElemTypeStorable(gdaTypeAbs(seg.type))) return gdaRaiseShortLong(gdaSegTypeErr, seg.type, address);
  // Without this return a second delete would negate the type again and bring the element back.
  if (seg.deleted) return gdaNoErr;
  seg.type = static_cast<int16_t>(-seg.type);
  return gdaSegWriteHeader(&seg);
}

// Builds the handle in memory; nothing reaches the file before gdaElemWrite. The point value stays
// 0.
int gdaElemMakePoint(const ElementDesc* d, int32_t x, int32_t y, ElementHandle* h) {
  if (int status = GdaElemMakeStart(d, gdaElem2DPoint, h)) return status;
  h->x = x;
  h->y = y;
  return gdaNoErr;
}

int gdaElemMake3DPoint(const ElementDesc* d, int32_t x, int32_t y, int32_t z, ElementHandle* h) {
  if (int status = GdaElemMakeStart(d, gdaElem3DPoint, h)) return status;
  h->x = x;
  h->y = y;
  h->z = z;
  return gdaNoErr;
}

int gdaElemMakeLine(const ElementDesc* d, int32_t n, const int32_t* points, ElementHandle* h) {
  return GdaElemMakePoints(d, gdaElem2DLine, n, points, h);
}

int gdaElemMakePolygon(const ElementDesc* d, int32_t n, const int32_t* points, int16_t value, ElementHandle* h) {
  if (int status = GdaElemMakePoints(d, gdaElemPolygon, n, points, h)) return status;
  // Replaces the analysis value that was taken from the descriptor.
  h->analysis = value;
  return gdaNoErr;
}

int gdaElemMake3DLine(const ElementDesc* d, int32_t n, const int32_t* points, ElementHandle* h) {
  return GdaElemMakePoints(d, gdaElem3DLine, n, points, h);
}

// A null text makes an empty one. The length is tested before it is stored as a 32-bit count.
int gdaElemMakeText(const ElementDesc* d, int32_t x, int32_t y, const char* text, ElementHandle* h) {
  if (int status = GdaElemMakeStart(d, gdaElemText, h)) return status;
  const size_t n = text ? std::strlen(text) : 0;
  if (n > GDA_ELEM_MAX_TEXT) return gdaRaiseLong(gdaParamErr, static_cast<int32_t>(n));
  if (int status = GdaElemResize(h, gdaElemText, static_cast<int32_t>(n))) return status;
  if (n) std::memcpy(h->text, text, n);
  h->x = x;
  h->y = y;
  return gdaNoErr;
}

// Sets values in memory; the last error argument is the block number. The block adds 7 words, or 8
// as the first one, so the next write may move the element.
int gdaElemSetPosition(ElementHandle* h, int32_t x, int32_t y, int16_t value) {
  if (!gdaElemHandleValid(h)) return gdaRaise(gdaInvalidStructErr);
  const int type = gdaTypeAbs(h->type);
  if (type != gdaElem2DLine && type != gdaElem3DLine) return gdaRaiseShortLong(gdaParamErr, h->type, 1);
  h->attrs.hasPosition = 1;
  h->attrs.positionX = x;
  h->attrs.positionY = y;
  h->attrs.positionValue = value;
  return gdaNoErr;
}

// Applies to lines and points, 2D or 3D, where the position block is for lines only.
int gdaElemSetOffset(ElementHandle* h, int32_t dx, int32_t dy, int16_t value) {
  if (!gdaElemHandleValid(h)) return gdaRaise(gdaInvalidStructErr);
  const int type = gdaTypeAbs(h->type);
  if (type != gdaElem2DLine && type != gdaElem2DPoint && type != gdaElem3DLine && type != gdaElem3DPoint)
    return gdaRaiseShortLong(gdaParamErr, h->type, 2);
  h->attrs.hasOffset = 1;
  h->attrs.offsetX = dx;
  h->attrs.offsetY = dy;
  h->attrs.offsetValue = value;
  return gdaNoErr;
}

int gdaElemSetRectangle(ElementHandle* h, const int32_t rectangle[4]) {
  if (!gdaElemHandleValid(h)) return gdaRaise(gdaInvalidStructErr);
  if (gdaTypeAbs(h->type) != gdaElemCompound) return gdaRaiseShortLong(gdaParamErr, h->type, 3);
  h->attrs.hasRectangle = 1;
  std::memcpy(h->attrs.rectangle, rectangle, sizeof h->attrs.rectangle);
  return gdaNoErr;
}

// Only the flag is cleared. The coordinates stay in the handle but are neither counted by
// GdaAttrWords nor written.
int gdaElemClearPosition(ElementHandle* h) {
  if (!gdaElemHandleValid(h)) return gdaRaise(gdaInvalidStructErr);
  h->attrs.hasPosition = 0;
  return gdaNoErr;
}

int gdaElemClearOffset(ElementHandle* h) {
  if (!gdaElemHandleValid(h)) return gdaRaise(gdaInvalidStructErr);
  h->attrs.hasOffset = 0;
  return gdaNoErr;
}

int gdaElemClearRectangle(ElementHandle* h) {
  if (!gdaElemHandleValid(h)) return gdaRaise(gdaInvalidStructErr);
  h->attrs.hasRectangle = 0;
  return gdaNoErr;
}

// Visits the members in chain order, deleted ones included, so the callback must look at the
// header's type or deletion flag itself. gdaExitScan ends the walk as a success; any other nonzero
// result is passed back unchanged.
int gdaLevelScan(MapRecord* m, int level, GdaLevelScanFn callback, void* user) {
  if (!m || !m->vector || !callback) return gdaRaise(gdaParamErr);
  if (level < 1 || level > GDA_LEVELS) return gdaRaiseKindLong(gdaNoSuchObjectErr, gdaKindVecLevel, level);
  const int64_t limit = gdaChainLimit(m->vector);
  int64_t steps = 0;
  for (int32_t at = m->levelFirst[level - 1]; at > 0;) {
    // A damaged chain may loop; more steps than the limit taken from the vector file end the walk
    // with an error.
    if (++steps > limit) return gdaRaiseTextLong2(gdaInconsistentErr, "VecLevel", level, at);
    SegHandle seg;
    if (int status = gdaElemReadHeader(m->vector, at, &seg)) return status;
    const int result = callback(m, &seg, user);
    if (result == gdaExitScan) return gdaNoErr;
    if (result) return result;
    // The link comes from the header read before the callback ran. An element appended while the
    // last member is being visited is therefore not reached, unless the callback updates that
    // header.
    at = seg.link;
  }
  return gdaNoErr;
}

// `r` is filled only when all steps succeed. The length test must precede the decoding, which does
// not check bounds itself.
int gdaIndexGet(MapRecord* m, int chain, int32_t number, IndexRecord* r) {
  if (!m || chain < 0 || chain > 2 || !r) return gdaRaise(gdaParamErr);
  if (int status = GdaCheckIndexNumber(m, chain, number)) return status;
  int32_t address = 0;
  if (int status = GdaIndexAddress(m, chain, number, &address)) return status;
  SegHandle seg;
  int status = gdaSegReadAll(m->header, address, kIndexSegment + chain, &seg);
  if (!status && seg.dataWords < kIndexWords[chain]) status = gdaRaiseShortLong(gdaSegTypeErr, seg.type, address);
  if (!status) GdaIndexDecode(chain, gdaSegCursor(&seg), r);
  gdaSegRelease(&seg);
  return status;
}

// A number one past the end adds a record, and larger ones are refused so that the chain has no
// gaps: with 4 records, 1 to 4 overwrite, 5 extends and 6 fails.
int gdaIndexPut(MapRecord* m, int chain, int32_t number, const IndexRecord* r) {
  if (!m || chain < 0 || chain > 2 || !r) return gdaRaise(gdaParamErr);
  if (int status = gdaMapCheckWritable(m)) return status;
  if (number < 1 || number > m->chains[chain].count + 1) return gdaRaiseLong(gdaParamErr, number);
  if (number == m->chains[chain].count + 1) {
    if (int status = GdaIndexExtend(m, chain)) return status;
  }
  int32_t address = 0;
  if (int status = GdaIndexAddress(m, chain, number, &address)) return status;
  SegHandle seg;
  int status = gdaSegReadHeader(m->header, address, kIndexSegment + chain, &seg);
  // The segment's length includes the 6 header words, so a line index record needs at least 14 + 6
  // = 20.
  if (!status && seg.length - kHeaderWords < kIndexWords[chain])
    status = gdaRaiseShortLong(gdaSegTypeErr, seg.type, address);
  if (!status) status = gdaSegAllocData(&seg, kIndexWords[chain]);
  if (!status) {
    GdaIndexEncode(chain, r, gdaSegCursor(&seg));
    status = gdaSegWriteData(&seg, 0, kIndexWords[chain], seg.data);
  }
  gdaSegRelease(&seg);
  return status;
}

int gdaLineIndexGet(MapRecord* m, int32_t n, IndexRecord* r) { return gdaIndexGet(m, gdaChainLine, n, r); }
int gdaTextIndexGet(MapRecord* m, int32_t n, IndexRecord* r) { return gdaIndexGet(m, gdaChainText, n, r); }
int gdaPointIndexGet(MapRecord* m, int32_t n, IndexRecord* r) { return gdaIndexGet(m, gdaChainPoint, n, r); }
int gdaLineIndexPut(MapRecord* m, int32_t n, const IndexRecord* r) { return gdaIndexPut(m, gdaChainLine, n, r); }
int gdaTextIndexPut(MapRecord* m, int32_t n, const IndexRecord* r) { return gdaIndexPut(m, gdaChainText, n, r); }
int gdaPointIndexPut(MapRecord* m, int32_t n, const IndexRecord* r) { return gdaIndexPut(m, gdaChainPoint, n, r); }
