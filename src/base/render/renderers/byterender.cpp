// The byte render and factory bases, the port look-up of a renderer, the validity bitmaps built from an input's mask
// and the area of interest, and the clipping of a render's rectangle to its tiles.

#include "base/render/renderers/byterender.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/render/objects/tyrnmask.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/renderers/renderer.h"
#include "base/render/renderers/renderport.h"
#include "base/xom/rect.h"

TYRNByteRender::TYRNByteRender(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  mcRegisterTYRNClass("TYRNByteRender", "TYRNObject", nullptr);
}

TYRNByteRender::~TYRNByteRender() = default;

TYRNRGBByteRender::TYRNRGBByteRender(TYRNObject* parent, const char* name) : TYRNByteRender(parent, name) {
  mcRegisterTYRNClass("TYRNRGBByteRender", "TYRNByteRender", nullptr);
}

TYRNRGBByteRender::~TYRNRGBByteRender() = default;

TYRNByteRendererFactory::TYRNByteRendererFactory(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  mcRegisterTYRNClass("TYRNByteRendererFactory", "TYRNObject", nullptr);
}

TYRNByteRendererFactory::~TYRNByteRendererFactory() = default;

TYRNObject* TYRNPortObject(TYRNRenderer* renderer, const char* name) {
  // A null renderer gives null like a missing port; layers after the first are ignored.
  TYRNRenderPort* port = renderer ? renderer->GetPortInfoRef(name) : nullptr;
  return port && port->GetNumLayers() > 0 ? port->GetLayerRef(0) : nullptr;
}

namespace {

// Gives the lock back however the reading ends.
struct TileLock {
  // Already locked when it is stored here; null when there was no tile, and then nothing is given
  // back.
  TYRNTile* tile;
  ~TileLock() {
    if (tile) tile->DecLockCount();
  }
};

// Marks in the bitmap (cleared) the pixels inside the AOI tile.
void MarkInside(TYRNTile* aoi, unsigned char* bits, int64_t pixels) {
  const unsigned char* data = aoi->GetDataRef();
  switch (aoi->GetDataType()) {
    case 10:
      // This type already holds one bit per pixel, so its bytes are copied whole; 10 pixels take
      // (10 + 7) / 8 = 2 bytes.
      std::memcpy(bits, data, static_cast<size_t>((pixels + 7) / 8));
      return;
    case 1:
      // Most significant bit first: pixel 10 sets 0x80 >> 2 = 0x20 in byte 1.
      for (int64_t i = 0; i < pixels; ++i)
        if (data[i]) bits[i >> 3] |= static_cast<unsigned char>(0x80u >> (i & 7));
      return;
    default:
      for (int64_t i = 0; i < pixels; ++i) {
        const double v = TYRNFetchSample(data, aoi->GetDataType(), i);
        // v == v fails only for NaN, so a NaN pixel counts as outside.
        if (v != 0 && v == v) bits[i >> 3] |= static_cast<unsigned char>(0x80u >> (i & 7));
      }
  }
}

}  // namespace

// The input and its mask must exist; neither is tested here.
void TYRNBuildValidity(TYRNTile* input, TYRNTileLayer* aoi, TYRNValidityBitmaps* into, int channel) {
  TYRNMask* mask = input->GetMaskRef();
  const unsigned char* maskBits = mask->GetBitmapRef();
  if (!aoi) {
    // The cast only fits the holder's type. Stored as not owned, the bitmap is never freed by the
    // holder, so the input's mask has to outlive its use.
    into->Set(channel, const_cast<unsigned char*>(maskBits), 0);
    return;
  }
  // Widened before multiplying, so that a large tile's pixel count cannot overflow an int.
  const int64_t pixels = int64_t{mask->GetXSize()} * mask->GetYSize();
  const size_t bytes = static_cast<size_t>((pixels + 7) / 8);
  // Cleared memory means no pixel is drawn, which is the right answer for each early return below
  // that finds no usable AOI tile. At least one byte is asked for, so null can only mean that
  // memory ran out.
  auto* bits = static_cast<unsigned char*>(std::calloc(bytes ? bytes : 1, 1));
  // Handed over before any tile is read, so the holder frees it however the rest ends.
  into->Set(channel, bits, 1);
  if (!bits) return;
  const int col = input->GetCol(), row = input->GetRow();
  if (col < 0 || row < 0 || col >= aoi->GetNumCols() || row >= aoi->GetNumRows()) return;
  TileLock lock{aoi->GetTileRef(col, row, 1)};
  TYRNTile* tile = lock.tile;
  // The two bitmaps share one bit index, y * width + x, which names the same pixel only when both
  // sizes agree.
  if (!tile || tile->GetXSize() != mask->GetXSize() || tile->GetYSize() != mask->GetYSize()) return;
  MarkInside(tile, bits, pixels);
  // A pixel stays only when both agree: 0xF0 from the AOI and 0x3C from the mask leave 0x30.
  for (size_t i = 0; i < bytes; ++i) bits[i] &= maskBits[i];
}

bool TYRNPrepareRender(TYRNTile* const* outs, TYRNTile* const* ins, int inputs, int type, const XOMRect* rect,
                       TYRNRenderArea* a) {
  if (!rect || rect->width < 1 || rect->height < 1) return false;
  // A null first output gives 0 here and is then refused by the loop, so outs[0] can be used
  // freely further down.
  int w = outs[0] ? outs[0]->GetXSize() : 0, h = outs[0] ? outs[0]->GetYSize() : 0;
  for (int c = 0; c < 3; ++c)
    if (!outs[c] || outs[c]->GetDataType() != 1 || outs[c]->GetXSize() != w || outs[c]->GetYSize() != h) return false;
  for (int c = 0; c < inputs; ++c) {
    if (!ins[c] || (type && ins[c]->GetDataType() != type)) return false;
    w = std::min(w, ins[c]->GetXSize());
    h = std::min(h, ins[c]->GetYSize());
  }
  a->x0 = std::max(rect->x, 0);
  a->y0 = std::max(rect->y, 0);
  // Added in 64 bits, because x + width may pass an int. For a tile 256 wide, x = -10 and width 50
  // give columns 0 up to but not including 40.
  a->x1 = static_cast<int>(std::min<int64_t>(int64_t{rect->x} + rect->width, w));
  a->y1 = static_cast<int>(std::min<int64_t>(int64_t{rect->y} + rect->height, h));
  a->outStride = static_cast<size_t>(outs[0]->GetXSize());
  // A rectangle beside the tiles ends up reversed: x = 300 on a tile 256 wide gives x0 = 300 and
  // x1 = 256, so nothing is drawn.
  return a->x0 < a->x1 && a->y0 < a->y1;
}
