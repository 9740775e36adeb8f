// The RGB byte renders: the mapping of each input type to a byte, plain or through a table, the pixel loops (one
// channel, three together, grey, per channel with validity), the 8U and wide-type forms, and the factory's choice.

#include "base/render/renderers/rgbbyterenders.h"

#include <immintrin.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/render/objects/tyrnlut.h"
#include "base/render/objects/tyrnmask.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/renderers/renderer.h"
#include "base/xom/rect.h"

namespace {

// These codes are compared with what GetDataType answers for a tile, both in the factory's choice
// and in the mixed render's switch, so they must stay equal to the codes the tiles carry. The
// mixed render passes 0 to Prepare in place of one of them, since its three inputs may differ in
// type.
constexpr int k8U = 1, k16S = 2, k16U = 3, k32R = 4;

template <class T>
constexpr int TypeCode() {
  // A type that matches none of the three tests falls through to k32R. A template instantiated for
  // a new pixel type would therefore pass for 32-bit real until the type gets its own test here.
  return std::is_same<T, uint8_t>::value    ? k8U
         : std::is_same<T, int16_t>::value  ? k16S
         : std::is_same<T, uint16_t>::value ? k16U
                                            : k32R;
}

// ---- one input value to one output byte ----

// A lookup table's output: clamped to 0..255 and truncated; NaN gives 0.
inline unsigned char ClampedByte(double v) { return v > 255 ? 255 : v >= 0 ? static_cast<unsigned char>(v) : 0; }

// The mapping without a lookup table. A mapper answers false for a value
// that draws nothing (a real that is not finite).
template <class T>
struct Plain;
template <>
struct Plain<uint8_t> {
  bool operator()(uint8_t v, unsigned char* b) const {
    *b = v;
    return true;
  }
};
// Keeps the high byte: 0x1234 gives 0x12, and 65535 gives 255. Values below 256 all come out as 0.
template <>
struct Plain<uint16_t> {
  bool operator()(uint16_t v, unsigned char* b) const {
    *b = static_cast<unsigned char>(v >> 8);
    return true;
  }
};
// The value is moved up to 0..65535 before the high byte is taken, so -32768 gives 0, 0 gives 128
// and 32767 gives 255. The sum is computed as an int and so cannot overflow 16 bits.
template <>
struct Plain<int16_t> {
  bool operator()(int16_t v, unsigned char* b) const {
    *b = static_cast<unsigned char>((v + 32768) >> 8);
    return true;
  }
};
template <>
struct Plain<float> {
  // The low byte of the value truncated toward zero, reduced while still a
  // double so that no value is out of an integer's range.
  bool operator()(float v, unsigned char* b) const {
    // The test has to come first: fmod of an infinity is NaN, and converting NaN to int is
    // undefined. Finite values wrap instead of being clamped: 300.7 becomes 300, then 44; -1.5
    // becomes -1, whose low byte is 255.
    if (!std::isfinite(v)) return false;
    *b = static_cast<unsigned char>(static_cast<int>(std::fmod(std::trunc(static_cast<double>(v)), 256.0)) & 0xFF);
    return true;
  }
};

// Through a lookup table when the channel has one, else plainly.
template <class T>
struct Mapped {
  // Borrowed from the renderer's port and not freed here. Null is a valid state and selects the
  // plain mapping for this channel alone.
  const TYRNLUT* lut;
  bool operator()(T v, unsigned char* b) const {
    // The two routes treat large values differently. A real 300.0 without a table wraps to 44,
    // while a table that answers 300 for it is clamped to 255.
    if (!lut) return Plain<T>()(v, b);
    // For integer types the first operand is false at compile time, so the test matters for reals
    // alone. It answers false as the plain mapping does, so a NaN pixel keeps its old output byte
    // with or without a table.
    if (std::is_floating_point<T>::value && !std::isfinite(static_cast<double>(v))) return false;
    *b = ClampedByte(lut->LookUp(v));
    return true;
  }
};

// The table must have 256 entries; every uint8_t is then a valid index, which is why there is no
// bounds check. It is borrowed, and must outlive the loop that uses this mapper.
struct Table8 {
  const unsigned char* table;
  bool operator()(uint8_t v, unsigned char* b) const {
    *b = table[v];
    return true;
  }
};

// ---- where a render draws ----

using Area = TYRNRenderArea;

// On false the caller must draw nothing, because the area may not be used. The count says how many
// entries of ins there are: the grey renders pass the address of a single tile pointer with 1, the
// others an array of three.
inline bool Prepare(TYRNTile* const* outs, TYRNTile* const* ins, int inputs, int type, const XOMRect* rect, Area* a) {
  return TYRNPrepareRender(outs, ins, inputs, type, rect, a);
}

// A null rectangle answers false, so a caller without one takes the route that works by area
// rather than the block copy.
bool IsWholeTile(const XOMRect* rect, const TYRNTile* tile) {
  return rect && tile && rect->x == 0 && rect->y == 0 && rect->width == tile->GetXSize() &&
         rect->height == tile->GetYSize();
}

// The type must agree with the tile's data type, as nothing here checks it. Strides used with the
// result count pixels, not bytes, since the pointer already has the pixel's type.
template <class T>
const T* Pixels(TYRNTile* tile) {
  return reinterpret_cast<const T*>(tile->GetDataRef());
}

// The output buffer for drawing every pixel of the area: a buffer that
// the area covers whole is not cleared first, since every byte of it is
// about to be written.
unsigned char* OutputFor(const Area& a, TYRNTile* out) {
  // The size test also demands that the buffer holds exactly w * h bytes, such as 65536 for 256 by
  // 256, so that no byte beyond the drawn pixels is left unset. The product is taken in 64 bits.
  // Use this function just for loops that write every pixel of the area; loops that skip pixels
  // must call GetDataRef and keep the old bytes.
  const int w = out->GetXSize(), h = out->GetYSize();
  const bool whole = a.x0 == 0 && a.y0 == 0 && a.x1 == w && a.y1 == h && a.outStride == static_cast<size_t>(w) &&
                     out->GetMemSize() == int64_t{w} * h;
  return whole ? out->GetDataRefToOverwrite() : out->GetDataRef();
}

// Copies 8-bit pixels: the tile's whole data in one block when asked and
// both tiles are alike, else the area row by row.
void Copy8U(const Area& a, TYRNTile* in, TYRNTile* out, bool wholeTile) {
  unsigned char* to = OutputFor(a, out);
  const unsigned char* from = in->GetDataRef();
  // The block copy ignores the area and moves the input's whole buffer, so equal width, height and
  // byte count are all needed to stay inside the output. If one differs, the row loop below does
  // the work even when wholeTile is set.
  if (wholeTile && in->GetXSize() == out->GetXSize() && in->GetYSize() == out->GetYSize() &&
      in->GetMemSize() == out->GetMemSize()) {
    std::memcpy(to, from, static_cast<size_t>(in->GetMemSize()));
    return;
  }
  // The input is stepped by its own width and the output by the area's stride, so the two tiles
  // may differ in width. With x0 = 10 and x1 = 20, ten bytes are copied per row.
  const size_t inStride = static_cast<size_t>(in->GetXSize());
  for (int y = a.y0; y < a.y1; ++y)
    std::memcpy(to + y * a.outStride + a.x0, from + y * inStride + a.x0, static_cast<size_t>(a.x1 - a.x0));
}

// ---- pixel loops ----

#if defined(__x86_64__) && defined(__GNUC__)
// 64 bytes a step through the 256-entry table held in four registers: the
// low seven bits pick from each half, the top bit picks the half; the last
// step loads and stores only the bytes left. Answers how many it did.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) int LookUp64(const unsigned char* row, unsigned char* line,
                                                                    int count, const unsigned char* table) {
  // Each pair of registers forms a 128-entry half, and the permute indexes it with the low seven
  // bits of the pixel. For the pixel 200 these are 72, which is entry 8 of the second register of
  // a pair; the top bit is set, so the upper half is taken: 192 + 8 = 200.
  const __m512i t0 = _mm512_loadu_si512(table), t1 = _mm512_loadu_si512(table + 64);
  const __m512i t2 = _mm512_loadu_si512(table + 128), t3 = _mm512_loadu_si512(table + 192);
  for (int x = 0; x < count; x += 64) {
    const int left = count - x;
    // A full step is a separate case because shifting a 64-bit value by 64 is undefined. With 5
    // bytes left the mask is binary 11111, so bytes past the end of the row are neither read nor
    // written.
    const __mmask64 take = left >= 64 ? ~__mmask64{0} : (__mmask64{1} << left) - 1;
    const __m512i v = _mm512_maskz_loadu_epi8(take, row + x);
    const __m512i low = _mm512_permutex2var_epi8(t0, v, t1), high = _mm512_permutex2var_epi8(t2, v, t3);
    _mm512_mask_storeu_epi8(line + x, take, _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high));
  }
  // A count of zero or less must give 0, as the caller adds the answer to its x position.
  // Otherwise the whole count was done, and the caller's remaining loops find nothing to do.
  return count > 0 ? count : 0;
}

