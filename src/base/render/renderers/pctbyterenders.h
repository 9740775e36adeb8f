// The pseudo-colour and bitmap byte renders. A pseudo-colour render draws
// one input tile through a pseudo-colour table, one class per input type
// (8U, 16U, 16S, 32R and bitmap), optionally only inside an area of
// interest; the bitmap render draws the set, valid pixels of a bitmap tile
// in one colour. Both take a single input tile: the second and third of
// RenderOutput are null.
#pragma once

#include "platform/export/zyqapi.h"

#include "base/render/renderers/byterender.h"

class TYRNPCT;

#define TYRN_SINGLE_RENDER_OUTPUT                                                                             \
  void RenderOutput(TYRNTile* outRed, TYRNTile* outGreen, TYRNTile* outBlue, TYRNTile* in, TYRNTile* unused2, \
                    TYRNTile* unused3, const XOMRect* rect)

class ZYQ_API TYRNPCTByteRender : public TYRNByteRender {
 public:
  ~TYRNPCTByteRender() override;
  const char* GetClassName() const override { return "TYRNPCTByteRender"; }

  virtual TYRN_SINGLE_RENDER_OUTPUT = 0;

  // Borrowed; null means none.
  void SetPixelOperation(TYRNPixelOperator* op) { pixelOperator = op; }
  TYRNPixelOperator* GetPixelOperation() const { return pixelOperator; }

  // The AOI tile whose data this render reads; its lock is given back when
  // the render goes, so that the data cannot be freed under it.
  void HoldAOITile(TYRNTile* tile) { aoiTile = tile; }

 protected:
  // The table and the AOI data are borrowed; aoiType is the AOI layer's
  // data type (10 for a bitmap), -1 without an AOI.
  TYRNPCTByteRender(TYRNObject* parent, const char* name, TYRNPCT* pct, unsigned char* aoi, int aoiType);

  // The output of one pixel: to the pixel operator when there is one, else
  // inside the AOI (or everywhere without one) the new colour, outside it
  // the bytes under the pixel.
  void UpdateValues(unsigned char* aoi, int aoiType, int index, unsigned char underRed, unsigned char underGreen,
                    unsigned char underBlue, unsigned char red, unsigned char green, unsigned char blue,
                    unsigned char* outRed, unsigned char* outGreen, unsigned char* outBlue, double raw);
  // (255 - weight) / 255 * a + weight / 255 * b, truncated toward zero.
  unsigned char ComputeWeightedValue(unsigned char a, unsigned char b, unsigned char weight);

  // The table's colours for every valid, visible pixel of the rectangle.
  template <class T>
  void RenderLookedUp(TYRNTile* outRed, TYRNTile* outGreen, TYRNTile* outBlue, TYRNTile* in, const XOMRect* rect,
                      int type);

  TYRNPCT* pct;
  unsigned char* aoiData;
  int aoiType;

 private:
  TYRNPixelOperator* pixelOperator = nullptr;
  TYRNTile* aoiTile = nullptr;
};

#define TYRN_PCT_RENDER_CLASS(cls)                                                            \
  class ZYQ_API cls : public TYRNPCTByteRender {                                              \
   public:                                                                                    \
    cls(TYRNObject* parent, const char* name, TYRNPCT* pct, unsigned char* aoi, int aoiType); \
    ~cls() override;                                                                          \
    const char* GetClassName() const override { return #cls; }                                \
    TYRN_SINGLE_RENDER_OUTPUT override;                                                       \
  }

TYRN_PCT_RENDER_CLASS(TYRNPCT_8U);
TYRN_PCT_RENDER_CLASS(TYRNPCT_16U);
TYRN_PCT_RENDER_CLASS(TYRNPCT_16S);
TYRN_PCT_RENDER_CLASS(TYRNPCT_32R);
// A bitmap input shows the table's entry 0 for clear bits and entry 1 for
// set bits, whatever their visibility.
TYRN_PCT_RENDER_CLASS(TYRNPCT_BIT);

#undef TYRN_PCT_RENDER_CLASS

class ZYQ_API TYRNBitByteRender : public TYRNByteRender {
 public:
  // The validity bitmap (null: every pixel valid) is owned when ownsValid
  // is non-zero.
  TYRNBitByteRender(TYRNObject* parent, const char* name, unsigned char* valid, int ownsValid, unsigned char red,
                    unsigned char green, unsigned char blue);
  ~TYRNBitByteRender() override;
  const char* GetClassName() const override { return "TYRNBitByteRender"; }

  // Draws the set, valid bits of the input in the colour; an owned
  // validity bitmap is freed afterwards.
  virtual TYRN_SINGLE_RENDER_OUTPUT;

  void SetPixelOperation(TYRNPixelOperator* op) { pixelOperator = op; }
  TYRNPixelOperator* GetPixelOperation() const { return pixelOperator; }

 private:
  unsigned char red, green, blue;
  TYRNValidityBitmaps valid;
  TYRNPixelOperator* pixelOperator = nullptr;
};

#undef TYRN_SINGLE_RENDER_OUTPUT

class ZYQ_API TYRNBytePCTRendererFactory : public TYRNByteRendererFactory {
 public:
  ~TYRNBytePCTRendererFactory() override;
  const char* GetClassName() const override { return "TYRNBytePCTRendererFactory"; }
  // The renderer has the ports "PCTImage", "PCT", "AOI" and
  // "PixelOperator". Null, and the tile is not drawn, for an input type
  // the renders do not know or without a table.
  TYRNByteRender* CreateByteRenderer(TYRNRenderer* renderer, TYRNTile* in, TYRNTile* unused2,
                                     TYRNTile* unused3) override;

  // The single instance, "PCTRenderFactory", made on first use.
  static TYRNBytePCTRendererFactory* Instance();

 protected:
  TYRNBytePCTRendererFactory(TYRNObject* parent, const char* name);
};

class ZYQ_API TYRNByteBitRendererFactory : public TYRNByteRendererFactory {
 public:
  ~TYRNByteBitRendererFactory() override;
  const char* GetClassName() const override { return "TYRNByteBitRendererFactory"; }
  // The renderer has the ports "AOI", "BitmapColor" and "PixelOperator";
  // without a colour object the pixels are drawn red.
  TYRNByteRender* CreateByteRenderer(TYRNRenderer* renderer, TYRNTile* in, TYRNTile* unused2,
                                     TYRNTile* unused3) override;

  // The single instance, named "PCTRenderFactory" like the pseudo-colour
  // factory's, made on first use.
  static TYRNByteBitRendererFactory* Instance();

 protected:
  TYRNByteBitRendererFactory(TYRNObject* parent, const char* name);
};
