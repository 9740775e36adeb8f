// The renderer of a classified raster: every pixel's class value finds its
// style in the layer's style table and the style's raster parts colour the
// pixel (a solid fill with an opacity, or a fill through a symbol
// pattern). The pixel loops are the thematic byte renders, one per data
// type, which the renderer keeps as named children so that their caches of
// style answers last from tile to tile; the caches are dropped whenever the
// style table announces a change, so an edited or deleted style never
// lingers on screen or leaves a dangling answer behind.
#pragma once

#include <cstdint>

#include "base/render/renderers/byterender.h"
#include "base/render/renderers/renderer.h"
#include "platform/export/zyqapi.h"

class PTNSubTree;
class RSTAbstract;
class TYRNMapThematicLayer;
class TYRNPixelOperator;
class TYRNTileLayer;
struct ARTPart_t;
struct ARTStyle_t;
struct GDBLayer_t;

// The rectangle of one tile position that a thematic or highlight byte
// render walks: the input of the type and the three 8-bit outputs must be
// of one size, so that one index addresses them all. False when nothing
// is to be drawn.
bool TYRNSharedPixelArea(TYRNTile* const* outs, TYRNTile* in, int type, const XOMRect* rect, TYRNRenderArea* a);

// The cached answer for one class value: its style (borrowed from the
// table) and whether the layer draws that class.
class ZYQ_API TYRNStyleEntry : public XOMObject {
 public:
  TYRNStyleEntry(ARTStyle_t* style, int drawable) : style(style), drawable(drawable) {}
  const char* GetClassName() const override { return "TYRNStyleEntry"; }
  ARTStyle_t* style;
  int drawable;
};

// One rasterised symbol; bit n of the pattern is bit n % 8 of byte n / 8
// (least significant bit first), rows one after the other.
struct SymbolPattern {
  int symbol = -1;
  int setIndex = 0;
  unsigned char* bits = nullptr;
  int width = 0, height = 0;
  double scale = 0, xSpacing = 0, ySpacing = 0, xOffset = 0, yOffset = 0;
  SymbolPattern* next = nullptr;
};

struct ARTStyleList_t;
// Draws the pattern's symbol (its number, set index, scale, spacings and
// offsets) into a pattern cell on a memory device at that
// representation-to-pixel scale and puts the cell's bits, width and
// height into the record (a 1 x 1 cell of byte 255 when the device gives
// none). 0, with the record untouched, when the symbol has no shapes.
int TYRNRasteriseSymbolPattern(ARTStyleList_t* list, SymbolPattern* pattern, double rep2pix);

class ZYQ_API TYRNThematicRenderer : public TYRNRenderer {
 public:
  TYRNThematicRenderer(TYRNObject* parent, const char* name);
  ~TYRNThematicRenderer() override;
  TYRNThematicRenderer(const TYRNThematicRenderer&) = delete;
  TYRNThematicRenderer& operator=(const TYRNThematicRenderer&) = delete;
  const char* GetClassName() const override { return "TYRNThematicRenderer"; }

  void PortUpdated(TYRNRenderPort* port, int index, TYRNObject* oldObject, TYRNObject* newObject) override;
  XOMArray* PrefetchRenderingTiles(XOMRect* tiles) override;
  void RenderImage(TYRNTile* red, TYRNTile* green, TYRNTile* blue, const XOMRect* part) override;
  TYRNByteRendererFactory* GetFactory() override;
  void RenderImageLayer(TYRNTileLayer* red, TYRNTileLayer* green, TYRNTileLayer* blue, const XOMRect* pixels,
                        TYRNTileLayer* packed, PMHPreferPixmap* pixmap) override;
  // The printer path when the view layer prints, else the screen path.
  virtual void RenderLayer(TYRNTileLayer* red, TYRNTileLayer* green, TYRNTileLayer* blue, const XOMRect* pixels,
                           TYRNTileLayer* packed, PMHPreferPixmap* pixmap);

  TYRNTileLayer* GetClassTileLayer() const;
  RSTAbstract* GetStyleTable() const;
  TYRNMapThematicLayer* GetThematicLayer() const;
  // Class values become record ids of this table, keyed by the record's
  // representation code (borrowed; null: the value itself is the key).
  // The answers cached under the former keys go.
  void SetKeyTable(GDBLayer_t* table);

  // The entry of a value through a byte render's cache (256 or 65,536
  // slots, negative values at value + 65536); null when the value has no
  // style or its class is not drawn.
  TYRNStyleEntry* FindStyleEntry(TYRNStyleEntry** cache, double value, RSTAbstract* table);
  // The same without a cache (32-bit reals); the answer is shared.
  TYRNStyleEntry* LookUpStyleEntry(double value, RSTAbstract* table);
  // Applies the style's parts, lowest priority first, to pixel i.
  void DrawStyle(ARTStyle_t* style, RSTAbstract* table, int i, unsigned char* red, unsigned char* green,
                 unsigned char* blue, TYRNTile* out, double value);

