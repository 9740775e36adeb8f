// The vector selection highlight: the selected shapes of a map's vector
// layers are drawn over the view in the user's selection colours, and a
// selection change redraws only the old and the new box around the
// selection.
#pragma once

#include <cstdint>
#include <vector>

#include "base/render/renderers/renderer.h"
#include "cv/display/highlightrenderer.h"
#include "cv/display/vectorhighlightenhancer.h"
#include "platform/export/zyqapi.h"

class LayerPVREntry;
class PTNSubTree;
class TYRNGeoref;
class TYRNMap;
class TYRNMapVectorLayer;
class TYRNTKVViewLayer;
class XOMEvent;
struct GDBVertex;
struct VDS_t;

// Where the highlight learns the selection's box on the paper (x0, y0,
// x1, y1): the active view's box around the selection. 0 when nothing is
// selected or there is no active view.
struct TYRNHighLightRendererHooks {
  int (*selectionBox)(double* box);
};
ZYQ_API void TYRNSetHighLightRendererHooks(const TYRNHighLightRendererHooks* seams);

class ZYQ_API TYRNHighLightRenderer : public TYRNRenderer {
 public:
  // The parent is the view layer; the map is its map.
  TYRNHighLightRenderer(TYRNObject* parent, const char* name);
  ~TYRNHighLightRenderer() override;
  TYRNHighLightRenderer(const TYRNHighLightRenderer&) = delete;
  TYRNHighLightRenderer& operator=(const TYRNHighLightRenderer&) = delete;
  const char* GetClassName() const override { return "TYRNHighLightRenderer"; }
  void DestroyRespond() override;
  void RenderImage(TYRNTile* red, TYRNTile* green, TYRNTile* blue, const XOMRect* part) override;
  TYRNByteRendererFactory* GetFactory() override { return nullptr; }

  // Listens to the selections of the map's vector layers and to the
  // borders of its areas.
  void ConnectMap(TYRNTKVViewLayer* view);
  // Invalidates the old and the new selection tile; the rectangle to
  // redraw (the caller frees it), or null.
  XOMRect* InvalidateSelectionTile();
  int SelectionBoxChanged();
  void UpdateActiveArea();
  // The view pixels redrawn for a selection box (x0, y0, x1, y1 on the
  // paper): the box, padded, within the view layer's area.
  XOMRect SelectionTileRect(const double* box);
  TYRNVectorHighlightEnhancer* GetEnhancer() const { return enhancer; }

  static TYRNObject* CreateHighLightRenderer(TYRNObject* parent, const char* name, PTNSubTree* tree);
  static void OnSelectionEvent(XOMEvent* event);
  static void OnAreaBorderChanged(XOMEvent* event);

 private:
  struct Box {
    double v[4];
  };
  TYRNTKVViewLayer* View() const;
  void InitSelectionTile();
  void Invalidate(const XOMRect& rect, int second);
  void Listen(TYRNObject* object, int code, void (*callback)(XOMEvent*), int priority);
  void RemoveListeners();
  void DrawIntoBuffers(TYRNTile* red, TYRNTile* green, TYRNTile* blue, const XOMRect& buffer);
  void DrawLayer(TYRNMapVectorLayer* layer, const XOMRect& buffer, double tileHeight);
  // toView: from the area's ground to the view's pixels (null: unknown).
  void DrawShape(TYRNMapVectorLayer* layer, const LayerPVREntry* entry, const XOMRect& buffer, double tileHeight,
                 bool reproject, TYRNGeoref* toView);
  void DrawAreaFrames(TYRNTile* red, TYRNTile* green, TYRNTile* blue, const XOMRect& buffer);

  TYRNMap* map = nullptr;
  TYRNVectorHighlightEnhancer* enhancer = nullptr;
  VDS_t* device = nullptr;
  uint8_t colour[3] = {0, 255, 0};
  Box* current = nullptr;
  Box* previous = nullptr;
  struct Listening {
    TYRNObject* object;
    int code;
    void (*callback)(XOMEvent*);
    int priority;
  };
  std::vector<Listening> listening;
};
