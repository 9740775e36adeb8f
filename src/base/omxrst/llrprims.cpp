// The raster devices' per-pixel members for each layout: the shared cursor and dither, the plain, patterned and
// transparent writers, clears, image copies, colour converters, clip-mask combinators and the installing of a set.

#include "base/omxrst/llrprims.h"

#include "base/omxrst/pixmap.h"
#include "base/xom/omxcolor.h"

#include <cstdlib>
#include <cstring>

namespace {

// The position and context that the per-pixel members work on, since the writers, converters and
// mask combinators take no arguments. A caller sets vds through LLRMakeCurrent and then x and y
// before each call, so a nested use with another context must restore what it replaced. Being one
// object for the whole program, it allows one drawing at a time.
LLRCursor_t gCursor{};

// Rows follow each other without padding, so one index serves the byte planes and, as a bit
// number, the bit planes and the clip mask. With pixWidth 10 the pixel (0, 1) has index 10, which
// is bit 2 of byte 1: a byte can hold pixels of two rows. The 64-bit product keeps large pixmaps
// from overflowing an int.
int64_t PlaneIndex(const VDS_t* v, int x, int y) { return int64_t{x} + int64_t{y} * v->pixWidth; }

// The stride is signed: firstRow addresses row 0, and with a negative stride each further row lies
// at a lower address.
uint8_t* PackedAt(const VDS_t* v, int x, int y, int bytes) {
  return v->firstRow + int64_t{y} * v->stride + int64_t{x} * bytes;
}

// The most significant bit is the leftmost pixel: index 10 selects byte 1 and the bit 0x80 >> 2 =
// 0x20. The pattern cells count their bits from the other end, so these two helpers do not suit
// them.
void SetBit(uint8_t* plane, int64_t k) { plane[k >> 3] = static_cast<uint8_t>(plane[k >> 3] | (0x80 >> (k & 7))); }
void ClearBit(uint8_t* plane, int64_t k) { plane[k >> 3] = static_cast<uint8_t>(plane[k >> 3] & ~(0x80 >> (k & 7))); }

// Stores a pixel word with its low byte first, the order the packed
// layouts keep in memory.
void StoreWord(uint8_t* out, uint32_t word, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(word >> (8 * i));
}

// No range test is made here: the caller has clipped the position, as Plot does in the drawing
// code. Only the first plane is tested, so the three planes must be present or absent together.
void Plain24(const VDS_t* v, int x, int y) {
  if (!v->planes[0]) return;
  const int64_t k = PlaneIndex(v, x, y);
  v->planes[0][k] = v->pixel[0];
  v->planes[1][k] = v->pixel[1];
  v->planes[2][k] = v->pixel[2];
}

// The pixel bytes were put in memory order by the colour converter, so they are copied as they
// stand. Copying bytes also avoids any alignment demand, which matters for three-byte pixels and
// odd row addresses.
void PlainPacked(const VDS_t* v, int x, int y, int bytes) {
  if (v->firstRow) std::memcpy(PackedAt(v, x, y, bytes), v->pixel, static_cast<size_t>(bytes));
}

// Reduces each component to one bit by comparing it with the dither threshold of the position.
// With a component of 128, thresholds 0 to 124 clear the bit and 128 to 252 set it, half of the 64
// positions each; a component of 0 sets it at all of them.
void Plain3(const VDS_t* v, int x, int y) {
  if (!v->planes[0]) return;
  const int64_t k = PlaneIndex(v, x, y);
  const int t = LLRDitherValue(x, y);
  // The planes record what is absent, so a full component sets nothing.
  for (int c = 0; c < 3; ++c) {
    // Both outcomes write the bit, so drawing over an earlier colour replaces it instead of mixing
    // with it.
    if (t >= v->pixel[c])
      SetBit(v->planes[c], k);
    else
      ClearBit(v->planes[c], k);
  }
}

// Whether the pattern cell lets the cursor's pixel through. Left of or
// above the phase the distance is taken as it is, so the cell mirrors.
bool PatternHit() {
  const VDS_t* v = gCursor.vds;
  const OMXPattern_t* p = v->pattern;
  if (!p || !p->cell) return false;
  const int32_t* s = p->cellState;
  // These are the divisors of the remainders below and the row length of the cell; an unset cell
  // lets nothing through instead of dividing by zero.
  if (s[LLR_CELL_WIDTH] <= 0 || s[LLR_CELL_HEIGHT] <= 0 || s[LLR_CELL_WIDTH1000] <= 0 || s[LLR_CELL_HEIGHT1000] <= 0)
    return false;
  // Phase and cell size are in thousandths of a pixel, so a cell may repeat at a fractional
  // distance. With phase 2000 and a scaled width of 8000, x = 12 gives |12000 - 2000| % 8000 =
  // 2000, column 2; x = 1 and x = 3 both give column 1.
  const int64_t cx = std::llabs(int64_t{1000} * gCursor.x - s[LLR_PHASE_X]) % s[LLR_CELL_WIDTH1000];
  const int64_t cy = std::llabs(int64_t{1000} * gCursor.y - s[LLR_PHASE_Y]) % s[LLR_CELL_HEIGHT1000];
  gCursor.phaseX = static_cast<int>(cx);
  gCursor.phaseY = static_cast<int>(cy);
  // Cell rows are packed bit after bit without padding, least significant bit first, the layout
  // LLRPPPatternCell writes. The scaled sizes must not exceed 1000 times the pixel sizes, or the
  // index runs into the next row or past the cell.
  const int64_t k = (cy / 1000) * s[LLR_CELL_WIDTH] + cx / 1000;
  return (p->cell[k >> 3] >> (k & 7)) & 1;
}

// Screen-door transparency: a pixel is either written in full or left alone. The thresholds run
// from 0 to 252 in steps of 4, so transparency 0 (limit 256) passes all of them, 1 (limit 0)
// passes none, and 0.5 (limit 128) passes 32 of the 64 positions.
bool TransparentHit() { return LLRDitherValue(gCursor.x, gCursor.y) < (1.0 - gCursor.vds->transparency) * 256.0; }

// Repeats one pixel of `bytes` bytes over count pixels.
void FillPixels(uint8_t* out, int64_t count, const uint8_t* pixel, int bytes) {
  if (count <= 0) return;
  if (bytes == 1) {
    std::memset(out, pixel[0], static_cast<size_t>(count));
    return;
  }
  // After the first pixel the filled part is copied behind itself, doubling each time. Five pixels
  // of three bytes grow as 3, 6, 12, 15 bytes. A copy is never longer than what is already filled,
  // so source and destination do not overlap, as memcpy requires.
  std::memcpy(out, pixel, static_cast<size_t>(bytes));
  const int64_t total = count * bytes;
  for (int64_t done = bytes; done < total;) {
    const int64_t n = done < total - done ? done : total - done;
    std::memcpy(out + done, out, static_cast<size_t>(n));
    done += n;
  }
}

// The bounds are inclusive and are not clipped here; LLRClear clamps them first. The converter
// must have filled the pixel bytes for the same layout as the byte count given.
void ClearPacked(int x0, int y0, int x1, int y1, int bytes) {
  const VDS_t* v = gCursor.vds;
  if (!v->firstRow) return;
  const int64_t stride = v->stride < 0 ? -int64_t{v->stride} : v->stride;
  const int64_t width = int64_t{x1} - x0 + 1;
  // Padding between rows, or a rectangle narrower than the pixmap, rules out the single block,
  // because it would write bytes outside the rectangle.
  if (x1 - x0 + 1 == v->pixWidth && stride == width * bytes) {
    // Whole rows without padding: one block from the lower address, which
    // for rows stored bottom-up is the last row.
    uint8_t* low = PackedAt(v, x0, v->stride < 0 ? y1 : y0, bytes);
    FillPixels(low, width * (int64_t{y1} - y0 + 1), v->pixel, bytes);
    return;
  }
  for (int y = y0; y <= y1; ++y) FillPixels(PackedAt(v, x0, y, bytes), width, v->pixel, bytes);
}

// The bit layouts clear through their plain writer so that the dither and
// the clip mask apply as for any other drawing.
void ClearThroughWriter(int x0, int y0, int x1, int y1, OMXPixelFunc plain) {
  // The bounds are inclusive and already clamped to the clip rectangle. The writer is called
  // directly, not through the clip test, so the mask has to be checked in the loop. The active
  // writer is put back afterwards, so a pattern or transparency in use survives a clear.
  VDS_t* v = gCursor.vds;
  const OMXPixelFunc saved = v->pp;
  v->pp = plain;
  for (int x = x0; x <= x1; ++x) {
    for (int y = y0; y <= y1; ++y) {
      if (v->maskOn && v->mask && !LLRMaskBit(v, x, y)) continue;
      gCursor.x = x;
      gCursor.y = y;
      plain();
    }
  }
  v->pp = saved;
}

// Walks the destination pixels of an image copy, clipped to the clip
// rectangle, with the source pixel each samples.
template <typename Write>
void ForImagePixels(const uint8_t* red, const uint8_t* green, const uint8_t* blue, int sourceColumn, int sourceRow,
                    int rowLength, int rowCount, int x0, int y0, int x1, int y1, double xStep, double yStep,
                    Write write) {
  // The destination's far bounds x1 and y1 are exclusive here, unlike those of the clears. The
  // three source planes share one layout of rowLength bytes a row, without padding.
  const VDS_t* v = gCursor.vds;
  if (!red || !green || !blue) return;
  const int xa = x0 > v->clipX0 ? x0 : v->clipX0;
  const int xb = x1 < v->clipX1 ? x1 : v->clipX1;
  const int ya = y0 > v->clipY0 ? y0 : v->clipY0;
  const int yb = y1 < v->clipY1 ? y1 : v->clipY1;
  for (int y = ya; y < yb; ++y) {
    // Sampling is measured from the unclipped origin, so clipping hides part of the image without
    // shifting the rest. For columns, with x0 = 10, a step of 0.5 and source column 4, a clip edge
    // at 12 starts at 4 + 0.5 * 2 = column 5. The cast drops the fraction, so a step below 1
    // repeats source pixels and one above 1 skips some.
    const int64_t row = static_cast<int64_t>(sourceRow + yStep * (y - y0));
    // The source's own size bounds what is read, whatever the steps say.
    if (row < 0 || (rowCount > 0 && row >= rowCount)) continue;
    for (int x = xa; x < xb; ++x) {
      const int64_t column = static_cast<int64_t>(sourceColumn + xStep * (x - x0));
      if (column < 0 || column >= rowLength) continue;
      const int64_t k = row * rowLength + column;
      write(x, y, red[k], green[k], blue[k]);
    }
  }
}

// The shifts come from the pixmap's description, so one packer serves different channel orders.
// With shifts 16, 8 and 0 the colour 0x12, 0x34, 0x56 becomes 0x123456, which StoreWord lays down
// as 56 34 12.
uint32_t ShiftedWord(const PMHPreferPixmap* p, uint32_t r, uint32_t g, uint32_t b) {
  return (r << p->redShift) | (g << p->greenShift) | (b << p->blueShift);
}

// Keeps the top five, six and five bits of the components and drops the rest. For 255, 128, 64 the
// parts are 0xF800, 0x0400 and 0x0008, together 0xFC08.
uint32_t Word565(uint32_t r, uint32_t g, uint32_t b) { return ((r & 0xF8u) << 8) | ((g & 0xFCu) << 3) | (b >> 3); }

// Equal components take the grey table; other colours add one entry from each component's table to
// get a position in the cube. Either result then goes through the index map to give the value
// stored in the pixel.
uint8_t PseudoIndex(const PMHPreferPixmap* p, uint8_t r, uint8_t g, uint8_t b) {
  // Tables made for another cube could add up past the colour map.
  const int at = r == g && g == b ? p->greyTable[r] : p->redTable[r] + p->greenTable[g] + p->blueTable[b];
  return p->abyMap8Index[at < 255 ? at : 255];
}

// Reads the context's colour, not its pixel bytes, and leaves that colour unchanged, so it can be
// converted again after a change of layout.
OMXColor2_t ColorIn(OMXColorSpace space) {
  OMXColor2_t c{};
  OMXConvertColor(&gCursor.vds->color, &c, space);
  return c;
}

void SetPixelBytes(uint8_t a, uint8_t b, uint8_t c) {
  uint8_t* px = gCursor.vds->pixel;
  px[0] = a;
  px[1] = b;
  px[2] = c;
  px[3] = 0;
}

}  // namespace