// Ask this before calling LookUp64: that function is compiled for AVX-512 whatever the rest of the
// program targets, and would stop with an illegal instruction on a processor without it. The
// answer is worked out once and kept.
bool HasByteLookUp64() {
  static const bool has =
      __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
  return has;
}
#else
// On other platforms this claims no pixels done, so the ordinary loops in LookUpRows would still
// cover the full row if it were called.
int LookUp64(const unsigned char*, unsigned char*, int, const unsigned char*) { return 0; }
bool HasByteLookUp64() { return false; }
#endif

// One 8-bit channel through its table over the area, a row at a time:
// without an operator every pixel is drawn, so the channels need not go
// together.
void LookUpRows(const Area& a, TYRNTile* in, TYRNTile* out, const unsigned char* table) {
  const unsigned char* from = in->GetDataRef();
  // The buffer may come back with undefined contents when the area covers it whole, so the loops
  // below must write each pixel from x0 up to x1 without skipping.
  unsigned char* to = OutputFor(a, out);
  const size_t inStride = static_cast<size_t>(in->GetXSize());
  const bool wide = HasByteLookUp64();
  for (int y = a.y0; y < a.y1; ++y) {
    const unsigned char* row = from + y * inStride;
    unsigned char* line = to + y * a.outStride;
    int x = a.x0;
    if (wide) x += LookUp64(row + x, line + x, a.x1 - x, table);
    // Four pixels a round while four are left, then the loop below takes the last zero to three.
    // Ten pixels need two rounds and two single steps. After a LookUp64 pass x already equals x1
    // and both loops end at once.
    for (; x + 4 <= a.x1; x += 4) {
      const unsigned char v0 = table[row[x]], v1 = table[row[x + 1]], v2 = table[row[x + 2]], v3 = table[row[x + 3]];
      line[x] = v0;
      line[x + 1] = v1;
      line[x + 2] = v2;
      line[x + 3] = v3;
    }
    for (; x < a.x1; ++x) line[x] = table[row[x]];
  }
}

// Three channels together: each pixel's three bytes go out at once, or to
// the operator's three-channel form. A pixel with an undrawn channel hands
// the others to the single-channel form.
template <class T, class M>
void RenderTriple(const Area& a, TYRNTile* const* outs, TYRNTile* const* ins, const M* maps, TYRNPixelOperator* op) {
  // Each input keeps its own stride, while the three outputs share the area's. The outputs are
  // fetched with GetDataRef, not for overwriting, because undrawn pixels must keep their bytes and
  // an operator reads the current ones.
  const T* in[3];
  size_t stride[3];
  unsigned char* out[3];
  for (int c = 0; c < 3; ++c) {
    in[c] = Pixels<T>(ins[c]);
    stride[c] = static_cast<size_t>(ins[c]->GetXSize());
    out[c] = outs[c]->GetDataRef();
  }
  for (int y = a.y0; y < a.y1; ++y) {
    const T* rows[3] = {in[0] + y * stride[0], in[1] + y * stride[1], in[2] + y * stride[2]};
    const size_t base = y * a.outStride;
    for (int x = a.x0; x < a.x1; ++x) {
      const size_t at = base + x;
      unsigned char v[3];
      bool ok[3];
      // All three channels are mapped before any is written, since the choice below depends on the
      // three answers together. v[c] is unset where ok[c] is false and must not be read then.
      for (int c = 0; c < 3; ++c) ok[c] = maps[c](rows[c][x], &v[c]);
      if (!op) {
        for (int c = 0; c < 3; ++c)
          if (ok[c]) out[c][at] = v[c];
      } else if (ok[0] && ok[1] && ok[2]) {
        // The operator gets the pixel's index in the output buffers, the bytes now there, the new
        // mapped bytes, and last the raw input values before mapping. It does the writing itself.
        op->DrawPixel(out[0], out[1], out[2], static_cast<int>(at), out[0][at], out[1][at], out[2][at], v[0], v[1],
                      v[2], rows[0][x], rows[1][x], rows[2][x]);
      } else {
        // If red is NaN while green and blue are finite, green and blue are drawn one by one and
        // red keeps its old byte. The channel number tells the operator which colour it is
        // handling.
        for (int c = 0; c < 3; ++c)
          if (ok[c])
            op->DrawPixel(out[c], static_cast<int>(at), out[c][at], v[c], rows[c][x], static_cast<PIXELRawValue>(c));
      }
    }
  }
}

