// The pseudo-colour renders (one per input type, bitmap included, optionally drawing only inside an area of
// interest), the one-colour bitmap render, and the two factories that choose a render for a tile.

#include "base/render/renderers/pctbyterenders.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include "base/render/objects/tyrnmask.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/renderers/pixeloperators.h"
#include "base/render/renderers/renderer.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/xom/rect.h"

namespace {

// These codes are compared with the tile's data type in both factories and handed to
// TYRNPrepareRender. An AOI layer's type uses the same codes, so UpdateValues can choose how to
// read it.
constexpr int k8U = 1, k16S = 2, k16U = 3, k32R = 4, kBit = 10;

// Bits run from the high end of a byte: pixel 10 lies in byte 10 >> 3 = 1 under the mask 0x80 >> 2
// = 0x20. The index is 64 bits wide and must not be negative.
inline bool BitSet(const unsigned char* bits, int64_t i) { return bits[i >> 3] & (0x80u >> (i & 7)); }

// Instance fills these on first use, and the destructors set them back to null, so a later
// Instance call makes a new factory instead of returning a dead one.
TYRNBytePCTRendererFactory* gPCTFactory = nullptr;
TYRNByteBitRendererFactory* gBitFactory = nullptr;

// The validity bitmap of a tile whose mask is not all set, else none.
const unsigned char* MaskBits(TYRNTile* in) {
  // The tile must have a mask object, as it is used unchecked. A null result means that all pixels
  // are valid, which lets the loops skip the bit test.
  TYRNMask* mask = in->GetMaskRef();
  return mask->IsAllSet() ? nullptr : mask->GetBitmapRef();
}

}  // namespace

// ---- pseudo-colour renders ----

TYRNPCTByteRender::TYRNPCTByteRender(TYRNObject* parent, const char* name, TYRNPCT* pct, unsigned char* aoi,
                                     int aoiType)
    : TYRNByteRender(parent, name), pct(pct), aoiData(aoi), aoiType(aoi ? aoiType : -1) {
  mcRegisterTYRNClass("TYRNPCTByteRender", "TYRNByteRender", nullptr);
}

TYRNPCTByteRender::~TYRNPCTByteRender() {
  // Gives back the lock that the factory took with GetTileRef and passed on through HoldAOITile.
  // aoiData points into that tile, so the lock has to last as long as the render.
  if (aoiTile) aoiTile->DecLockCount();
}

unsigned char TYRNPCTByteRender::ComputeWeightedValue(unsigned char a, unsigned char b, unsigned char weight) {
  // Weight 0 gives exactly a and weight 255 exactly b. In between the fraction is cut off: a = 10,
  // b = 21, weight = 128 gives 4.98 + 10.54 = 15.52, stored as 15.
  return static_cast<unsigned char>((255.0 - weight) / 255.0 * a + weight / 255.0 * b);
}

void TYRNPCTByteRender::UpdateValues(unsigned char* aoi, int type, int index, unsigned char underRed,
                                     unsigned char underGreen, unsigned char underBlue, unsigned char red,
                                     unsigned char green, unsigned char blue, unsigned char* outRed,
                                     unsigned char* outGreen, unsigned char* outBlue, double raw) {
  // The operator comes first and decides the pixel alone: the AOI is not looked at on this path.
  // One input feeds all three channels, so the same raw value is passed three times.
  if (pixelOperator) {
    pixelOperator->DrawPixel(outRed, outGreen, outBlue, index, underRed, underGreen, underBlue, red, green, blue, raw,
                             raw, raw);
    return;
  }
  if (aoi) {
    // An AOI of a wider type is read by element, so that a 16-bit or real
    // AOI layer counts its non-zero values and not its non-zero bytes.
    const bool inside = type == kBit  ? BitSet(aoi, index)
                        : type == k8U ? aoi[index] != 0
                                      : TYRNFetchSample(aoi, type, index) != 0;
    // Just the two end weights occur, so the result is either the new colour or the byte already
    // there, with no mixing. The AOI is read at the output index, so its rows must be as long as
    // the output's.
    const unsigned char weight = inside ? 255 : 0;
    outRed[index] = ComputeWeightedValue(underRed, red, weight);
    outGreen[index] = ComputeWeightedValue(underGreen, green, weight);
    outBlue[index] = ComputeWeightedValue(underBlue, blue, weight);
    return;
  }
  outRed[index] = red;
  outGreen[index] = green;
  outBlue[index] = blue;
}