LLRCursor_t& LLRCursor() { return gCursor; }

// Must come before any drawing on a context. The cursor is set first because the converter finds
// its context there. Conversion waits until a drawing needs it, so code that changes the colour
// has to set recolor; without a converter the flag stays set. The context must not be null.
void LLRMakeCurrent(VDS_t* vds) {
  gCursor.vds = vds;
  if (vds->recolor && vds->cc) {
    vds->cc();
    vds->recolor = 0;
  }
}

// An ordered 8 by 8 dither: the low three bits of x and y are interleaved, lowest bits first, so
// that neighbouring pixels get thresholds far apart. (0, 0) gives 0, (1, 0) gives 2, 8, 32 over
// the rounds and so 128, (1, 1) gives 64 and (0, 1) gives 192. The largest result is 63 * 4 = 252,
// so a component of 255 exceeds every threshold.
int LLRDitherValue(int x, int y) {
  int value = 0;
  for (int round = 0; round < 3; ++round) {
    value = (value << 2) | (((x ^ y) & 1) << 1) | (y & 1);
    x >>= 1;
    y >>= 1;
  }
  return value * 4;
}

// The polygon fill compares the active writer with this function and, when the mask is off, fills
// its runs straight into the planes. A change to what is stored here must be made there as well.
void LLRPP24() { Plain24(gCursor.vds, gCursor.x, gCursor.y); }
void LLRPPNative32() { PlainPacked(gCursor.vds, gCursor.x, gCursor.y, 4); }
void LLRPPNative24() { PlainPacked(gCursor.vds, gCursor.x, gCursor.y, 3); }
void LLRPPNative16() { PlainPacked(gCursor.vds, gCursor.x, gCursor.y, 2); }
void LLRPPNative8() { PlainPacked(gCursor.vds, gCursor.x, gCursor.y, 1); }
void LLRPP3() { Plain3(gCursor.vds, gCursor.x, gCursor.y); }
void LLRPP1() {
  const VDS_t* v = gCursor.vds;
  if (v->firstRow) SetBit(v->firstRow, PlaneIndex(v, gCursor.x, gCursor.y));
}