// One grey input on all three channels: one byte per pixel.
template <class T, class M>
void RenderGrey(const Area& a, TYRNTile* const* outs, TYRNTile* in, const M& map, TYRNPixelOperator* op) {
  // Only this one input is read, so the caller must know that all three channels show the same
  // layer through the same mapping. The mapping then runs once per pixel instead of three times.
  const T* pixels = Pixels<T>(in);
  const size_t stride = static_cast<size_t>(in->GetXSize());
  unsigned char* out[3] = {outs[0]->GetDataRef(), outs[1]->GetDataRef(), outs[2]->GetDataRef()};
  for (int y = a.y0; y < a.y1; ++y) {
    const T* row = pixels + y * stride;
    const size_t base = y * a.outStride;
    for (int x = a.x0; x < a.x1; ++x) {
      const size_t at = base + x;
      unsigned char v;
      // A value that draws nothing leaves all three output bytes as they were, so the pixel cannot
      // end up with one channel changed.
      if (!map(row[x], &v)) continue;
      if (op)
        op->DrawPixel(out[0], out[1], out[2], static_cast<int>(at), out[0][at], out[1][at], out[2][at], v, v, v, row[x],
                      row[x], row[x]);
      else
        out[0][at] = out[1][at] = out[2][at] = v;
    }
  }
}

// One channel of a per-channel render: its input, output, validity and
// mapping.
template <class T, class M>
struct Channel {
  // All pointers here are borrowed from the tiles and the validity holder; a channel lives just
  // for one draw. A null valid pointer means that every pixel counts as valid.
  const T* in;
  size_t stride;
  unsigned char* out;
  const unsigned char* valid;
  M map;
  PIXELRawValue which;

  void Draw(int x, int y, size_t at, TYRNPixelOperator* op) const {
    // The same index serves the input pixel and its validity bit, so the bitmap must be packed at
    // the input's width with no padding between rows. Bits run from the highest down: index 10 is
    // byte 1, mask 0x80 >> 2 = 0x20.
    const size_t i = y * stride + x;
    if (valid && !(valid[i >> 3] & (0x80u >> (i & 7)))) return;
    unsigned char v;
    // The validity bit is tested before the mapping, so a lookup table is not consulted for
    // invalid pixels. In both cases the output byte stays as it was.
    if (!map(in[i], &v)) return;
    if (op)
      op->DrawPixel(out, static_cast<int>(at), out[at], v, in[i], which);
    else
      out[at] = v;
  }
};

// Fetches the output with GetDataRef because pixels may be skipped. The template type T decides
// how the input is read, so the caller must have matched it to the tile's data type.
template <class T, class M>
Channel<T, M> MakeChannel(TYRNTile* in, TYRNTile* out, const unsigned char* valid, M map, int which) {
  return Channel<T, M>{Pixels<T>(in), static_cast<size_t>(in->GetXSize()), out->GetDataRef(), valid,
                       map,           static_cast<PIXELRawValue>(which)};
}

// Pixel by pixel, each channel in turn.
template <class T, class M>
void RenderChannels(const Area& a, const Channel<T, M>* channels, int count, TYRNPixelOperator* op) {
  // The output position is worked out once for all channels, so their output tiles must share the
  // area's stride. Inputs may differ in width, as each channel carries its own stride.
  for (int y = a.y0; y < a.y1; ++y) {
    const size_t base = y * a.outStride;
    for (int x = a.x0; x < a.x1; ++x)
      for (int c = 0; c < count; ++c) channels[c].Draw(x, y, base + x, op);
  }
}

// ---- the renders of one wide type (16U, 16S, 32R) ----

template <class T>
void RenderWidePlain(TYRNRGBByteRender* self, TYRNTile* const* outs, TYRNTile* const* ins, const XOMRect* rect) {
  // The type code comes from T, so the check in Prepare and the way the pixels are read cannot
  // drift apart. The mappers hold no data; the array merely gives RenderTriple the one mapper per
  // channel it expects.
  Area a;
  if (!Prepare(outs, ins, 3, TypeCode<T>(), rect, &a)) return;
  const Plain<T> maps[3] = {};
  RenderTriple<T>(a, outs, ins, maps, self->GetPixelOperation());
}

template <class T>
void RenderWideLut(TYRNRGBByteRender* self, TYRNTile* const* outs, TYRNTile* const* ins, TYRNLUT* const* luts,
                   const XOMRect* rect) {
  Area a;
  if (!Prepare(outs, ins, 3, TypeCode<T>(), rect, &a)) return;
  // Each channel maps through its own table. The factory picks this form when all three tables are
  // set, but a null one would still work, as Mapped then falls back to the plain mapping.
  const Mapped<T> maps[3] = {{luts[0]}, {luts[1]}, {luts[2]}};
  RenderTriple<T>(a, outs, ins, maps, self->GetPixelOperation());
}

template <class T>
void RenderWideGrey(TYRNRGBByteRender* self, TYRNTile* const* outs, TYRNTile* in, TYRNLUT* lut, const XOMRect* rect) {
  Area a;
  // The address of the single pointer serves as a one-entry input array, matching the count of 1.
  if (!Prepare(outs, &in, 1, TypeCode<T>(), rect, &a)) return;
  RenderGrey<T>(a, outs, in, Mapped<T>{lut}, self->GetPixelOperation());
}

template <class T>
void RenderWideGeneric(TYRNRGBByteRender* self, TYRNTile* const* outs, TYRNTile* const* ins, TYRNLUT* const* luts,
                       TYRNValidityBitmaps* valid, const XOMRect* rect) {
  Area a;
  if (Prepare(outs, ins, 3, TypeCode<T>(), rect, &a)) {
    Channel<T, Mapped<T>> channels[3];
    for (int c = 0; c < 3; ++c) channels[c] = MakeChannel<T>(ins[c], outs[c], valid->Get(c), Mapped<T>{luts[c]}, c);
    RenderChannels(a, channels, 3, self->GetPixelOperation());
  }
  // The bitmaps describe one particular set of input tiles, so they are given up after the draw,
  // and also when Prepare refuses. A second draw with the same render object cannot count on them.
  valid->Free();
}