// T must be the C++ type that belongs to the type code, because the tile's bytes are reinterpreted
// as T without a further check. The colour comes from the table pixel by pixel, through a double,
// and UpdateValues then writes it.
template <class T>
void TYRNPCTByteRender::RenderLookedUp(TYRNTile* outRed, TYRNTile* outGreen, TYRNTile* outBlue, TYRNTile* in,
                                       const XOMRect* rect, int type) {
  TYRNTile* const outs[3] = {outRed, outGreen, outBlue};
  TYRNRenderArea a;
  if (!pct || !TYRNPrepareRender(outs, &in, 1, type, rect, &a)) return;
  const unsigned char* valid = MaskBits(in);
  const T* pixels = reinterpret_cast<const T*>(in->GetDataRef());
  const size_t inStride = static_cast<size_t>(in->GetXSize());
  unsigned char* out[3] = {outRed->GetDataRef(), outGreen->GetDataRef(), outBlue->GetDataRef()};
  for (int y = a.y0; y < a.y1; ++y) {
    for (int x = a.x0; x < a.x1; ++x) {
      // Input and output are indexed apart, since their row lengths come from different places.
      // With an input 256 pixels wide, x = 3 and y = 2 give 2 * 256 + 3 = 515.
      const size_t from = y * inStride + x;
      const T v = pixels[from];
      unsigned char r, g, b;
      int visible = 0;
      pct->LookUp(static_cast<double>(v), &r, &g, &b, &visible, nullptr);
      // A pixel that the table calls invisible or the mask calls invalid is skipped before any
      // write, so whatever an earlier layer drew there stays.
      if (!visible || (valid && !BitSet(valid, static_cast<int64_t>(from)))) continue;
      const int at = static_cast<int>(y * a.outStride + x);
      // The current output bytes go in as the under colour, so an operator or the AOI weighting
      // works against what has been drawn so far.
      UpdateValues(aoiData, aoiType, at, out[0][at], out[1][at], out[2][at], r, g, b, out[0], out[1], out[2],
                   static_cast<double>(v));
    }
  }
}