  // 1, with the colour as 0xRRGGBB, when the style is one fully opaque
  // solid fill and no pixel operator is set: the byte renders then write
  // the colour without going through the parts.
  int GetOpaqueFill(const ARTStyle_t* style, uint32_t* rgb) const;
  // Reads the pixel operator once for a whole tile.
  void BeginTile();

  static TYRNObject* CreateThematicRenderer(TYRNObject* parent, const char* name, PTNSubTree* tree);

 private:
  // The key text of a value, into buffer.
  const char* MakeClassKey(double value, char* buffer, size_t size);
  ARTStyle_t* FindStyleForKey(const char* key, RSTAbstract* table);
  void DrawStylePart(ARTPart_t* part, RSTAbstract* table, int i, unsigned char* red, unsigned char* green,
                     unsigned char* blue, TYRNTile* out, double value);
  void PrepareSym(ARTPart_t* part, RSTAbstract* table);
  double GetRepToPixelScale();
  void ClearCaches();
  static void StyleTableChangedCB(XOMEvent* event);

  GDBLayer_t* keyTable = nullptr;
  TYRNPixelOperator* pixelOperator = nullptr;
  SymbolPattern* patterns = nullptr;
  double background;
};

class ZYQ_API TYRNByteThematicRendererFactory : public TYRNByteRendererFactory {
 public:
  ~TYRNByteThematicRendererFactory() override;
  const char* GetClassName() const override { return "TYRNByteThematicRendererFactory"; }
  // The renderer's child for the class tile's data type, made on first
  // use and given the tile's mask and AOI data; null for another type.
  TYRNByteRender* CreateByteRenderer(TYRNRenderer* renderer, TYRNTile* in, TYRNTile* unused2,
                                     TYRNTile* unused3) override;
  // The single instance, "PCTRenderFactory".
  static TYRNByteThematicRendererFactory* Instance();

 protected:
  TYRNByteThematicRendererFactory(TYRNObject* parent, const char* name);
};

class ZYQ_API TYRNThematicByteRender : public TYRNByteRender {
 public:
  ~TYRNThematicByteRender() override;
  const char* GetClassName() const override { return "TYRNThematicByteRender"; }
  virtual void RenderOutput(TYRNTile* outRed, TYRNTile* outGreen, TYRNTile* outBlue, TYRNTile* in, TYRNTile* unused2,
                            TYRNTile* unused3, const XOMRect* rect) = 0;
  // The mask (null: all set) and AOI data (null: none) of the next tile,
  // both borrowed; aoiType 10 reads the AOI as bits.
  void SetInputs(unsigned char* mask, unsigned char* aoi, int aoiType);
  // The AOI tile whose data is read; its lock is given back by
  // ReleaseAOITile once the tile is drawn.
  void HoldAOITile(TYRNTile* tile) { aoiTile = tile; }
  void ReleaseAOITile();
  // Forgets every cached style answer.
  void ClearCache();

 protected:
  TYRNThematicByteRender(TYRNObject* parent, const char* name, int cacheSize);
  template <class Read>
  void Walk(TYRNTile* outRed, TYRNTile* outGreen, TYRNTile* outBlue, TYRNTile* in, const XOMRect* rect, int type,
            Read read);

  unsigned char* mask = nullptr;
  unsigned char* aoiData = nullptr;
  int aoiType = -1;
  int unused = 0;
  TYRNStyleEntry** cache = nullptr;
  int cacheSize = 0;
  TYRNTile* aoiTile = nullptr;
};

#define TYRN_THEMATIC_RENDER_CLASS(cls)                                                                         \
  class ZYQ_API cls : public TYRNThematicByteRender {                                                           \
   public:                                                                                                      \
    cls(TYRNObject* parent, const char* name);                                                                  \
    const char* GetClassName() const override { return #cls; }                                                  \
    void RenderOutput(TYRNTile* outRed, TYRNTile* outGreen, TYRNTile* outBlue, TYRNTile* in, TYRNTile* unused2, \
                      TYRNTile* unused3, const XOMRect* rect) override;                                         \
  }

TYRN_THEMATIC_RENDER_CLASS(TYRNThematic_8U);
TYRN_THEMATIC_RENDER_CLASS(TYRNThematic_16U);
TYRN_THEMATIC_RENDER_CLASS(TYRNThematic_16S);
TYRN_THEMATIC_RENDER_CLASS(TYRNThematic_BIT);
TYRN_THEMATIC_RENDER_CLASS(TYRNThematic_32R);

#undef TYRN_THEMATIC_RENDER_CLASS