// ---- the factory's helpers ----

struct FreeBytes {
  // The tables come from malloc and the render objects release them with free, so the smart
  // pointer needs this deleter in place of its default delete.
  void operator()(unsigned char* p) const { std::free(p); }
};
typedef std::unique_ptr<unsigned char, FreeBytes> Table;

// A new 256-entry table: the lookup table sampled over 0..255 (clamped),
// or the identity.
Table BuildTable(const TYRNLUT* lut) {
  // Answers an empty pointer when the memory cannot be had; callers test for that before making a
  // render. A channel without a lookup table still gets a table, the identity, so the 8-bit
  // renders never have to deal with a null entry.
  Table table(static_cast<unsigned char*>(std::malloc(256)));
  if (!table) return table;
  if (lut)
    lut->GetClassicLUT(table.get(), 0.0, 255.0, 256);
  else
    for (int i = 0; i < 256; ++i) table.get()[i] = static_cast<unsigned char>(i);
  return table;
}

bool IsIdentity(const unsigned char* table) {
  for (int i = 0; i < 256; ++i)
    if (table[i] != i) return false;
  return true;
}

// What the factory found out about the ports and tiles, passed to the functions that pick a render
// class. The tables and the renderer are borrowed, and valid points to a local of the factory, so
// a Selection must not outlive that call.
struct Selection {
  TYRNRenderer* renderer;
  TYRNLUT* luts[3];
  TYRNValidityBitmaps* valid;
  // noLut and allLut are both false when just some channels have a table. sameLut is also true
  // when all three are null, so it has to be read together with noLut or allLut before a table is
  // used.
  bool allValid, sameLayer, sameLut, noLut, allLut;
};

// The object names and traces of one wide type's four forms.
struct WideForms {
  // Both arrays have the same order: plain, with tables, grey, generic. MakeWide picks by these
  // fixed positions, so a new family must list its strings in that order.
  const char* names[4];
  const char* traces[4];
};

template <class R, class... Args>
R* Make(Args... args) {
  // The nothrow form makes a failed allocation a null result, which the factory passes on to its
  // caller instead of throwing.
  return new (std::nothrow) R(args...);
}

// A generic render takes the validity bitmaps over once it exists.
template <class R, class... Args>
R* MakeWithValidity(TYRNValidityBitmaps* valid, Args... args) {
  // The bitmaps are released from the holder after the object exists, so that exactly one of the
  // two owns them. If the allocation fails, the holder keeps them.
  R* made = new (std::nothrow)
      R(args..., valid->Get(0), valid->Get(1), valid->Get(2), valid->Owns(0), valid->Owns(1), valid->Owns(2));
  if (made) valid->Release();
  return made;
}

template <class PlainR, class LutR, class GreyR, class GenericR>
TYRNRGBByteRender* MakeWide(const TYRNObject* factory, const Selection& s, const WideForms& forms) {
  TYRNRenderer* r = s.renderer;
  // The order of the tests matters. This form needs no common layer, as it reads each input
  // separately; the grey test must come before the one for three tables, which would otherwise
  // take every grey case too.
  if (s.noLut && s.allValid) {
    factory->DebugOver(1, "%s", forms.traces[0]);
    return Make<PlainR>(r, forms.names[0]);
  }
  if (s.allLut && s.allValid && s.sameLayer && s.sameLut) {
    factory->DebugOver(1, "%s", forms.traces[2]);
    return Make<GreyR>(r, forms.names[2], s.luts[0]);
  }
  if (s.allLut && s.allValid) {
    factory->DebugOver(1, "%s", forms.traces[1]);
    return Make<LutR>(r, forms.names[1], s.luts[0], s.luts[1], s.luts[2]);
  }
  // Reached when some pixel may be invalid, or when just one or two channels have a table. With a
  // table on red alone, the generic form sends red through it and maps green and blue plainly.
  factory->DebugOver(1, "%s", forms.traces[3]);
  return MakeWithValidity<GenericR>(s.valid, r, forms.names[3], s.luts[0], s.luts[1], s.luts[2]);
}

TYRNRGBByteRender* Make8U(const TYRNObject* factory, const Selection& s) {
  TYRNRenderer* r = s.renderer;
  // Without tables and with all pixels valid the bytes are copied unchanged, so this returns
  // before any table is allocated.
  if (s.noLut && s.allValid) return Make<TYRNRGB_8U>(r, "8U");
  Table red = BuildTable(s.luts[0]);
  if (!red) return nullptr;
  // The same table and the same layer on all channels give equal bytes, so one table is enough.
  // The test on noLut matters because three null tables also count as the same.
  if (!s.noLut && s.sameLayer && s.sameLut && s.allValid) {
    factory->DebugOver(1, "Rendering B&W 8 bit unsigned, conventional LUT.\n");
    TYRNRGBByteRender* made = Make<TYRNRGB_8U_LUT_BW>(r, "8U_LUT_BW", red.get());
    // The render frees its table in its destructor, so the smart pointer lets go only once the
    // object exists. When creation fails, the smart pointer frees the table.
    if (made) red.release();
    return made;
  }
  Table green = BuildTable(s.luts[1]), blue = BuildTable(s.luts[2]);
  if (!green || !blue) return nullptr;
  // Tables that leave every byte as it is (a stretch over 0..255) draw
  // what the copy draws, a block at a time.
  if (s.allValid && IsIdentity(red.get()) && IsIdentity(green.get()) && IsIdentity(blue.get()))
    return Make<TYRNRGB_8U>(r, "8U");
  // From here on all three tables exist, identity ones standing in for channels without a lookup
  // table. The choice left is whether validity bits must be tested for each pixel.
  TYRNRGBByteRender* made;
  if (s.allValid) {
    factory->DebugOver(1, "Rendering 8 bit unsigned, conventional LUT.\n");
    made = Make<TYRNRGB_8U_LUT>(r, "8U_LUT", red.get(), green.get(), blue.get());
  } else {
    factory->DebugOver(1, "Rendering generic 8 bit unsigned.\n");
    made = MakeWithValidity<TYRNRGB_8U_Generic>(s.valid, r, "8U_GENERIC", red.get(), green.get(), blue.get());
  }
  // Both classes free their three tables when destroyed, so keeping them in the smart pointers as
  // well would free them twice.
  if (made) red.release(), green.release(), blue.release();
  return made;
}

const WideForms k16UForms = {{"16U", "16U_LUT", "16U_LUT_BW", "16U_GENERIC"},
                             {"Rendering 16 bit unsigned, no LUT.\n", "Rendering 16 bit unsigned with LUT.\n",
                              "Rendering B&W 16 bit unsigned with LUT.\n", "Rendering generic 16 bit unsigned.\n"}};
