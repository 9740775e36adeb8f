// The layer renderers: draw raster layers into a view layer's output
// tiles. The RGB renderer combines three input tile layers, each through an
// optional lookup table; the pseudo-colour renderer maps one input through
// a pseudo-colour table; the bitmap renderer paints the set pixels of a
// one-bit layer in one colour. Their state is the content of their ports;
// the byte-render factory of each picks the pixel loop per tile.
#pragma once

#include "platform/export/zyqapi.h"

#include "base/render/renderers/renderer.h"

class PTNSubTree;
class TYRNLUT;
struct VDS_t;

class ZYQ_API TYRNRGBRenderer : public TYRNRenderer {
 public:
  TYRNRGBRenderer(TYRNObject* parent, const char* name);
  ~TYRNRGBRenderer() override;
  const char* GetClassName() const override { return "TYRNRGBRenderer"; }
  TYRNRGBRenderer(const TYRNRGBRenderer&) = delete;
  TYRNRGBRenderer& operator=(const TYRNRGBRenderer&) = delete;

 protected:
  XOMArray* PrefetchRenderingTiles(XOMRect* tiles) override;

 public:
  void RenderImageLayer(TYRNTileLayer* red, TYRNTileLayer* green, TYRNTileLayer* blue, const XOMRect* pixels,
                        TYRNTileLayer* packed, PMHPreferPixmap* pixmap) override;
  void RenderImage(TYRNTile* red, TYRNTile* green, TYRNTile* blue, const XOMRect* part) override;
  int DoI_CoverYOU(int col, int row, const XOMRect* part) override;
  // Lets the red channel's warper fill all three channels in one pass when
  // they come from one source geometry.
  void OptimizeInputs() override;
  TYRNByteRendererFactory* GetFactory() override;

  void SetRedData(TYRNTileLayer* layer);
  void SetGreenData(TYRNTileLayer* layer);
  void SetBlueData(TYRNTileLayer* layer);
  void SetRedLUT(TYRNLUT* lut);
  void SetGreenLUT(TYRNLUT* lut);
  void SetBlueLUT(TYRNLUT* lut);
  void SetAOI(TYRNTileLayer* layer);
  TYRNTileLayer* GetRedDataRef() const;
  TYRNTileLayer* GetGreenDataRef() const;
  TYRNTileLayer* GetBlueDataRef() const;
  TYRNLUT* GetRedLUTRef() const;
  TYRNLUT* GetGreenLUTRef() const;
  TYRNLUT* GetBlueLUTRef() const;
  TYRNTileLayer* GetAOIRef() const;
  VDS_t* GetVDSRef() const;
};

// The pseudo-colour and bitmap renderers differ only in their ports and
// factory: one input tile layer, drawn through a single-input byte render.
#define TYRN_SINGLE_INPUT_RENDERER(cls)                                                                         \
  class ZYQ_API cls : public TYRNRenderer {                                                                     \
   public:                                                                                                      \
    cls(TYRNObject* parent, const char* name);                                                                  \
    ~cls() override;                                                                                            \
    const char* GetClassName() const override { return #cls; }                                                  \
    cls(const cls&) = delete;                                                                                   \
    cls& operator=(const cls&) = delete;                                                                        \
                                                                                                                \
   protected:                                                                                                   \
    XOMArray* PrefetchRenderingTiles(XOMRect* tiles) override;                                                  \
                                                                                                                \
   public:                                                                                                      \
    void RenderImageLayer(TYRNTileLayer* red, TYRNTileLayer* green, TYRNTileLayer* blue, const XOMRect* pixels, \
                          TYRNTileLayer* packed, PMHPreferPixmap* pixmap) override;                             \
    void RenderImage(TYRNTile* red, TYRNTile* green, TYRNTile* blue, const XOMRect* part) override;             \
    TYRNByteRendererFactory* GetFactory() override;                                                             \
    VDS_t* GetVDSRef() const;                                                                                   \
  }

// Ports "PCTImage", "PCT", "AOI", "VDS", "PixelOperator".
TYRN_SINGLE_INPUT_RENDERER(TYRNPCTRenderer);
// Ports "BitmapImage", "BitmapColor", "AOI", "VDS", "PixelOperator".
TYRN_SINGLE_INPUT_RENDERER(TYRNBitmapRenderer);

#undef TYRN_SINGLE_INPUT_RENDERER

ZYQ_API TYRNObject* CreateTYRNRGBRenderer(TYRNObject* parent, const char* name, PTNSubTree* tree);
ZYQ_API TYRNObject* CreateTYRNPCTRenderer(TYRNObject* parent, const char* name, PTNSubTree* tree);
ZYQ_API TYRNObject* CreateTYRNBitmapRenderer(TYRNObject* parent, const char* name, PTNSubTree* tree);
