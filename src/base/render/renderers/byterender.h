// Byte renders and their factories.
//
// A byte render turns the input tiles of one tile position into the three
// 8-bit output tiles (red, green, blue) of a rendered image. A layer
// renderer asks its factory for one per tile, calls RenderOutput once and
// destroys it at once; the factory picks, from the renderer's ports and the
// input tiles, the class whose pixel loop does the least work.
//
// RenderOutput (outRed, outGreen, outBlue, in1, in2, in3, rect) draws the
// rectangle (tile pixels) row by row; pixels outside it, and pixels a
// render decides not to draw, keep what lies in the output. With a pixel
// operator a render writes nothing itself and hands every pixel it would
// write to the operator.
//
// Validity bitmaps hold one bit per pixel of a tile, most significant bit
// first, pixel (x, y) at index y * width + x; a set bit means the pixel is
// drawn. The order of the virtual operations is part of the interface: the
// main program derives its own factories and byte renders.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstddef>
#include <cstdlib>

#include "base/render/objects/tyrnobject.h"

class TYRNPixelOperator;
class TYRNRenderer;
class TYRNTile;
class TYRNTileLayer;
class XOMRect;

class ZYQ_API TYRNByteRender : public TYRNObject {
 public:
  ~TYRNByteRender() override;
  const char* GetClassName() const override { return "TYRNByteRender"; }

 protected:
  TYRNByteRender(TYRNObject* parent, const char* name);
};

class ZYQ_API TYRNRGBByteRender : public TYRNByteRender {
 public:
  ~TYRNRGBByteRender() override;
  const char* GetClassName() const override { return "TYRNRGBByteRender"; }

  virtual void RenderOutput(TYRNTile* outRed, TYRNTile* outGreen, TYRNTile* outBlue, TYRNTile* inRed, TYRNTile* inGreen,
                            TYRNTile* inBlue, const XOMRect* rect) = 0;

  // Borrowed; null means none.
  void SetPixelOperation(TYRNPixelOperator* op) { pixelOperator = op; }
  TYRNPixelOperator* GetPixelOperation() const { return pixelOperator; }

 protected:
  TYRNRGBByteRender(TYRNObject* parent, const char* name);

 private:
  TYRNPixelOperator* pixelOperator = nullptr;
};

class ZYQ_API TYRNByteRendererFactory : public TYRNObject {
 public:
  ~TYRNByteRendererFactory() override;
  const char* GetClassName() const override { return "TYRNByteRendererFactory"; }

  // A new byte render (the caller's, a child of the renderer) for the
  // input tiles of one tile position, or null when the factory has none.
  virtual TYRNByteRender* CreateByteRenderer(TYRNRenderer* renderer, TYRNTile* in1, TYRNTile* in2, TYRNTile* in3) = 0;

 protected:
  TYRNByteRendererFactory(TYRNObject* parent, const char* name);
};

// The validity bitmaps of up to three channels, each borrowed or owned
// (malloc); owned ones are freed when the holder goes, so that a render
// that ends through an error leaves nothing behind.
class TYRNValidityBitmaps {
 public:
  TYRNValidityBitmaps() = default;
  TYRNValidityBitmaps(unsigned char* red, unsigned char* green, unsigned char* blue, int ownsRed, int ownsGreen,
                      int ownsBlue)
      : bits{red, green, blue}, owns{ownsRed, ownsGreen, ownsBlue} {}
  ~TYRNValidityBitmaps() { Free(); }
  TYRNValidityBitmaps(const TYRNValidityBitmaps&) = delete;
  TYRNValidityBitmaps& operator=(const TYRNValidityBitmaps&) = delete;

  unsigned char* Get(int channel) const { return bits[channel]; }
  int Owns(int channel) const { return owns[channel]; }
  void Set(int channel, unsigned char* bitmap, int owned) {
    if (owns[channel]) std::free(bits[channel]);
    bits[channel] = bitmap;
    owns[channel] = owned;
  }
  // Frees the owned bitmaps and forgets every bitmap.
  void Free() {
    for (int c = 0; c < 3; ++c) Set(c, nullptr, 0);
  }
  // Forgets every bitmap without freeing: their owner is now another.
  void Release() {
    for (int c = 0; c < 3; ++c) bits[c] = nullptr, owns[c] = 0;
  }

 private:
  unsigned char* bits[3] = {nullptr, nullptr, nullptr};
  int owns[3] = {0, 0, 0};
};

// The first object of a renderer's port of that name, or null when the
// renderer has no such port or the port is empty.
TYRNObject* TYRNPortObject(TYRNRenderer* renderer, const char* port);

// The validity bitmap of one input tile: the mask's own bitmap (borrowed)
// without an area of interest; with one, a new bitmap (owned) of the pixels
// valid in the mask and inside the AOI layer's tile at the same column and
// row. An AOI pixel is inside when it is non-zero (a set bit for a bitmap
// layer); an AOI tile of another size than the input's, or none at that
// position, has no pixel inside. The AOI tile is locked only while it is
// read.
void TYRNBuildValidity(TYRNTile* input, TYRNTileLayer* aoi, TYRNValidityBitmaps* into, int channel);

// Where a render draws: the rectangle cut to every tile.
struct TYRNRenderArea {
  int x0, y0, x1, y1;  // x1 and y1 exclusive
  size_t outStride;    // the output tiles' row length
};

// Cuts the rectangle to every tile. The output tiles must be 8-bit tiles of
// one size (a pixel operator addresses all three with one index), the
// inputs present and, unless type is 0, of that type; false when nothing
// is to be drawn.
bool TYRNPrepareRender(TYRNTile* const* outs, TYRNTile* const* ins, int inputs, int type, const XOMRect* rect,
                       TYRNRenderArea* a);