const WideForms k16SForms = {{"16S", "16S_LUT", "16S_LUT_BW", "16S_GENERIC"},
                             {"Rendering 16 bit signed, no LUT.\n", "Rendering 16 bit signed with LUT.\n",
                              "Rendering B&W 16 bit signed with LUT.\n", "Rendering generic 16 bit signed.\n"}};
const WideForms k32RForms = {{"32R", "32R_LUT", "32R_LUT_BW", "32R_GENERIC"},
                             {"Rendering 32 bit real, no LUT.\n", "Rendering 32 bit real with LUT.\n",
                              "Rendering B&W 32 bit real with LUT.\n", "Rendering generic 32 bit real.\n"}};

// The shared factory, made at the first call of Instance and set back to null by its destructor.
TYRNByteRGBRendererFactory* gRGBFactory = nullptr;

}  // namespace

// ---- 8U ----

#define TYRN_OUTS_INS                                    \
  TYRNTile* const outs[3] = {outRed, outGreen, outBlue}; \
  TYRNTile* const ins[3] = {inRed, inGreen, inBlue}

TYRNRGB_8U::TYRNRGB_8U(TYRNObject* parent, const char* name) : TYRNRGBByteRender(parent, name) {
  mcRegisterTYRNClass("TYRNRGB_8U", "TYRNRGBByteRender", nullptr);
}
TYRNRGB_8U::~TYRNRGB_8U() = default;

void TYRNRGB_8U::RenderOutput(TYRNTile* outRed, TYRNTile* outGreen, TYRNTile* outBlue, TYRNTile* inRed,
                              TYRNTile* inGreen, TYRNTile* inBlue, const XOMRect* rect) {
  TYRN_OUTS_INS;
  Area a;
  if (!Prepare(outs, ins, 3, k8U, rect, &a)) return;
  // An operator must see every pixel with its old and new bytes, so the block and row copies below
  // are out of the question while one is set.
  if (TYRNPixelOperator* op = GetPixelOperation()) {
    const Plain<uint8_t> maps[3] = {};
    RenderTriple<uint8_t>(a, outs, ins, maps, op);
    return;
  }
  // Measured against the red input alone; Copy8U still compares each channel's input and output
  // sizes before it copies a whole buffer.
  const bool whole = IsWholeTile(rect, inRed);
  for (int c = 0; c < 3; ++c) Copy8U(a, ins[c], outs[c], whole);
}

TYRNRGB_8U_WholeTile::TYRNRGB_8U_WholeTile(TYRNObject* parent, const char* name) : TYRNRGBByteRender(parent, name) {
  mcRegisterTYRNClass("TYRNRGB_8U_WholeTile", "TYRNRGBByteRender", nullptr);
}
TYRNRGB_8U_WholeTile::~TYRNRGB_8U_WholeTile() = default;

void TYRNRGB_8U_WholeTile::RenderOutput(TYRNTile* outRed, TYRNTile* outGreen, TYRNTile* outBlue, TYRNTile* inRed,
                                        TYRNTile* inGreen, TYRNTile* inBlue, const XOMRect* rect) {
  TYRN_OUTS_INS;
  // The two routes use different areas: with an operator the caller's rectangle counts, without
  // one it is ignored and the full tile is copied.
  if (TYRNPixelOperator* op = GetPixelOperation()) {
    Area a;
    if (!Prepare(outs, ins, 3, k8U, rect, &a)) return;
    const Plain<uint8_t> maps[3] = {};
    RenderTriple<uint8_t>(a, outs, ins, maps, op);
    return;
  }
  // The size comes from the red output. If that is null, the rectangle is empty and the tile
  // pointers go on to Prepare, so the sizes are not read through a null pointer here.
  const XOMRect whole(0, 0, outRed ? outRed->GetXSize() : 0, outRed ? outRed->GetYSize() : 0);
  Area a;
  if (!Prepare(outs, ins, 3, k8U, &whole, &a)) return;
  for (int c = 0; c < 3; ++c) Copy8U(a, ins[c], outs[c], true);
}

// Takes ownership of the three tables, which must come from malloc and be three separate blocks,
// since the destructor frees each one.
TYRNRGB_8U_LUT::TYRNRGB_8U_LUT(TYRNObject* parent, const char* name, unsigned char* redTable, unsigned char* greenTable,
                               unsigned char* blueTable)
    : TYRNRGBByteRender(parent, name), tables{redTable, greenTable, blueTable} {
  mcRegisterTYRNClass("TYRNRGB_8U_LUT", "TYRNRGBByteRender", nullptr);
}
TYRNRGB_8U_LUT::~TYRNRGB_8U_LUT() {
  for (unsigned char* t : tables) std::free(t);
}

void TYRNRGB_8U_LUT::RenderOutput(TYRNTile* outRed, TYRNTile* outGreen, TYRNTile* outBlue, TYRNTile* inRed,
                                  TYRNTile* inGreen, TYRNTile* inBlue, const XOMRect* rect) {
  TYRN_OUTS_INS;
  Area a;
  // A missing table means nothing is drawn on any channel. The tables are tested before Prepare,
  // which is then not called.
  if (!tables[0] || !tables[1] || !tables[2] || !Prepare(outs, ins, 3, k8U, rect, &a)) return;
  TYRNPixelOperator* op = GetPixelOperation();
  if (!op) {
    // Without an operator the channels do not depend on each other, so each goes through the fast
    // row lookup in turn. With one, the three bytes of a pixel have to be handed over together
    // below.
    for (int c = 0; c < 3; ++c) LookUpRows(a, ins[c], outs[c], tables[c]);
    return;
  }
  const Table8 maps[3] = {{tables[0]}, {tables[1]}, {tables[2]}};
  RenderTriple<uint8_t>(a, outs, ins, maps, op);
}

TYRNRGB_8U_LUT_BW::TYRNRGB_8U_LUT_BW(TYRNObject* parent, const char* name, unsigned char* table)
    : TYRNRGBByteRender(parent, name), table(table) {
  mcRegisterTYRNClass("TYRNRGB_8U_LUT_BW", "TYRNRGBByteRender", nullptr);
}
TYRNRGB_8U_LUT_BW::~TYRNRGB_8U_LUT_BW() { std::free(table); }

