// The raster selection highlight: the pixels whose values belong to the
// selected records of a raster layer's attribute table are painted over
// the view in the selection colour, through the highlight byte renders,
// one per data type. The colour comes from the raster highlight enhancer,
// which follows the user's selection preferences.
#pragma once

#include <set>

#include "base/render/renderers/byterender.h"
#include "base/render/renderers/renderer.h"
#include "platform/export/zyqapi.h"

class PTNSubTree;

class ZYQ_API TYRNHighlightEnhancer : public TYRNObject {
 public:
  ~TYRNHighlightEnhancer() override;
  const char* GetClassName() const override { return "TYRNHighlightEnhancer"; }
  virtual void LoadPreferences() = 0;
  virtual void ReloadPreferences() = 0;
  static void OnSelectionPreferenceChanged(XOMEvent* event);

 protected:
  TYRNObject* source = nullptr;

 protected:
  // With a source (the map), the enhancer follows its preference events.
  TYRNHighlightEnhancer(TYRNObject* parent, const char* name, TYRNObject* source);
};

class ZYQ_API TYRNRasterHighlightEnhancer : public TYRNHighlightEnhancer {
 public:
  TYRNRasterHighlightEnhancer(TYRNObject* parent, const char* name, TYRNObject* source);
  ~TYRNRasterHighlightEnhancer() override;
  const char* GetClassName() const override { return "TYRNRasterHighlightEnhancer"; }
  void LoadPreferences() override;
  void ReloadPreferences() override;
  // 1 with the colour's components, 0 when there is no colour.
  int GetRGBColor(unsigned char* red, unsigned char* green, unsigned char* blue) const;
  // The hatch cell shared by every raster enhancer (bits least significant
  // first, rows one after the other); null and 0 x 0 for a solid colour.
  static const unsigned char* GetPattern(int* width, int* height);

 private:
  unsigned char rgb[3] = {0, 0, 0};
  int hasColor = 0;
};

class ZYQ_API TYRNHighlightByteRender : public TYRNByteRender {
 public:
  ~TYRNHighlightByteRender() override;
  const char* GetClassName() const override { return "TYRNHighlightByteRender"; }
  virtual void RenderOutput(TYRNTile* outRed, TYRNTile* outGreen, TYRNTile* outBlue, TYRNTile* in, TYRNTile* unused2,
                            TYRNTile* unused3, const XOMRect* rect) = 0;
  // Both borrowed from the layer's selection child; null: nothing selected.
  void SetSelection(const int* selectedFlags, int flagCount, const std::set<double>* selectedReals) {
    flags = selectedFlags, count = flagCount, reals = selectedReals;
  }

 protected:
  TYRNHighlightByteRender(TYRNObject* parent, const char* name, unsigned char* mask);
  template <class Selected>
  void Paint(TYRNTile* outRed, TYRNTile* outGreen, TYRNTile* outBlue, TYRNTile* in, const XOMRect* rect, int type,
             Selected selected);

  unsigned char* mask;
  const int* flags = nullptr;
  int count = 0;
  const std::set<double>* reals = nullptr;
  unsigned char rgb[3] = {255, 255, 255};
  const unsigned char* pattern = nullptr;
  int patternWidth = 0, patternHeight = 0;
};

#define TYRN_HIGHLIGHT_RENDER_CLASS(cls)                                                                        \
  class ZYQ_API cls : public TYRNHighlightByteRender {                                                          \
   public:                                                                                                      \
    cls(TYRNObject* parent, const char* name, unsigned char* mask);                                             \
    const char* GetClassName() const override { return #cls; }                                                  \
    void RenderOutput(TYRNTile* outRed, TYRNTile* outGreen, TYRNTile* outBlue, TYRNTile* in, TYRNTile* unused2, \
                      TYRNTile* unused3, const XOMRect* rect) override;                                         \
  }

TYRN_HIGHLIGHT_RENDER_CLASS(TYRNHighlight_8U);
TYRN_HIGHLIGHT_RENDER_CLASS(TYRNHighlight_16U);
TYRN_HIGHLIGHT_RENDER_CLASS(TYRNHighlight_16S);
TYRN_HIGHLIGHT_RENDER_CLASS(TYRNHighlight_BIT);
TYRN_HIGHLIGHT_RENDER_CLASS(TYRNHighlight_32R);

#undef TYRN_HIGHLIGHT_RENDER_CLASS

class ZYQ_API TYRNByteHighlightRendererFactory : public TYRNByteRendererFactory {
 public:
  ~TYRNByteHighlightRendererFactory() override;
  const char* GetClassName() const override { return "TYRNByteHighlightRendererFactory"; }
  // A new render (the caller destroys it) for the tile's data type; null
  // for another type.
  TYRNByteRender* CreateByteRenderer(TYRNRenderer* renderer, TYRNTile* in, TYRNTile* unused2,
                                     TYRNTile* unused3) override;
  // The single instance, "HighlighFactory".
  static TYRNByteHighlightRendererFactory* Instance();

 protected:
  TYRNByteHighlightRendererFactory(TYRNObject* parent, const char* name);
};

class TYRNMap;
class TYRNMapLayer;
class TYRNViewLayer;

// Draws, for every raster map layer of the map, the selected pixels of the
// layer's warped tiles over the view; a selection change redraws the view
// once however many changes come in one round.
class ZYQ_API TYRNHighlightRasterRenderer : public TYRNRenderer {
 public:
  // The parent is the view layer; the map is its map.
  TYRNHighlightRasterRenderer(TYRNObject* parent, const char* name);
  ~TYRNHighlightRasterRenderer() override;
  TYRNHighlightRasterRenderer(const TYRNHighlightRasterRenderer&) = delete;
  TYRNHighlightRasterRenderer& operator=(const TYRNHighlightRasterRenderer&) = delete;
  const char* GetClassName() const override { return "TYRNHighlightRasterRenderer"; }
  void DestroyRespond() override;
  void RenderImage(TYRNTile* red, TYRNTile* green, TYRNTile* blue, const XOMRect* part) override;
  TYRNByteRendererFactory* GetFactory() override;

  // Puts the warper and the selection child of every raster layer of the
  // map that the view draws into the ports, and listens to their
  // selections.
  void ConnectLayers(TYRNViewLayer* view);
  // 1 when the layer's attribute table tells its selection changes.
  int ListenToSelection(int flag, TYRNMapLayer* layer);
  TYRNRasterHighlightEnhancer* GetEnhancer() const { return enhancer; }

  static TYRNObject* CreateHighlightRasterRenderer(TYRNObject* parent, const char* name, PTNSubTree* tree);
  static void OnSelectionChanged(XOMEvent* event);
  static void OnLayerEvent(XOMEvent* event);
  static void OnWarperDestroyed(XOMEvent* event);

 private:
  void Listen(TYRNObject* object, int code, XOMEventCallback callback, EvPriority priority, void* data);
  void RemoveListeners();

  TYRNMap* map = nullptr;
  TYRNRasterHighlightEnhancer* enhancer = nullptr;
  struct Listening;
  Listening* listening;
};