void LLRPPPattern24() {
  if (PatternHit()) LLRPP24();
}
void LLRPPPatternNative32() {
  if (PatternHit()) LLRPPNative32();
}
void LLRPPPatternNative24() {
  if (PatternHit()) LLRPPNative24();
}
void LLRPPPatternNative16() {
  if (PatternHit()) LLRPPNative16();
}
void LLRPPPatternNative8() {
  if (PatternHit()) LLRPPNative8();
}
void LLRPPPattern3() {
  if (PatternHit()) LLRPP3();
}

void LLRPPTransp24() {
  if (TransparentHit()) LLRPP24();
}
void LLRPPTranspNative32() {
  if (TransparentHit()) LLRPPNative32();
}
void LLRPPTranspNative24() {
  if (TransparentHit()) LLRPPNative24();
}
void LLRPPTranspNative16() {
  if (TransparentHit()) LLRPPNative16();
}
void LLRPPTranspNative8() {
  if (TransparentHit()) LLRPPNative8();
}
void LLRPPTransp3() {
  // The limit is cut to a whole number here, while TransparentHit compares with the fraction kept.
  // At a limit of 64.5 the threshold 64 fails here but passes there.
  const int limit = static_cast<int>((1.0 - gCursor.vds->transparency) * 256.0);
  if (LLRDitherValue(gCursor.x, gCursor.y) < limit) LLRPP3();
}