// The green and blue inputs are left unnamed because red stands for all three; all three outputs
// are still written.
void TYRNRGB_8U_LUT_BW::RenderOutput(TYRNTile* outRed, TYRNTile* outGreen, TYRNTile* outBlue, TYRNTile* inRed,
                                     TYRNTile*, TYRNTile*, const XOMRect* rect) {
  TYRNTile* const outs[3] = {outRed, outGreen, outBlue};
  Area a;
  if (!table || !Prepare(outs, &inRed, 1, k8U, rect, &a)) return;
  RenderGrey<uint8_t>(a, outs, inRed, Table8{table}, GetPixelOperation());
}

// Takes over the three malloc'ed tables, and those validity bitmaps whose owns flag is set. A
// bitmap without the flag stays the property of its giver.
TYRNRGB_8U_Generic::TYRNRGB_8U_Generic(TYRNObject* parent, const char* name, unsigned char* redTable,
                                       unsigned char* greenTable, unsigned char* blueTable, unsigned char* redValid,
                                       unsigned char* greenValid, unsigned char* blueValid, int ownsRedValid,
                                       int ownsGreenValid, int ownsBlueValid)
    : TYRNRGBByteRender(parent, name),
      tables{redTable, greenTable, blueTable},
      valid(redValid, greenValid, blueValid, ownsRedValid, ownsGreenValid, ownsBlueValid) {
  mcRegisterTYRNClass("TYRNRGB_8U_Generic", "TYRNRGBByteRender", nullptr);
}
TYRNRGB_8U_Generic::~TYRNRGB_8U_Generic() {
  for (unsigned char* t : tables) std::free(t);
}

void TYRNRGB_8U_Generic::RenderOutput(TYRNTile* outRed, TYRNTile* outGreen, TYRNTile* outBlue, TYRNTile* inRed,
                                      TYRNTile* inGreen, TYRNTile* inBlue, const XOMRect* rect) {
  TYRN_OUTS_INS;
  // The trace shows inclusive corners: x = 10 with width 5 prints 10 to 14. The test on rect
  // allows for a null one, which the trace could not read.
  if (rect)
    DebugOver(1, "Rendering from (%d, %d) to (%d, %d)\n", rect->x, rect->y, rect->x + rect->width - 1,
              rect->y + rect->height - 1);
  Area a;
  if (tables[0] && tables[1] && tables[2] && Prepare(outs, ins, 3, k8U, rect, &a)) {
    Channel<uint8_t, Table8> channels[3];
    for (int c = 0; c < 3; ++c) channels[c] = MakeChannel<uint8_t>(ins[c], outs[c], valid.Get(c), Table8{tables[c]}, c);
    RenderChannels(a, channels, 3, GetPixelOperation());
  }
  // Runs whether or not anything was drawn, as in the wide generic form: the bitmaps belong to the
  // tiles this render was made for.
  valid.Free();
}

// ---- 16U, 16S, 32R: four forms each ----

#define TYRN_WIDE_FAMILY(Suffix, Type)                                                                                \
  TYRNRGB_##Suffix::TYRNRGB_##Suffix(TYRNObject* parent, const char* name) : TYRNRGBByteRender(parent, name) {        \
    mcRegisterTYRNClass("TYRNRGB_" #Suffix, "TYRNRGBByteRender", nullptr);                                            \
  }                                                                                                                   \
  TYRNRGB_##Suffix::~TYRNRGB_##Suffix() = default;                                                                    \
  void TYRNRGB_##Suffix::RenderOutput(TYRNTile* outRed, TYRNTile* outGreen, TYRNTile* outBlue, TYRNTile* inRed,       \
                                      TYRNTile* inGreen, TYRNTile* inBlue, const XOMRect* rect) {                     \
    TYRN_OUTS_INS;                                                                                                    \
    RenderWidePlain<Type>(this, outs, ins, rect);                                                                     \
  }                                                                                                                   \
  TYRNRGB_##Suffix##_LUT::TYRNRGB_##Suffix##_LUT(TYRNObject* parent, const char* name, TYRNLUT* red, TYRNLUT* green,  \
                                                 TYRNLUT* blue)                                                       \
      : TYRNRGBByteRender(parent, name), luts{red, green, blue} {                                                     \
    mcRegisterTYRNClass("TYRNRGB_" #Suffix "_LUT", "TYRNRGBByteRender", nullptr);                                     \
  }                                                                                                                   \
  TYRNRGB_##Suffix##_LUT::~TYRNRGB_##Suffix##_LUT() = default;                                                        \
  void TYRNRGB_##Suffix##_LUT::RenderOutput(TYRNTile* outRed, TYRNTile* outGreen, TYRNTile* outBlue, TYRNTile* inRed, \
                                            TYRNTile* inGreen, TYRNTile* inBlue, const XOMRect* rect) {               \
    TYRN_OUTS_INS;                                                                                                    \
    RenderWideLut<Type>(this, outs, ins, luts, rect);                                                                 \
  }                                                                                                                   \
  TYRNRGB_##Suffix##_LUT_BW::TYRNRGB_##Suffix##_LUT_BW(TYRNObject* parent, const char* name, TYRNLUT* lut)            \
      : TYRNRGBByteRender(parent, name), lut(lut) {                                                                   \
    mcRegisterTYRNClass("TYRNRGB_" #Suffix "_LUT_BW", "TYRNRGBByteRender", nullptr);                                  \
  }                                                                                                                   \
  TYRNRGB_##Suffix##_LUT_BW::~TYRNRGB_##Suffix##_LUT_BW() = default;                                                  \
  void TYRNRGB_##Suffix##_LUT_BW::RenderOutput(TYRNTile* outRed, TYRNTile* outGreen, TYRNTile* outBlue,               \
                                               TYRNTile* inRed, TYRNTile*, TYRNTile*, const XOMRect* rect) {          \
    TYRNTile* const outs[3] = {outRed, outGreen, outBlue};                                                            \
    RenderWideGrey<Type>(this, outs, inRed, lut, rect);                                                               \
  }                                                                                                                   \
  TYRNRGB_##Suffix##_Generic ::TYRNRGB_##Suffix##_Generic(                                                            \
      TYRNObject * parent, const char* name, TYRNLUT* red, TYRNLUT* green, TYRNLUT* blue, unsigned char* redValid,    \
      unsigned char* greenValid, unsigned char* blueValid, int ownsRedValid, int ownsGreenValid, int ownsBlueValid)   \
      : TYRNRGBByteRender(parent, name),                                                                              \
        luts{red, green, blue},                                                                                       \
        valid(redValid, greenValid, blueValid, ownsRedValid, ownsGreenValid, ownsBlueValid) {                         \
    mcRegisterTYRNClass("TYRNRGB_" #Suffix "_Generic", "TYRNRGBByteRender", nullptr);                                 \
  }                                                                                                                   \
  TYRNRGB_##Suffix##_Generic ::~TYRNRGB_##Suffix##_Generic() = default;                                               \
  void TYRNRGB_##Suffix##_Generic ::RenderOutput(TYRNTile* outRed, TYRNTile* outGreen, TYRNTile* outBlue,             \
                                                 TYRNTile* inRed, TYRNTile* inGreen, TYRNTile* inBlue,                \
                                                 const XOMRect* rect) {                                               \
    TYRN_OUTS_INS;                                                                                                    \
    RenderWideGeneric<Type>(this, outs, ins, luts, &valid, rect);                                                     \
  }