// Stamps out the constructor, destructor and RenderOutput of one input type. T and type must be
// changed together: the first sets how the pixels are read, the second is what TYRNPrepareRender
// is given.
#define TYRN_PCT_RENDER_DEFINE(cls, T, type)                                                                          \
  cls::cls(TYRNObject* parent, const char* name, TYRNPCT* pct, unsigned char* aoi, int aoiType)                       \
      : TYRNPCTByteRender(parent, name, pct, aoi, aoiType) {                                                          \
    mcRegisterTYRNClass(#cls, "TYRNPCTByteRender", nullptr);                                                          \
  }                                                                                                                   \
  cls::~cls() = default;                                                                                              \
  void cls::RenderOutput(TYRNTile* outRed, TYRNTile* outGreen, TYRNTile* outBlue, TYRNTile* in, TYRNTile*, TYRNTile*, \
                         const XOMRect* rect) {                                                                       \
    RenderLookedUp<T>(outRed, outGreen, outBlue, in, rect, type);                                                     \
  }

TYRN_PCT_RENDER_DEFINE(TYRNPCT_8U, uint8_t, k8U)
TYRN_PCT_RENDER_DEFINE(TYRNPCT_16U, uint16_t, k16U)
TYRN_PCT_RENDER_DEFINE(TYRNPCT_16S, int16_t, k16S)
TYRN_PCT_RENDER_DEFINE(TYRNPCT_32R, float, k32R)

#undef TYRN_PCT_RENDER_DEFINE

TYRNPCT_BIT::TYRNPCT_BIT(TYRNObject* parent, const char* name, TYRNPCT* pct, unsigned char* aoi, int aoiType)
    : TYRNPCTByteRender(parent, name, pct, aoi, aoiType) {
  mcRegisterTYRNClass("TYRNPCT_BIT", "TYRNPCTByteRender", nullptr);
}

TYRNPCT_BIT::~TYRNPCT_BIT() = default;

void TYRNPCT_BIT::RenderOutput(TYRNTile* outRed, TYRNTile* outGreen, TYRNTile* outBlue, TYRNTile* in, TYRNTile*,
                               TYRNTile*, const XOMRect* rect) {
  TYRNTile* const outs[3] = {outRed, outGreen, outBlue};
  TYRNRenderArea a;
  if (!pct || !TYRNPrepareRender(outs, &in, 1, kBit, rect, &a)) return;
  // Three planes of 256 bytes, red at 0, green at 256 and blue at 512. A set bit is entry 1 and
  // takes its colour from bytes 1, 257 and 513. The table is fetched once per call, so no lookup
  // is needed per pixel.
  unsigned char table[768];
  pct->GetClassicPCT(table);
  const unsigned char* valid = MaskBits(in);
  const unsigned char* bits = in->GetDataRef();
  const size_t inStride = static_cast<size_t>(in->GetXSize());
  unsigned char* out[3] = {outRed->GetDataRef(), outGreen->GetDataRef(), outBlue->GetDataRef()};
  for (int y = a.y0; y < a.y1; ++y) {
    for (int x = a.x0; x < a.x1; ++x) {
      const int64_t from = static_cast<int64_t>(y * inStride + x);
      if (valid && !BitSet(valid, from)) continue;
      const int entry = BitSet(bits, from) ? 1 : 0;
      const int at = static_cast<int>(y * a.outStride + x);
      // A bit has no sample value to report, so a pixel operator receives -1.0 as the raw value
      // for clear and set bits alike.
      UpdateValues(aoiData, aoiType, at, out[0][at], out[1][at], out[2][at], table[entry], table[256 + entry],
                   table[512 + entry], out[0], out[1], out[2], -1.0);
    }
  }
}

// ---- bitmap render ----

TYRNBitByteRender::TYRNBitByteRender(TYRNObject* parent, const char* name, unsigned char* validBits, int ownsValid,
                                     unsigned char red, unsigned char green, unsigned char blue)
    : TYRNByteRender(parent, name), red(red), green(green), blue(blue) {
  mcRegisterTYRNClass("TYRNBitByteRender", "TYRNByteRender", nullptr);
  // Ownership follows the flag: with ownsValid zero the bitmap stays the property of the caller
  // and must outlive the drawing.
  valid.Set(0, validBits, ownsValid);
}

TYRNBitByteRender::~TYRNBitByteRender() = default;

void TYRNBitByteRender::RenderOutput(TYRNTile* outRed, TYRNTile* outGreen, TYRNTile* outBlue, TYRNTile* in, TYRNTile*,
                                     TYRNTile*, const XOMRect* rect) {
  TYRNTile* const outs[3] = {outRed, outGreen, outBlue};
  TYRNRenderArea a;
  if (TYRNPrepareRender(outs, &in, 1, kBit, rect, &a)) {
    const unsigned char* validBits = valid.Get(0);
    const unsigned char* bits = in->GetDataRef();
    const size_t inStride = static_cast<size_t>(in->GetXSize());
    unsigned char* out[3] = {outRed->GetDataRef(), outGreen->GetDataRef(), outBlue->GetDataRef()};
    for (int y = a.y0; y < a.y1; ++y) {
      for (int x = a.x0; x < a.x1; ++x) {
        const int64_t from = static_cast<int64_t>(y * inStride + x);
        // Both tests use the input index, so the validity bitmap must have the input tile's
        // layout. Clear bits draw nothing, unlike in TYRNPCT_BIT, where they get the colour of
        // entry 0.
        if (!BitSet(bits, from) || (validBits && !BitSet(validBits, from))) continue;
        const int at = static_cast<int>(y * a.outStride + x);
        if (pixelOperator) {
          pixelOperator->DrawPixel(out[0], out[1], out[2], at, out[0][at], out[1][at], out[2][at], red, green, blue,
                                   -1.0, -1.0, -1.0);
        } else {
          out[0][at] = red;
          out[1][at] = green;
          out[2][at] = blue;
        }
      }
    }
  }
  // Stands outside the condition so that an owned bitmap is freed even when the preparation fails.
  // The bitmap therefore serves a single call.
  valid.Free();
}

// ---- factories ----

TYRNBytePCTRendererFactory::TYRNBytePCTRendererFactory(TYRNObject* parent, const char* name)
    : TYRNByteRendererFactory(parent, name) {
  mcRegisterTYRNClass("TYRNBytePCTRendererFactory", "TYRNByteRendererFactory", nullptr);
}

TYRNBytePCTRendererFactory::~TYRNBytePCTRendererFactory() {
  // The pointer is cleared only by the object it refers to, so the end of another factory of this
  // class leaves the shared one in place.
  if (gPCTFactory == this) gPCTFactory = nullptr;
}

TYRNBytePCTRendererFactory* TYRNBytePCTRendererFactory::Instance() {
  // The allocation does not throw, so the result can be null when memory runs out, and the next
  // call then tries again.
  if (!gPCTFactory) gPCTFactory = new (std::nothrow) TYRNBytePCTRendererFactory(nullptr, "PCTRenderFactory");
  return gPCTFactory;
}

TYRNByteRender* TYRNBytePCTRendererFactory::CreateByteRenderer(TYRNRenderer* renderer, TYRNTile* in, TYRNTile*,
                                                               TYRNTile*) {
  if (!renderer || !in) return nullptr;
  // Every lookup needs a table: without one nothing is drawn.
  auto* pct = dynamic_cast<TYRNPCT*>(TYRNPortObject(renderer, "PCT"));
  if (!pct) return nullptr;
  auto* aoi = dynamic_cast<TYRNTileLayer*>(TYRNPortObject(renderer, "AOI"));
  auto* op = dynamic_cast<TYRNPixelOperator*>(TYRNPortObject(renderer, "PixelOperator"));

  TYRNTile* aoiTile = nullptr;
  // With a pixel operator no AOI tile is fetched or locked, because UpdateValues hands the pixel
  // to the operator before it would reach the AOI.
  if (aoi && !op) {
    // The render reads the AOI tile pixel by pixel with the input's index:
    // an AOI without a tile of the input's size here has no pixel inside,
    // and the tile stays as it is.
    const int col = in->GetCol(), row = in->GetRow();
    if (col < 0 || row < 0 || col >= aoi->GetNumCols() || row >= aoi->GetNumRows()) return nullptr;
    // From here until HoldAOITile the factory holds the tile's lock, so each early return below
    // has to give it back.
    aoiTile = aoi->GetTileRef(col, row, 1);
    if (!aoiTile) return nullptr;
    // The size must match in both directions, since the AOI data is later indexed without a range
    // check. A 256 by 256 input with a 128 by 128 AOI tile is therefore not drawn.
    if (aoiTile->GetXSize() != in->GetXSize() || aoiTile->GetYSize() != in->GetYSize()) {
      aoiTile->DecLockCount();
      return nullptr;
    }
  }
  unsigned char* aoiData = aoiTile ? aoiTile->GetDataRef() : nullptr;
  const int aoiType = aoiTile ? aoi->GetDataType() : -1;

  TYRNPCTByteRender* made = nullptr;
  // The concrete class fixes the pixel type once per tile, which keeps the type test out of the
  // pixel loop. An unknown type leaves made null and ends like a failed allocation.
  switch (in->GetDataType()) {
    case k8U:
      made = new (std::nothrow) TYRNPCT_8U(renderer, "PCT_8U", pct, aoiData, aoiType);
      break;
    case k16S:
      made = new (std::nothrow) TYRNPCT_16S(renderer, "PCT_16S", pct, aoiData, aoiType);
      break;
    case k16U:
      made = new (std::nothrow) TYRNPCT_16U(renderer, "PCT_16U", pct, aoiData, aoiType);
      break;
    case k32R:
      made = new (std::nothrow) TYRNPCT_32R(renderer, "PCT_32R", pct, aoiData, aoiType);
      break;
    case kBit:
      made = new (std::nothrow) TYRNPCT_BIT(renderer, "PCT_BIT", pct, aoiData, aoiType);
      break;
    default:
      break;
  }
  if (!made) {
    if (aoiTile) aoiTile->DecLockCount();
    return nullptr;
  }
  // The render takes over the lock and gives it back in its destructor. A null tile is fine here
  // and means that there is nothing to unlock.
  made->HoldAOITile(aoiTile);
  if (op) made->SetPixelOperation(op);
  return made;
}

TYRNByteBitRendererFactory::TYRNByteBitRendererFactory(TYRNObject* parent, const char* name)
    : TYRNByteRendererFactory(parent, name) {
  mcRegisterTYRNClass("TYRNByteBitRendererFactory", "TYRNByteRendererFactory", nullptr);
}

TYRNByteBitRendererFactory::~TYRNByteBitRendererFactory() {
  if (gBitFactory == this) gBitFactory = nullptr;
}

TYRNByteBitRendererFactory* TYRNByteBitRendererFactory::Instance() {
  if (!gBitFactory) gBitFactory = new (std::nothrow) TYRNByteBitRendererFactory(nullptr, "PCTRenderFactory");
  return gBitFactory;
}

TYRNByteRender* TYRNByteBitRendererFactory::CreateByteRenderer(TYRNRenderer* renderer, TYRNTile* in, TYRNTile*,
                                                               TYRNTile*) {
  if (!renderer || !in || in->GetDataType() != kBit) return nullptr;
  auto* aoi = dynamic_cast<TYRNTileLayer*>(TYRNPortObject(renderer, "AOI"));
  auto* colour = dynamic_cast<TYRNColor*>(TYRNPortObject(renderer, "BitmapColor"));
  auto* op = dynamic_cast<TYRNPixelOperator*>(TYRNPortObject(renderer, "PixelOperator"));

  TYRNValidityBitmaps valid;
  // Without an AOI and with a full mask no bitmap is built, and the null pointer tells the render
  // that all pixels are valid.
  if (aoi || !in->GetMaskRef()->IsAllSet()) TYRNBuildValidity(in, aoi, &valid, 0);
  // A null bitmap would be read as valid everywhere, and the layer would be drawn outside the AOI
  // too, so the tile is given up instead.
  if (aoi && !valid.Get(0)) return nullptr;  // the combined bitmap could not be made

  // The colour used when the port holds no colour object; otherwise GetRGBColor is given the three
  // bytes to fill.
  unsigned char red = 255, green = 0, blue = 0;
  if (colour) colour->GetRGBColor(&red, &green, &blue);
  auto* made = new (std::nothrow) TYRNBitByteRender(renderer, "Bitmap", valid.Get(0), valid.Owns(0), red, green, blue);
  if (!made) return nullptr;
  // Ownership moves only after the render exists. Until then the local object keeps the bitmap,
  // and after this call it no longer frees what the render will read.
  valid.Release();
  if (op) made->SetPixelOperation(op);
  return made;
}