// Draws into the pattern cell named by the cursor instead of the pixmap. It only sets bits, so the
// cell has to start out cleared, and the cursor must lie within the cell because no range is
// tested.
void LLRPPPatternCell() {
  const OMXPattern_t* p = gCursor.cell;
  if (!p || !p->cell) return;
  const int64_t k = int64_t{gCursor.x} + int64_t{gCursor.y} * p->cellState[LLR_CELL_WIDTH];
  p->cell[k >> 3] = static_cast<uint8_t>(p->cell[k >> 3] | (1 << (k & 7)));
}

void LLRClear24(int x0, int y0, int x1, int y1) {
  const VDS_t* v = gCursor.vds;
  if (!v->planes[0]) return;
  const int64_t width = int64_t{x1} - x0 + 1;
  // A rectangle as wide as the pixmap covers adjoining rows without a gap, so each plane takes one
  // fill. With width 100 and rows 0 to 9 that is a single run of 1000 bytes per plane instead of
  // ten of 100.
  const bool whole = width == v->pixWidth;
  const int rows = whole ? 1 : y1 - y0 + 1;
  const int64_t run = whole ? width * (int64_t{y1} - y0 + 1) : width;
  for (int r = 0; r < rows; ++r) {
    const int64_t at = PlaneIndex(v, x0, y0 + r);
    for (int c = 0; c < 3; ++c) std::memset(v->planes[c] + at, v->pixel[c], static_cast<size_t>(run));
  }
}
void LLRClearNative32(int x0, int y0, int x1, int y1) { ClearPacked(x0, y0, x1, y1, 4); }
void LLRClearNative24(int x0, int y0, int x1, int y1) { ClearPacked(x0, y0, x1, y1, 3); }
void LLRClearNative16(int x0, int y0, int x1, int y1) { ClearPacked(x0, y0, x1, y1, 2); }
void LLRClearNative8(int x0, int y0, int x1, int y1) { ClearPacked(x0, y0, x1, y1, 1); }
void LLRClear3(int x0, int y0, int x1, int y1) { ClearThroughWriter(x0, y0, x1, y1, LLRPP3); }
void LLRClear1(int x0, int y0, int x1, int y1) { ClearThroughWriter(x0, y0, x1, y1, LLRPP1); }