// Each line defines four classes. The suffix becomes part of the class names and of the registered
// strings, while the C++ type picks the mapping and the type code, so the two arguments must
// describe the same pixel format.
TYRN_WIDE_FAMILY(16U, uint16_t)
TYRN_WIDE_FAMILY(16S, int16_t)
TYRN_WIDE_FAMILY(32R, float)
#undef TYRN_WIDE_FAMILY

// ---- mixed ----

TYRNRGB_Mixed::TYRNRGB_Mixed(TYRNObject* parent, const char* name, TYRNLUT* red, TYRNLUT* green, TYRNLUT* blue,
                             unsigned char* redValid, unsigned char* greenValid, unsigned char* blueValid,
                             int ownsRedValid, int ownsGreenValid, int ownsBlueValid)
    : TYRNRGBByteRender(parent, name),
      luts{red, green, blue},
      valid(redValid, greenValid, blueValid, ownsRedValid, ownsGreenValid, ownsBlueValid) {
  mcRegisterTYRNClass("TYRNRGB_Mixed", "TYRNRGBByteRender", nullptr);
}
TYRNRGB_Mixed::~TYRNRGB_Mixed() = default;

void TYRNRGB_Mixed::RenderOutput(TYRNTile* outRed, TYRNTile* outGreen, TYRNTile* outBlue, TYRNTile* inRed,
                                 TYRNTile* inGreen, TYRNTile* inBlue, const XOMRect* rect) {
  TYRN_OUTS_INS;
  Area a;
  // Type 0 stands in for a single expected type, as the channels may differ; each channel's own
  // type is looked up in the loop below.
  if (Prepare(outs, ins, 3, 0, rect, &a)) {
    const int whole = IsWholeTile(rect, inRed);
    // The bounds are passed on inclusive, hence the - 1 on both upper ends; the channel functions
    // add it back. An area from 0 to 256 travels as 0 to 255.
    for (int c = 0; c < 3; ++c)
      RenderChannel(ins[c]->GetDataType(), ins[c], outs[c], luts[c], valid.Get(c), a.x0, a.x1 - 1, a.y0, a.y1 - 1,
                    whole, static_cast<PIXELRawValue>(c));
  }
  valid.Free();
}

void TYRNRGB_Mixed::RenderChannel(int dataType, TYRNTile* in, TYRNTile* out, TYRNLUT* lut, unsigned char* validBits,
                                  int x0, int x1, int y0, int y1, int wholeTile, PIXELRawValue channel) {
  switch (dataType) {
    case k8U:
      return Render8U(in, out, lut, validBits, x0, x1, y0, y1, wholeTile, channel);
    case k16S:
      return Render16S(in, out, lut, validBits, x0, x1, y0, y1, wholeTile, channel);
    case k16U:
      return Render16U(in, out, lut, validBits, x0, x1, y0, y1, wholeTile, channel);
    case k32R:
      return Render32R(in, out, lut, validBits, x0, x1, y0, y1, wholeTile, channel);
    default:
      // Reached for a type outside the four codes. The error is reported and this channel is not
      // drawn; the call itself touches neither output nor validity bits.
      IMPError(-1, IMP_ERROR, "%s", NLSLookup("@DataTypeNotDefined:Data type is not defined."));
  }
}

namespace {

// One channel of the mixed render over the inclusive bounds.
template <class T, class M>
void RenderOneChannel(TYRNTile* in, TYRNTile* out, const unsigned char* valid, M map, int x0, int x1, int y0, int y1,
                      PIXELRawValue channel, TYRNPixelOperator* op) {
  // Turns the inclusive bounds back into the half-open area the loops expect, with the stride of
  // this channel's own output. One channel is then drawn by the same loop that the generic renders
  // use for three.
  const Area a{x0, y0, x1 + 1, y1 + 1, static_cast<size_t>(out->GetXSize())};
  const Channel<T, M> one = MakeChannel<T>(in, out, valid, map, channel);
  RenderChannels(a, &one, 1, op);
}

}  // namespace

void TYRNRGB_Mixed::Render8U(TYRNTile* in, TYRNTile* out, TYRNLUT* lut, unsigned char* validBits, int x0, int x1,
                             int y0, int y1, int wholeTile, PIXELRawValue channel) {
  TYRNPixelOperator* op = GetPixelOperation();
  if (!lut) {
    // The copy is possible only when every pixel is drawn and no operator wants to see it.
    // Otherwise the pixel loop runs with the plain mapping, which yields the same bytes for the
    // pixels it draws.
    if (!validBits && !op) {
      Copy8U(Area{x0, y0, x1 + 1, y1 + 1, static_cast<size_t>(out->GetXSize())}, in, out, wholeTile != 0);
      return;
    }
    RenderOneChannel<uint8_t>(in, out, validBits, Plain<uint8_t>(), x0, x1, y0, y1, channel, op);
    return;
  }
  if (!validBits) DebugOver(1, "Rendering single unsigned 8-bit channel with LUT.\n");
  // The table can live on the stack because the draw ends before this function returns. It is
  // sampled anew at each call, so it follows the present state of the lookup table.
  unsigned char table[256];
  lut->GetClassicLUT(table, 0.0, 255.0, 256);
  RenderOneChannel<uint8_t>(in, out, validBits, Table8{table}, x0, x1, y0, y1, channel, op);
}

void TYRNRGB_Mixed::Render16U(TYRNTile* in, TYRNTile* out, TYRNLUT* lut, unsigned char* validBits, int x0, int x1,
                              int y0, int y1, int, PIXELRawValue channel) {
  if (!lut && !validBits) DebugOver(1, "Rendering single 16 bit unsigned channel, no LUT.\n");
  // Mapped handles both cases, with and without a table, so one call is enough. The unnamed
  // wholeTile argument has no use here, since 16-bit input is converted pixel by pixel.
  RenderOneChannel<uint16_t>(in, out, validBits, Mapped<uint16_t>{lut}, x0, x1, y0, y1, channel, GetPixelOperation());
}

void TYRNRGB_Mixed::Render16S(TYRNTile* in, TYRNTile* out, TYRNLUT* lut, unsigned char* validBits, int x0, int x1,
                              int y0, int y1, int, PIXELRawValue channel) {
  DebugOver(1, lut || validBits ? "Rendering single 16 bit signed channel with LUT.\n"
                                : "Rendering single 16 bit signed channel, no LUT.\n");
  RenderOneChannel<int16_t>(in, out, validBits, Mapped<int16_t>{lut}, x0, x1, y0, y1, channel, GetPixelOperation());
}

void TYRNRGB_Mixed::Render32R(TYRNTile* in, TYRNTile* out, TYRNLUT* lut, unsigned char* validBits, int x0, int x1,
                              int y0, int y1, int, PIXELRawValue channel) {
  DebugOver(1, lut || validBits ? "Rendering single 32 bit real channel with LUT.\n"
                                : "Rendering single 32 bit real channel, no LUT.\n");
  // Values that are not finite are left undrawn by Mapped, in addition to the pixels that the
  // validity bits exclude.
  RenderOneChannel<float>(in, out, validBits, Mapped<float>{lut}, x0, x1, y0, y1, channel, GetPixelOperation());
}

#undef TYRN_OUTS_INS

// ---- factory ----

TYRNByteRGBRendererFactory::TYRNByteRGBRendererFactory(TYRNObject* parent, const char* name)
    : TYRNByteRendererFactory(parent, name) {
  mcRegisterTYRNClass("TYRNByteRGBRendererFactory", "TYRNByteRendererFactory", nullptr);
}

TYRNByteRGBRendererFactory::~TYRNByteRGBRendererFactory() {
  // Another factory object may be destroyed without disturbing the shared one. After the shared
  // one goes, the next call of Instance makes a new one instead of handing out a freed pointer.
  if (gRGBFactory == this) gRGBFactory = nullptr;
}

TYRNByteRGBRendererFactory* TYRNByteRGBRendererFactory::Instance() {
  // When the allocation fails the pointer stays null, null is returned, and the next call tries
  // again.
  if (!gRGBFactory) gRGBFactory = new (std::nothrow) TYRNByteRGBRendererFactory(nullptr, "RGBRenderFactory");
  return gRGBFactory;
}

TYRNByteRender* TYRNByteRGBRendererFactory::CreateByteRenderer(TYRNRenderer* renderer, TYRNTile* red, TYRNTile* green,
                                                               TYRNTile* blue) {
  if (!renderer || !red || !green || !blue) return nullptr;
  TYRNTile* const in[3] = {red, green, blue};
  static const char* const kImages[3] = {"RedImage", "GreenImage", "BlueImage"};
  static const char* const kLuts[3] = {"RedLUT", "GreenLUT", "BlueLUT"};
  // Holds the bitmaps while a render is being chosen. A generic or mixed render takes them over
  // from here; the other forms are chosen when there are none to build, apart from the mixed one,
  // which is used for all-valid tiles too.
  TYRNValidityBitmaps valid;
  Selection s{renderer, {nullptr, nullptr, nullptr}, &valid, true, false, false, false, false};
  TYRNObject* layers[3];
  for (int c = 0; c < 3; ++c) {
    layers[c] = TYRNPortObject(renderer, kImages[c]);
    // The layers are needed just to tell whether the channels show the same one. If a port gives
    // no object, the layer of the tile itself is compared instead.
    if (!layers[c]) layers[c] = in[c]->GetTileLayerRef();
    // The cast gives null for an empty port as well as for an object of another class; both count
    // as a channel without a table.
    s.luts[c] = dynamic_cast<TYRNLUT*>(TYRNPortObject(renderer, kLuts[c]));
  }
  auto* aoi = dynamic_cast<TYRNTileLayer*>(TYRNPortObject(renderer, "AOI"));
  auto* op = dynamic_cast<TYRNPixelOperator*>(TYRNPortObject(renderer, "PixelOperator"));

  // An area of interest rules out the shortcut even if all masks are fully set, because it may
  // exclude pixels by itself. The masks are then not asked at all.
  s.allValid =
      !aoi && red->GetMaskRef()->IsAllSet() && green->GetMaskRef()->IsAllSet() && blue->GetMaskRef()->IsAllSet();
  s.sameLayer = layers[0] == layers[1] && layers[1] == layers[2];
  s.sameLut = s.luts[0] == s.luts[1] && s.luts[1] == s.luts[2];
  s.noLut = !s.luts[0] && !s.luts[1] && !s.luts[2];
  s.allLut = s.luts[0] && s.luts[1] && s.luts[2];
  // The bitmaps are built only when some pixel may be invalid. For all-valid input they are
  // skipped, and the forms that test no bits can be chosen.
  if (!s.allValid)
    for (int c = 0; c < 3; ++c) TYRNBuildValidity(in[c], aoi, &valid, c);

  const int type = red->GetDataType();
  // One differing type is enough to send all three channels to the mixed render: 8-bit red and
  // green with 16-bit blue are drawn one channel at a time.
  const bool same = green->GetDataType() == type && blue->GetDataType() == type;
  TYRNRGBByteRender* made;
  if (same && type == k8U)
    made = Make8U(this, s);
  else if (same && type == k16U)
    made = MakeWide<TYRNRGB_16U, TYRNRGB_16U_LUT, TYRNRGB_16U_LUT_BW, TYRNRGB_16U_Generic>(this, s, k16UForms);
  else if (same && type == k16S)
    made = MakeWide<TYRNRGB_16S, TYRNRGB_16S_LUT, TYRNRGB_16S_LUT_BW, TYRNRGB_16S_Generic>(this, s, k16SForms);
  else if (same && type == k32R)
    made = MakeWide<TYRNRGB_32R, TYRNRGB_32R_LUT, TYRNRGB_32R_LUT_BW, TYRNRGB_32R_Generic>(this, s, k32RForms);
  else {
    DebugOver(1, "Rendering each channel seperately.\n");
    made = MakeWithValidity<TYRNRGB_Mixed>(&valid, renderer, "RGBMIXED", s.luts[0], s.luts[1], s.luts[2]);
  }
  // The operator plays no part in choosing the class; each render asks for it when it draws. A
  // failed creation arrives here as null and is returned as such.
  if (made && op) made->SetPixelOperation(op);
  return made;
}