void LLRPutImage24(const uint8_t* red, const uint8_t* green, const uint8_t* blue, int sourceColumn, int sourceRow,
                   int rowLength, int rowCount, int x0, int y0, int x1, int y1, double xStep, double yStep) {
  const VDS_t* v = gCursor.vds;
  if (!v->planes[0]) return;
  ForImagePixels(red, green, blue, sourceColumn, sourceRow, rowLength, rowCount, x0, y0, x1, y1, xStep, yStep,
                 [v](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
                   const int64_t k = PlaneIndex(v, x, y);
                   v->planes[0][k] = r;
                   v->planes[1][k] = g;
                   v->planes[2][k] = b;
                 });
}

namespace {

// Shared by the packed layouts, which differ in pixel size and in the packing function. Each
// sample is packed straight into the pixmap, so the context's converted drawing colour is left as
// it was. Nothing is copied without a pixmap description.
template <typename Pack>
void PutPacked(const uint8_t* red, const uint8_t* green, const uint8_t* blue, int sourceColumn, int sourceRow,
               int rowLength, int rowCount, int x0, int y0, int x1, int y1, double xStep, double yStep, int bytes,
               Pack pack) {
  const VDS_t* v = gCursor.vds;
  if (!v->firstRow || !v->preferred) return;
  ForImagePixels(red, green, blue, sourceColumn, sourceRow, rowLength, rowCount, x0, y0, x1, y1, xStep, yStep,
                 [v, bytes, pack](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
                   StoreWord(PackedAt(v, x, y, bytes), pack(v->preferred, r, g, b), bytes);
                 });
}

}  // namespace

void LLRPutImageNative32(const uint8_t* red, const uint8_t* green, const uint8_t* blue, int sourceColumn, int sourceRow,
                         int rowLength, int rowCount, int x0, int y0, int x1, int y1, double xStep, double yStep) {
  PutPacked(red, green, blue, sourceColumn, sourceRow, rowLength, rowCount, x0, y0, x1, y1, xStep, yStep, 4,
            ShiftedWord);
}
void LLRPutImageNative24(const uint8_t* red, const uint8_t* green, const uint8_t* blue, int sourceColumn, int sourceRow,
                         int rowLength, int rowCount, int x0, int y0, int x1, int y1, double xStep, double yStep) {
  PutPacked(red, green, blue, sourceColumn, sourceRow, rowLength, rowCount, x0, y0, x1, y1, xStep, yStep, 3,
            ShiftedWord);
}
void LLRPutImageNative16(const uint8_t* red, const uint8_t* green, const uint8_t* blue, int sourceColumn, int sourceRow,
                         int rowLength, int rowCount, int x0, int y0, int x1, int y1, double xStep, double yStep) {
  PutPacked(red, green, blue, sourceColumn, sourceRow, rowLength, rowCount, x0, y0, x1, y1, xStep, yStep, 2,
            [](const PMHPreferPixmap*, uint8_t r, uint8_t g, uint8_t b) { return Word565(r, g, b); });
}
void LLRPutImageNative8(const uint8_t* red, const uint8_t* green, const uint8_t* blue, int sourceColumn, int sourceRow,
                        int rowLength, int rowCount, int x0, int y0, int x1, int y1, double xStep, double yStep) {
  PutPacked(
      red, green, blue, sourceColumn, sourceRow, rowLength, rowCount, x0, y0, x1, y1, xStep, yStep, 1,
      [](const PMHPreferPixmap* p, uint8_t r, uint8_t g, uint8_t b) { return uint32_t{PseudoIndex(p, r, g, b)}; });
}
void LLRPutImage3(const uint8_t* red, const uint8_t* green, const uint8_t* blue, int sourceColumn, int sourceRow,
                  int rowLength, int rowCount, int x0, int y0, int x1, int y1, double xStep, double yStep) {
  ForImagePixels(red, green, blue, sourceColumn, sourceRow, rowLength, rowCount, x0, y0, x1, y1, xStep, yStep,
                 [](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
                   // The bit writer takes its position from the cursor and its levels from the
                   // pixel bytes, so both are set before each call. The image is thereby dithered
                   // with the same thresholds as other drawing.
                   gCursor.x = x;
                   gCursor.y = y;
                   SetPixelBytes(r, g, b);
                   LLRPP3();
                 });
}

void LLRCC2RGB() {
  const OMXColor2_t c = ColorIn(OMX_RGB);
  SetPixelBytes(c.c.byte[0], c.c.byte[1], c.c.byte[2]);
}
void LLRCCRgb2Grey() {
  const uint8_t grey = ColorIn(OMX_GREY).c.byte[0];
  SetPixelBytes(grey, grey, grey);
}
// Each component is the complement of its RGB counterpart: 255, 128, 0 becomes 0, 127, 255.
void LLRCC2CMY() {
  const OMXColor2_t c = ColorIn(OMX_RGB);
  SetPixelBytes(static_cast<uint8_t>(255 - c.c.byte[0]), static_cast<uint8_t>(255 - c.c.byte[1]),
                static_cast<uint8_t>(255 - c.c.byte[2]));
}
void LLRCC2Bit() {
  // The comparison is strict, so a grey of exactly 128 counts as dark.
  const uint8_t level = ColorIn(OMX_GREY).c.byte[0] > 128 ? 255 : 0;
  SetPixelBytes(level, level, level);
}
void LLRCC2RGBNative() {
  const OMXColor2_t c = ColorIn(OMX_RGB);
  const PMHPreferPixmap* p = gCursor.vds->preferred;
  // All four bytes are stored, and the 24-bit writer uses the first three; low byte first is what
  // lets one converter serve both layouts. Without a pixmap description the pixel is zero.
  StoreWord(gCursor.vds->pixel, p ? ShiftedWord(p, c.c.byte[0], c.c.byte[1], c.c.byte[2]) : 0, 4);
}
void LLRCC2RGBNative16() {
  const OMXColor2_t c = ColorIn(OMX_RGB);
  StoreWord(gCursor.vds->pixel, Word565(c.c.byte[0], c.c.byte[1], c.c.byte[2]), 4);
}
void LLRCC2Pseudo() {
  const OMXColor2_t c = ColorIn(OMX_RGB);
  const PMHPreferPixmap* p = gCursor.vds->preferred;
  // Only the first byte carries the colour map index; the one-byte writer and clear read nothing
  // beyond it.
  SetPixelBytes(p ? PseudoIndex(p, c.c.byte[0], c.c.byte[1], c.c.byte[2]) : 0, 0, 0);
}

// A bit set in row y: the row joins those a clearing of the mask clears.
void MarkMaskRow(VDS_t* vds, int y) {
  // The rows form a half-open range, and equal or crossed ends mean that it is empty. A range of 5
  // to 7 becomes 5 to 10 when row 9 is marked, including the rows between, while row 6 changes
  // nothing.
  if (vds->maskRow0 >= vds->maskRow1) {
    vds->maskRow0 = y;
    vds->maskRow1 = y + 1;
  } else if (y < vds->maskRow0) {
    vds->maskRow0 = y;
  } else if (y >= vds->maskRow1) {
    vds->maskRow1 = y + 1;
  }
}

// Clearing a bit cannot bring a new row into use, so the marked range stays as it is. Like the
// other combinators it acts on the cursor's pixel alone and expects the mask to be allocated.
void LLRClipAnd() { ClearBit(gCursor.vds->mask, PlaneIndex(gCursor.vds, gCursor.x, gCursor.y)); }
void LLRClipOr() {
  MarkMaskRow(gCursor.vds, gCursor.y);
  SetBit(gCursor.vds->mask, PlaneIndex(gCursor.vds, gCursor.x, gCursor.y));
}
void LLRClipXOr() {
  // The flip may set the bit, so the row is marked without looking at the outcome; a row marked
  // needlessly only costs some clearing.
  MarkMaskRow(gCursor.vds, gCursor.y);
  const int64_t k = PlaneIndex(gCursor.vds, gCursor.x, gCursor.y);
  gCursor.vds->mask[k >> 3] = static_cast<uint8_t>(gCursor.vds->mask[k >> 3] ^ (0x80 >> (k & 7)));
}
void LLRClipDiff() { LLRClipAnd(); }

// The entries are matched by position. The writers, the cell writer and the converter all have the
// same signature, so two of them swapped would still compile.
const LLRPixelSet kLLRPlanar24 = {LLRPP24,   LLRPPPattern24, LLRPPTransp24, LLRPPPatternCell,
                                  LLRCC2RGB, LLRClear24,     LLRPutImage24};
const LLRPixelSet kLLRNative32 = {LLRPPNative32,   LLRPPPatternNative32, LLRPPTranspNative32, LLRPPPatternCell,
                                  LLRCC2RGBNative, LLRClearNative32,     LLRPutImageNative32};
const LLRPixelSet kLLRNative24 = {LLRPPNative24,   LLRPPPatternNative24, LLRPPTranspNative24, LLRPPPatternCell,
                                  LLRCC2RGBNative, LLRClearNative24,     LLRPutImageNative24};
const LLRPixelSet kLLRNative16 = {LLRPPNative16,     LLRPPPatternNative16, LLRPPTranspNative16, LLRPPPatternCell,
                                  LLRCC2RGBNative16, LLRClearNative16,     LLRPutImageNative16};
const LLRPixelSet kLLRNative8 = {LLRPPNative8, LLRPPPatternNative8, LLRPPTranspNative8, LLRPPPatternCell,
                                 LLRCC2Pseudo, LLRClearNative8,     LLRPutImageNative8};
const LLRPixelSet kLLRBit3 = {LLRPP3,    LLRPPPattern3, LLRPPTransp3, LLRPPPatternCell,
                              LLRCC2RGB, LLRClear3,     LLRPutImage3};
// Null entries are tolerated by the drawing code: plotting through a null writer draws nothing,
// and an image copy without a function returns at once.
const LLRPixelSet kLLRBit1 = {LLRPP1, nullptr, nullptr, nullptr, LLRCC2Bit, LLRClear1, nullptr};

// Switches a context to a layout. The plain writer becomes the active one, so a pattern or
// transparency has to be selected again afterwards. The colour is marked for conversion because
// the pixel bytes still have the former layout's form. Without withClip the context keeps the clip
// combinators it had.
void LLRInstallSet(VDS_t* vds, const LLRPixelSet& set, bool withClip) {
  vds->ppNormal = set.plain;
  vds->ppPattern = set.pattern;
  vds->ppTransparent = set.transparent;
  vds->ppPatternCell = set.cell;
  vds->convert = set.convert;
  vds->clear = set.clear;
  vds->putImage = set.putImage;
  vds->pp = set.plain;
  vds->cc = set.convert;
  vds->recolor = 1;
  if (!withClip) return;
  vds->clipAnd = LLRClipAnd;
  vds->clipOr = LLRClipOr;
  vds->clipXOr = LLRClipXOr;
  vds->clipDiff = LLRClipDiff;
}
